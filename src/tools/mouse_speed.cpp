#include "tools/mouse_speed.h"

#include <string>
#include <string_view>
#include <vector>

#include "pc/ascii.h"
#include "ui/boxes.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {
namespace {

constexpr std::string_view kDialogLines = R"(MouseSpeedDialog:
"Mouse Speed", 9, 25, 15
"&7",     8, 0, 5, 2, 1, 1
"&8",     8, 0, 10, 2, 1, 1
"&9",     8, 0, 15, 2, 1, 1
"&4",     8, 0, 5, 5, 1, 1
"&5",     8, 0, 10, 5, 1, 1
"&6",     8, 0, 15, 5, 1, 1
"&1",     8, 0, 5, 8, 1, 1
"&2",     8, 0, 10, 8, 1, 1
"&3",     8, 0, 15, 8, 1, 1
)";

constexpr int kKeyCount = 9;

}  // namespace

void RunMouseSpeed(Context& ctx) {
  ToolScreen toolScreen(ctx, topics::kF1MouseSpeed);
  const ColorScheme& colors = ctx.colors;
  auto& console = ctx.pc.console;

  DefinitionReader reader(kDialogLines);
  reader.restore("MouseSpeedDialog");
  std::vector<ButtonRecord> buttons;
  OpenDialog(ctx, reader, buttons, 26, RoundDiv(ctx.screenLines - 15, 2));
  const WindowRecord& window = ctx.windows.windows[1];
  const int c0 = window.column;
  const int r0 = window.row;
  DrawShadow(ctx, c0 - 1, r0 - 1, window.width - 2, window.height - 2);
  const std::string hotKeys = DrawButtons(ctx, 1, buttons);

  console.setColor(colors.cursorColor, colors.backgroundColor);
  console.locate(r0 + 10, c0 + 6);
  console.print("Current Speed");
  DrawBox(ctx, c0 + 9, r0 + 10, 3, 1, colors.backgroundColor * 16 + colors.textColor, 1, " ");
  console.setColor(colors.cursorColor, colors.backgroundColor);
  console.locate(r0 + 12, c0 + 11);
  console.print(" " + std::to_string(11 - ctx.mouseSpeed));
  MouseCursor(ctx, 1);

  std::string pressed;
  for (;;) {
    GetEvent(ctx, 3);
    if (ctx.mouseButtons == 0) {
      // Alt + digit arrives as a scan code: take its character, and let all
      // of Shift, Ctrl and Alt go before going on.
      if (ShiftState(ctx, 8) != 0) {
        AltLetter(ctx);
        ClearEvent(ctx);
        while (ShiftState(ctx, 15) != 0) {
        }
      }
      const int hit = HotKeyIndex(hotKeys, ctx.lastKey);
      pressed = hit != 0 ? KeyLabel(buttons[static_cast<std::size_t>(hit)]) : "";
    } else if (ctx.mouseButtons == 1) {
      const int hit = KeyButtonAt(ctx, buttons, 1, kKeyCount, c0, r0);
      pressed = hit != 0 ? KeyLabel(buttons[static_cast<std::size_t>(hit)]) : "";
      WaitMouseRelease(ctx);
    }
    if (!pressed.empty() || ctx.mouseButtons == 2 || ctx.lastKey == std::string(1, pc::kEsc)) break;
  }

  if (!pressed.empty()) {
    ctx.mouseSpeed = 11 - (pressed[0] - '0');
    // The driver keeps the ratio; a terminal reports whole cells, so here it
    // changes nothing the user can feel.
    if (ctx.mousePresent) ctx.pc.mouse.setMickeyRatio(ctx.mouseSpeed, 2 * ctx.mouseSpeed);
  } else {
    // A right button still held would answer the message at once.
    if (ctx.mouseButtons == 2) WaitMouseRelease(ctx);
    ShowMessage(ctx, "No change made, hit any key or button", 2, 0, 0);
  }
}

}  // namespace quorbit
