/*
 * Lets the user choose the text, background, window and cursor colours, each from 0 to 7, with the
 * mouse or the arrow keys. Choices go straight into ctx.colors, and every pass redraws the grid
 * and the sample lines from it, so a change is visible at once. A copy taken at the start is put
 * back on every way out except Ok. The inner block ends the life of toolScreen before the whole
 * screen is repainted.
 */
#include "tools/color_scheme.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pc/ascii.h"
#include "pc/scan_codes.h"
#include "ui/boxes.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {
namespace {

constexpr std::string_view kDialogLines = R"(ColorSchemeDialog:
"Select Colors", 2, 66, 22
"&Ok",     1, 0, 26, 18, 4, 1
"&Cancel", 2, 0, 32, 18, 8, 1
)";

constexpr int kNeutral = 7;  // light grey on black, whatever the scheme
constexpr int kGridTop = 6;  // the row of colour 0
// The grid and this row are fixed screen positions, while the button columns are worked out from
// the window. Moving the dialog means changing these constants too.
constexpr int kButtonRow = 20;

// Column k (1 Text, 2 Background, 3 Window, 4 Cursor) of the sample grid
// starts at screen column 10 k + 15 and is six wide.
int GridColumn(int k) { return 10 * k + 15; }

// Returns a reference into the scheme, so assigning to the result changes the live colour. Any
// column other than 1 to 3 means the cursor colour.
int& Selected(ColorScheme& colors, int column) {
  switch (column) {
    case 1: return colors.textColor;
    case 2: return colors.backgroundColor;
    case 3: return colors.windowColor;
    default: return colors.cursorColor;
  }
}

}  // namespace

void RunColorScheme(Context& ctx, int& changed) {
  ColorScheme& colors = ctx.colors;
  const ColorScheme start = colors;
  bool ok = false;
  {
    ToolScreen toolScreen(ctx, topics::kF1ColorScheme);
    auto& console = ctx.pc.console;
    DefinitionReader reader(kDialogLines);
    reader.restore("ColorSchemeDialog");
    std::vector<ButtonRecord> buttons;
    OpenDialog(ctx, reader, buttons, 8, 2);
    const int c0 = ctx.windows.windows[1].column;

    DrawBox(ctx, 8, 2, 62, 18, kNeutral, 0, " ");
    DrawBox(ctx, 32, 18, 16, 1, colors.backgroundColor * 16 + colors.textColor, 1, " ");
    const std::string hotKeys = DrawButtons(ctx, 1, buttons);
    auto print = [&](int row, int column, int foreground, int background, std::string_view text) {
      console.setColor(foreground, background);
      console.locate(row, column);
      console.print(text);
    };
    print(4, 25, colors.textColor, colors.windowColor, " Text  Background   Window    Cursor");
    print(15, 10, colors.textColor, colors.windowColor, "Sample:   ");

    int column = 1;
    std::string pressed;
    int answer = 0;
    for (;;) {
      MouseCursor(ctx, 0);
      // Wipes the old marker across all four columns before the active one is marked.
      print(5, 25, kNeutral, 0, std::string(40, ' '));
      print(5, GridColumn(column), kNeutral, 0, "######");
      const int t = colors.textColor, b = colors.backgroundColor;
      const int w = colors.windowColor, c = colors.cursorColor;
      for (int i = 0; i < 8; ++i) {
        const int row = kGridTop + i;
        print(row, 10, kNeutral, 0, "Color Num. " + std::to_string(i) + " : ");
        const std::array<int, 4> value{t, b, w, c};
        // Foreground and background of the sample for colour i in each column. Only the text
        // column shows i as the foreground; the others show it as the ground, under the current
        // text or background colour.
        const std::array<std::array<int, 2>, 4> look{{{i, b}, {t, i}, {t, i}, {b, i}}};
        for (int k = 1; k <= 4; ++k) {
          const auto& [fore, ground] = look[static_cast<std::size_t>(k - 1)];
          // The arrow characters mark the current choice. Both forms are six characters wide, so
          // each overwrites the other completely.
          print(row, GridColumn(k), fore, ground,
                value[static_cast<std::size_t>(k - 1)] == i ? "\x10Text\x11" : " Text ");
        }
      }
      print(15, 25, t, b, " Text normal,   ");
      console.setColor(b, c);
      console.print(" Text Cursor ");
      print(16, 25, t, w, " Window normal, ");
      console.setColor(w, c);
      console.print(" Window Cursor  ");
      // Adding 8 picks the bright variant of a colour; the scheme itself holds only 0 to 7.
      print(17, 25, t + 8, w, " Highlight,     ");
      console.setColor(b + 8, t);
      console.print(" Menu Shortcut  ");
      MouseCursor(ctx, 1);

      GetEvent(ctx, 3);

      if (ctx.mouseButtons == 1 && ctx.mouseRow >= kGridTop && ctx.mouseRow <= kGridTop + 7) {
        // A click on row 9 picks colour 3. It leaves the column marked for the arrow keys where it
        // was.
        for (int k = 1; k <= 4; ++k)
          if (ctx.mouseColumn >= GridColumn(k) && ctx.mouseColumn <= GridColumn(k) + 5)
            Selected(colors, k) = ctx.mouseRow - kGridTop;
      }

      pressed = PushButtonKey(ctx, buttons, hotKeys);

      if (ctx.mouseButtons == 1 && ctx.mouseRow == kButtonRow) {
        pressed.clear();
        for (std::size_t i = 1; i < buttons.size(); ++i) {
          const ButtonRecord& button = buttons[i];
          // The range includes both ends: Ok covers offsets 26 to 31 and Cancel 32 to 41, so they
          // touch without overlapping.
          if (ctx.mouseColumn >= c0 + button.column &&
              ctx.mouseColumn <= c0 + button.column + button.width + 1) {
            pressed = KeyLabel(button);
            break;
          }
        }
        WaitMouseRelease(ctx);
      }

      int& value = Selected(colors, column);
      // All four moves wrap around: Left from column 1 gives (1 + 2) % 4 + 1 = 4, Up from colour 0
      // gives 7, and Down from 7 gives 16 % 8 = 0.
      switch (ctx.lastScan) {
        case pc::kScanRight: column = column % 4 + 1; break;
        case pc::kScanLeft: column = (column + 2) % 4 + 1; break;
        case pc::kScanUp: value = (value + 7) % 8; break;
        case pc::kScanDown: value = (value + 9) % 8; break;
        default: break;
      }

      // Only Cancel asks first; Escape and the right button drop the changes at once. Clearing
      // pressed leaves the decision to answer, so a refusal keeps the dialog open.
      if (pressed == "Cancel") {
        int focus = 1;
        answer = AskYesNo(ctx, "Exit and Do Not Save?", focus);
        pressed.clear();
      }

      if (ctx.lastKey == std::string(1, pc::kEsc) || pressed == "Ok" || answer == 1 ||
          ctx.mouseButtons == 2)
        break;
    }
    // pressed still holds the label that ended the loop, which tells Ok from the other exits.
    ok = pressed == "Ok";

    // The right button that closed the dialog is let go first: held, it
    // would answer the message that follows at once.
    if (ctx.mouseButtons == 2) WaitMouseRelease(ctx);

    // Text never vanishes into its background or its window.
    while (colors.backgroundColor == colors.textColor || colors.windowColor == colors.textColor)
      colors.textColor = (colors.textColor + 1) % 8;
    // Also undoes any shift of the text colour made just above.
    if (!ok) colors = start;
  }
  if (ok) RedrawAll(ctx);
  changed = ok ? 1 : 0;
}

}  // namespace quorbit
