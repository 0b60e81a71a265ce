#include "program/dos_commands.h"

#include <string>
#include <vector>

#include "pc/ascii.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {

namespace {

constexpr int kFieldWidth = 40;

// The BIOS text cursor, which a command run on the program's screen leaves
// wherever it printed last.
struct TextCursor {
  int row, column;
  bool visible;
  int start, end;
};

TextCursor SaveCursor(const pc::Video& video) {
  return {video.cursorRow(), video.cursorColumn(), video.cursorVisible(), video.cursorStart(),
          video.cursorEnd()};
}

void RestoreCursor(pc::Video& video, const TextCursor& cursor) {
  video.setCursorPosition(cursor.row, cursor.column);
  video.setCursorVisible(cursor.visible);
  video.setCursorShape(cursor.start, cursor.end);
}

// Prints text and moves to the start of the next row, as PRINT does.
void PrintLine(Context& ctx, const std::string& text) {
  auto& console = ctx.pc.console;
  console.print(text);
  const int next = console.row() + 1;
  if (next <= ctx.pc.video.lines()) console.locate(next, 1);
}

}  // namespace

std::string FreeMemoryLine(long bytes) {
  const bool negative = bytes < 0;
  std::string digits = std::to_string(negative ? -bytes : bytes);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (negative) grouped.insert(grouped.begin(), '-');
  constexpr std::size_t kField = 7;
  const std::string field =
      grouped.size() > kField ? "%" + grouped : std::string(kField - grouped.size(), ' ') + grouped;
  return field + " bytes of lower memory free";
}

void RunDosCommandLine(Context& ctx) {
  auto& console = ctx.pc.console;
  const TextCursor cursor = SaveCursor(ctx.pc.video);
  ctx.helpContext = topics::kF1CommandLine;

  // The whole screen, kept while the prompt (and help from it) runs.
  const int lines = ctx.screenLines;
  std::vector<std::uint16_t> screen(static_cast<std::size_t>(pc::kColumns * lines + 1));
  MouseCursor(ctx, 0);
  SaveRegion(ctx, 0, 0, pc::kColumns, lines, screen.data());
  MouseCursor(ctx, 1);

  do {
    PromptLine(ctx, "Enter DOS-Command: ", kFieldWidth, 0, ctx.dosCommand);
  } while (ctx.lastKey != std::string(1, pc::kEnter) && ctx.lastKey != std::string(1, pc::kEsc));

  MouseCursor(ctx, 0);
  RestoreRegion(ctx, 0, 0, pc::kColumns, lines, screen.data());
  MouseCursor(ctx, 1);

  if (!ctx.dosCommand.empty() && ctx.lastKey != std::string(1, pc::kEsc)) {
    MouseCursor(ctx, 0);
    SaveScreen(ctx);
    console.setColor(7, 0);
    console.clear();
    ctx.pc.dos.runCommandInterpreter(ctx.dosCommand);
    // Keeps the command's output on the screen until a key.
    ctx.pc.dos.runCommandInterpreter("pause");
    console.setColor(ctx.colors.textColor, ctx.colors.backgroundColor);
    RestoreScreen(ctx);
    MouseCursor(ctx, 1);
  }
  // The cursor as the screen had it before the prompt, too.
  RestoreCursor(ctx.pc.video, cursor);
  ctx.helpContext = topics::kQuorbitHelp;
}

void RunDosShell(Context& ctx) {
  auto& console = ctx.pc.console;
  const TextCursor cursor = SaveCursor(ctx.pc.video);
  MouseCursor(ctx, 0);
  SaveScreen(ctx);
  // Hidden twice: the show at the end shows twice, as MouseCursor always does.
  MouseCursor(ctx, 0);

  const long free = ctx.pc.dos.freeConventionalMemory();
  console.setColor(7, 0);
  console.clear();
  PrintLine(ctx, "*** type EXIT to return ***");
  PrintLine(ctx, FreeMemoryLine(free));
  ctx.pc.dos.runCommandInterpreter("");

  console.setColor(ctx.colors.textColor, ctx.colors.backgroundColor);
  RedrawAll(ctx);
  MouseCursor(ctx, 1);
  RestoreScreen(ctx);
  RestoreCursor(ctx.pc.video, cursor);
}

}  // namespace quorbit
