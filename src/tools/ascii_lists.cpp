#include "tools/ascii_lists.h"

#include <array>
#include <string>
#include <string_view>

#include "pc/ascii.h"
#include "pc/pc_error.h"
#include "pc/scan_codes.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace quorbit {
namespace {

// The names of codes 0 to 32, each entry eight characters wide with its
// number: four characters for 0-9, three for the rest.
constexpr std::string_view kNameLines = R"(ControlNames:
" NUL", " SOH", " STX", " ETX", " EOT", " ENQ", " ACK", " BEL", " BS ", " HT "
"LF ", "VT ", "FF ", "CR ", "SO ", "SI ", "DLE", "DC1", "DC2", "DC3", "DC4"
"NAK", "SYN", "ETB", "CAN", "EM ", "SUB", "ESC", "FS ", "GS ", "RS ", "US "
"SPC"
)";

constexpr int kNamed = 33;
constexpr int kFirstRow = 4, kRows = 18;

using Names = std::array<std::string, kNamed>;

// A column of the lists: its screen column, first code, how many codes and
// the separator between number and character.
struct ListColumn {
  int column, first, count;
  std::string_view separator;
};

constexpr std::array<ListColumn, 8> kPage1{{
    {3, 0, 18, "  "},
    {13, 18, 18, "  "},
    {23, 36, 18, "  "},
    {33, 54, 18, "  "},
    {43, 72, 18, "  "},
    {53, 90, 18, "  "},
    {63, 108, 18, " "},  // one space, so that 125 still fits before column 71
    {71, 126, 2, "  "},
}};
constexpr std::array<ListColumn, 8> kPage2{{
    {3, 128, 18, "  "},
    {13, 146, 18, "  "},
    {23, 164, 18, "  "},
    {33, 182, 18, "  "},
    {43, 200, 18, "  "},
    {53, 218, 18, "  "},
    {63, 236, 18, "  "},
    {71, 254, 2, "  "},
}};

constexpr std::string_view kPrompt1 =
    "PgDn/Left Mouse for codes 128-255, or Escape/Right Mouse to quit";
constexpr std::string_view kPrompt2 =
    "PgUp/Left Mouse for codes 0-127, or Escape/Right Mouse to quit";

Names ReadNames(Context& ctx) {
  DefinitionReader reader(kNameLines);
  reader.restore("ControlNames");
  Names names;
  for (std::string& name : names) {
    if (!reader.readText(name)) {
      // Like READ: out of data, or an item of the wrong form.
      ctx.pc.errors.raise(pc::PcError(reader.atEnd() ? 4 : 2));
      return names;
    }
  }
  return names;
}

// " 65  A": the number with its leading space, the separator, then the name
// or the character itself. The cell holds the code; the screen shows its
// glyph.
std::string Entry(const Names& names, int code, std::string_view separator) {
  std::string entry = " " + std::to_string(code) + std::string(separator);
  if (code < kNamed)
    entry += names[static_cast<std::size_t>(code)];
  else
    entry += static_cast<char>(code);
  return entry;
}

}  // namespace

void ShowAsciiLists(Context& ctx) {
  ToolScreen toolScreen(ctx, topics::kF1AsciiList);
  const Names names = ReadNames(ctx);
  const int text = ctx.colors.textColor;
  const int back = ctx.colors.backgroundColor;
  auto& console = ctx.pc.console;
  DrawBox(ctx, 1, 2, 76, 18, text * 16 + back, 0, " ");
  MouseCursor(ctx, 1);

  auto printPage = [&](const auto& page, std::string_view prompt) {
    MouseCursor(ctx, 0);
    console.setColor(back, text);
    for (int row = 0; row < kRows; ++row) {
      for (const ListColumn& list : page) {
        if (row >= list.count) continue;
        console.locate(kFirstRow + row, list.column);
        console.print(Entry(names, list.first + row, list.separator));
      }
    }
    console.setColor(text, text);
    console.locate(ctx.screenLines, 1);
    console.print(std::string(80, ' '));
    console.setColor(back, text);
    console.locate(ctx.screenLines, 1);
    console.print(prompt);
    MouseCursor(ctx, 1);
  };
  auto clearPage = [&] {
    MouseCursor(ctx, 0);
    console.setColor(back, text);
    for (int row = 0; row < kRows; ++row) {
      console.locate(kFirstRow + row, 3);
      console.print(std::string(75, ' '));
    }
    MouseCursor(ctx, 1);
  };
  // Waits for the page key, Escape, a button or the wheel turned towards the
  // other page (way: 1 down, -1 up). The button that turned the page before
  // is let go first: one click turns one page, however long it is held.
  const WheelWanted wheel(ctx);
  auto waitPage = [&](int pageKey, int way) {
    WaitMouseRelease(ctx);
    do GetEvent(ctx, 3);
    while (ctx.lastScan != pageKey && ctx.lastKey != std::string(1, pc::kEsc) &&
           ctx.mouseButtons != 1 && ctx.mouseButtons != 2 && ctx.mouseWheel * way <= 0);
    return ctx.lastScan == pageKey || ctx.mouseButtons == 1 || ctx.mouseWheel * way > 0;
  };

  for (;;) {
    printPage(kPage1, kPrompt1);
    if (!waitPage(pc::kScanPageDown, 1)) break;
    clearPage();
    printPage(kPage2, kPrompt2);
    if (!waitPage(pc::kScanPageUp, -1)) break;
    clearPage();
  }

  console.setColor(text, back);
  console.locate(ctx.screenLines, 1);
  console.print(std::string(80, ' '));
}

}  // namespace quorbit
