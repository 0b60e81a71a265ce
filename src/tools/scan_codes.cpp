/*
 * Shows the scan code of keys that produce no character, such as the function keys. Each pass
 * takes one event, displays its code if it has one, and then handles the Quit and Help buttons. An
 * event without a scan code brings the prompt back. Escape and the right button leave at once,
 * while Quit asks first.
 */
#include "tools/scan_codes.h"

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

constexpr std::string_view kDialogLines = R"(ScanCodesDialog:
"Scan Codes",  2, 41, 12
"&Quit"  , 2, 0, 13, 9, 6, 1
"&Help"  , 1, 0, 21, 9, 6, 1
)";

constexpr std::string_view kPrompt = "  Enter a function key ";
constexpr std::string_view kResult = "The key scan code is ";

}  // namespace

void RunScanCodes(Context& ctx) {
  ToolScreen toolScreen(ctx, topics::kF1ScanCodes);
  const ColorScheme& colors = ctx.colors;
  auto& console = ctx.pc.console;

  DefinitionReader reader(kDialogLines);
  reader.restore("ScanCodesDialog");
  // The bottom bar's "F1 Help  F2 Quit" is blanked: here F1 and F2 are keys
  // to look at, not commands.
  console.setColor(colors.backgroundColor, colors.backgroundColor);
  console.locate(ctx.screenLines - 1, 1);
  console.print(std::string(16, ' '));
  console.setColor(colors.textColor, colors.backgroundColor);

  std::vector<ButtonRecord> buttons;
  OpenDialog(ctx, reader, buttons, 20, 8);
  const WindowRecord& window = ctx.windows.windows[1];
  const int c0 = window.column;
  const int r0 = window.row;
  DrawShadow(ctx, c0 - 1, r0 - 1, window.width - 2, window.height - 2);
  DrawBox(ctx, c0 + 11, r0 + 7, 16, 1, colors.backgroundColor * 16 + colors.textColor, 1, " ");
  const std::string hotKeys = DrawButtons(ctx, 1, buttons);
  MouseCursor(ctx, 1);

  // The display is drawn afresh, shadow and all, for every new text.
  auto show = [&](std::string_view text) {
    // The mouse cursor is hidden while the cells under it are rewritten, then shown again.
    MouseCursor(ctx, 0);
    // Text and background colours are swapped here, so the display stands out from the dialog.
    DrawBox(ctx, c0 + 6, r0 + 1, 26, 3, colors.textColor * 16 + colors.backgroundColor, 0, " ");
    DrawShadow(ctx, c0 + 6, r0 + 1, 26, 3);
    console.setColor(colors.backgroundColor, colors.textColor);
    console.locate(r0 + 4, c0 + 9);
    console.print(text);
    console.setColor(colors.textColor, colors.backgroundColor);
    MouseCursor(ctx, 1);
  };

  std::string pressed;
  show(kPrompt);
  for (;;) {
    GetEvent(ctx, 2);
    const bool escape = ctx.lastKey == std::string(1, pc::kEsc);
    if (escape || ctx.mouseButtons == 2) break;

    // An empty lastKey with a scan code means a key without a character. F1, scan code 59, is
    // shown as 59; a letter key is not reported.
    if (ctx.lastKey.empty() && ctx.lastScan != 0)
      show(std::string(kResult) + " " + std::to_string(ctx.lastScan));

    pressed = PushButtonKey(ctx, buttons, hotKeys);

    if (ctx.mouseButtons == 1) {
      pressed.clear();
      for (std::size_t i = 1; i < buttons.size(); ++i) {
        const ButtonRecord& b = buttons[i];
        // A button also reacts one row above and below its label. Quit spans offsets 13 to 20 and
        // Help 21 to 28, so no click matches both.
        if (ctx.mouseColumn >= c0 + b.column && ctx.mouseColumn <= c0 + b.column + b.width + 1 &&
            ctx.mouseRow >= r0 + b.row - 1 && ctx.mouseRow <= r0 + b.row + 1) {
          pressed = KeyLabel(b);
          break;
        }
      }
      WaitMouseRelease(ctx);
    }

    // Set anew on each pass, so an earlier refusal to quit has no effect later.
    int answer = 0;
    if (pressed == "Help") {
      // Unlike F1, this leaves the mouse range as help leaves it.
      HelpStart(ctx, true);
      pressed.clear();
    } else if (pressed == "Quit") {
      int focus = 1;
      answer = AskYesNo(ctx, "Exit Scan Codes?", focus);
      pressed.clear();
    }

    // A displayed code stays while lastScan is nonzero, even after a button was handled.
    if (pressed.empty() && ctx.lastScan == 0) show(kPrompt);

    if (ctx.mouseButtons == 2 || ctx.lastKey == std::string(1, pc::kEsc) || answer == 1) break;
  }
}

}  // namespace quorbit
