/*
 * Runs a dialog in which eight keys flip the bits of one byte while three fields show its octal,
 * decimal and hexadecimal value. The string pattern is the master state: a flip edits one
 * character of it, and all three values are then derived again through ConvertBase. Everything is
 * placed relative to the corner of window 1, so OpenDialog has to run before anything is drawn.
 * Each pass of the loop takes one event, turns it into a button label and acts on that label.
 */
#include "tools/byte_coder.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/convert_base.h"
#include "ui/boxes.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {
namespace {

// Buttons are numbered from 1 in the order of these lines. Reordering them breaks kFieldButton,
// which finds its rows by number.
constexpr std::string_view kDialogLines = R"(ByteCoderDialog:
"Byte Coder", 10, 43, 13
"&7",     8, 0, 2, 3, 1, 1
"&6",     8, 0, 7, 3, 1, 1
"&5",     8, 0, 12, 3, 1, 1
"&4",     8, 0, 17, 3, 1, 1
"&3",     8, 0, 2, 6, 1, 1
"&2",     8, 0, 7, 6, 1, 1
"&1",     8, 0, 12, 6, 1, 1
"&0",     8, 0, 17, 6, 1, 1
"&N",     8, 0, 2, 9, 1, 1
"&Q",     8, 0, 17, 9, 1, 1
)";

constexpr int kKeyCount = 10;
// The value fields lie on the rows of buttons 4, 8 and 10.
constexpr std::array<int, 3> kFieldButton{4, 8, 10};
// Runs parallel to kFieldButton and kFieldLabel: index k means the same field in all three.
constexpr std::array<int, 3> kFieldBase{8, 10, 16};
constexpr std::array<std::string_view, 3> kFieldLabel{"  Octal", "Decimal", "    Hex"};
constexpr std::string_view kHeader = "76543210";
const std::string kBlank(8, ' ');

}  // namespace

void RunByteCoder(Context& ctx) {
  ToolScreen toolScreen(ctx, topics::kF1ByteCoder);

  DefinitionReader reader(kDialogLines);
  reader.restore("ByteCoderDialog");
  std::vector<ButtonRecord> buttons;
  OpenDialog(ctx, reader, buttons, 20, 4);
  const WindowRecord& window = ctx.windows.windows[1];
  const int c0 = window.column;
  const int r0 = window.row;
  DrawShadow(ctx, c0 - 1, r0 - 1, window.width - 2, window.height - 2);

  const std::string hotKeys = DrawButtons(ctx, 1, buttons);
  std::array<int, 3> fieldRow{};
  for (std::size_t k = 0; k < fieldRow.size(); ++k) fieldRow[k] = buttons[kFieldButton[k]].row;

  const ColorScheme& colors = ctx.colors;
  const int boxAttribute = colors.backgroundColor * 16 + colors.textColor;
  // Takes the column first, while console.locate wants the row first.
  auto print = [&](int column, int row, int foreground, std::string_view text) {
    ctx.pc.console.setColor(foreground, colors.backgroundColor);
    ctx.pc.console.locate(row, column);
    ctx.pc.console.print(text);
  };

  std::string pattern = "00000000";
  std::array<std::string, 3> values;
  auto printPattern = [&] { print(c0 + 8, r0 + 9, colors.cursorColor, pattern); };
  auto printValue = [&](std::size_t k, std::string_view text) {
    print(c0 + 32, r0 + fieldRow[k], colors.textColor, text);
  };

  DrawBox(ctx, c0 + 6, r0 + 7, 8, 1, boxAttribute, 0, " ");
  print(c0 + 8, r0 + 8, colors.textColor, kHeader);
  printPattern();
  for (std::size_t k = 0; k < fieldRow.size(); ++k) {
    DrawBox(ctx, c0 + 30, r0 + fieldRow[k] - 2, 8, 1, boxAttribute, 1, " ");
    print(c0 + 23, r0 + fieldRow[k], colors.textColor, kFieldLabel[k]);
    printValue(k, values[k]);
  }

  std::string pressed;
  int answer = 0;
  MouseCursor(ctx, 1);
  for (;;) {
    GetEvent(ctx, 3);
    pressed.clear();

    if (const int hit = PressedButton(ctx, buttons, hotKeys, 1, kKeyCount, c0, r0))
      pressed = KeyLabel(buttons[hit]);
    // Without this wait a button held down could flip the same bit again on the next pass.
    if (ctx.mouseButtons == 1) WaitMouseRelease(ctx);

    if (pressed == "Q") {
      int focus = 1;
      answer = AskYesNo(ctx, "Exit Byte Coder?", focus);
      pressed.clear();
    } else if (pressed.size() == 1 && pressed[0] >= '0' && pressed[0] <= '7') {
      const int bit = pressed[0] - '0';
      // The leftmost character is bit 7, as in kHeader: key 7 changes index 0, key 0 changes index
      // 7.
      char& digit = pattern[static_cast<std::size_t>(7 - bit)];
      digit = digit == '0' ? '1' : '0';
      for (std::size_t k = 0; k < values.size(); ++k) {
        // ConvertBase rewrites its argument, so it gets a copy. Pattern 10000001 gives 201, 129
        // and 81.
        std::string digits = pattern;
        values[k] = ConvertBase(digits, 2, kFieldBase[k]);
      }
      printPattern();
      for (std::size_t k = 0; k < values.size(); ++k) {
        // A new value can be shorter than the old one: without the blanks, 0 printed over 128
        // would read 028.
        printValue(k, kBlank);
        printValue(k, values[k]);
      }
    } else if (pressed == "N") {
      // N leaves the fields empty, whereas flipping the last set bit back shows 0 in each.
      pattern = "00000000";
      printPattern();
      for (std::size_t k = 0; k < values.size(); ++k) {
        values[k].clear();
        printValue(k, kBlank);
      }
    }

    if (ctx.mouseButtons == 2 || ctx.lastKey == "\x1b" || answer == 1) break;
  }
}

}  // namespace quorbit
