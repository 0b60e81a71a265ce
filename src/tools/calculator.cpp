/*
 * Converts a number between binary, octal, decimal and hexadecimal while it is being typed. The
 * selected option, held in inputBase, decides how entry is read and which field shows it as typed.
 * On each pass an event becomes a key label, the label extends entry, a trial conversion checks
 * it, and the results are printed. A failed check shows a message and empties the entry and all
 * fields.
 */
#include "tools/calculator.h"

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

// The order fixes the button numbers that the constants below rely on: 18 keypad keys, then the
// four bases. The -1 marks DECIMAL as the base selected at the start.
constexpr std::string_view kDialogLines = R"(CalculatorDialog:
"Calculator", 22, 55, 20
"&D",     8, 0, 2, 2, 1, 1
"&E",     8, 0, 7, 2, 1, 1
"&F",     8, 0, 12, 2, 1, 1
"&A",     8, 0, 2, 5, 1, 1
"&B",     8, 0, 7, 5, 1, 1
"&C",     8, 0, 12, 5, 1, 1
"&7",     8, 0, 2, 8, 1, 1
"&8",     8, 0, 7, 8, 1, 1
"&9",     8, 0, 12, 8, 1, 1
"&4",     8, 0, 2, 11, 1, 1
"&5",     8, 0, 7, 11, 1, 1
"&6",     8, 0, 12, 11, 1, 1
"&1",     8, 0, 2, 14, 1, 1
"&2",     8, 0, 7, 14, 1, 1
"&3",     8, 0, 12, 14, 1, 1
"&0",     8, 0, 2, 17, 1, 1
"&N",     8, 0, 7, 17, 1, 1
"&Q",     8, 0, 12, 17, 1, 1
"B&INARY ",   5, 0, 18, 5, 0, 0
"&OCTAL  ",   5, 0, 18, 8, 0, 0
"DECI&MAL",   5, -1, 18, 11, 0, 0
"HE&X    ",   5, 0, 18, 14, 0, 0
)";

constexpr int kLastKey = 18;  // buttons 1-18 are the keypad
constexpr int kFirstOption = 19;
constexpr int kLastOption = 22;
// An option number less kFirstOption indexes this table and results alike, so option 22 is slot 3,
// base 16.
constexpr std::array<int, 4> kFieldBase{2, 8, 10, 16};  // options 19-22
const std::string kFieldBlank(17, ' ');
// An entry only grows past the longest number (16 binary digits) through
// leading zeros. 17 keeps it inside the field and within the 17 columns that
// clearing the field wipes.
constexpr std::size_t kEntryCap = 17;

}  // namespace

void RunCalculator(Context& ctx) {
  ToolScreen toolScreen(ctx, topics::kF1CalculateBase);

  DefinitionReader reader(kDialogLines);
  reader.restore("CalculatorDialog");
  std::vector<ButtonRecord> buttons;
  OpenDialog(ctx, reader, buttons, 2, 3);
  const int c0 = ctx.windows.windows[1].column;
  const int r0 = ctx.windows.windows[1].row;

  const std::string hotKeys = DrawButtons(ctx, 1, buttons);
  // Decimal is the fallback if no option is marked as selected in the definition.
  int inputBase = 21;
  for (int i = kFirstOption; i <= kLastOption; ++i) {
    if (buttons[i].state != 0) inputBase = i;
  }

  const ColorScheme& colors = ctx.colors;
  auto fieldRow = [&](int option) { return r0 + buttons[option].row; };
  auto drawField = [&](int option, bool selected) {
    DrawBox(ctx, c0 + 30, fieldRow(option) - 2, 20, 1,
            colors.backgroundColor * 16 + colors.textColor, selected ? 1 : 0, " ");
  };
  auto printField = [&](int option, int foreground, std::string_view text) {
    ctx.pc.console.setColor(foreground, colors.backgroundColor);
    ctx.pc.console.locate(fieldRow(option), c0 + 32);
    ctx.pc.console.print(text);
  };
  for (int i = kFirstOption; i <= kLastOption; ++i) drawField(i, i == inputBase);

  std::string entry;
  std::string pressed;
  std::string check;
  std::array<std::string, 4> results;
  int answer = 0;

  // Digits typed for the old base may not be valid in the new one, so the entry starts again
  // empty. The button states are kept in step with inputBase, with -1 on exactly one option.
  auto selectBase = [&](int option) {
    entry.clear();
    pressed.clear();
    for (int i = kFirstOption; i <= kLastOption; ++i) {
      drawField(i, i == option);
      buttons[i].state = i == option ? -1 : 0;
      DrawButton(ctx, 1, buttons[i]);
      results[i - kFirstOption].clear();
    }
    inputBase = option;
  };
  auto clearFields = [&] {
    for (int i = kFirstOption; i <= kLastOption; ++i)
      printField(i, colors.cursorColor, kFieldBlank);
  };

  MouseCursor(ctx, 1);
  for (;;) {
    GetEvent(ctx, 3);
    // Each pass starts with nothing pressed: a key that is no hot key, a click
    // beside the keys and both buttons held never repeat the previous key.
    pressed.clear();

    const int hit = PressedButton(ctx, buttons, hotKeys, 1, kLastKey, c0, r0);
    if (ctx.mouseButtons == 0) {
      if (hit != 0) {
        ctx.lastKey = " ";  // a hot key never ends the dialog
        if (hit >= kFirstOption) {
          selectBase(hit);
        } else {
          pressed = KeyLabel(buttons[hit]);
        }
      }
    } else if (ctx.mouseButtons == 1) {
      for (int i = kFirstOption; i <= kLastOption; ++i) {
        const ButtonRecord& option = buttons[i];
        // The label is a fixed-size field, so its length is taken after trimming. A click selects
        // an option only on the single cell found from that length, not on the label itself.
        const int labelLength = static_cast<int>(
            TrimField(std::string_view(option.label, sizeof option.label)).size());
        if (ctx.mouseColumn == c0 + option.column + labelLength + 1 &&
            ctx.mouseRow == r0 + option.row) {
          selectBase(i);
        }
      }
      if (hit != 0) pressed = KeyLabel(buttons[hit]);
      WaitMouseRelease(ctx);
    }

    if (pressed == "N") {
      clearFields();
      for (std::string& r : results) r.clear();
      entry.clear();
    } else if (pressed == "Q") {
      pressed.clear();
      int focus = 1;
      answer = AskYesNo(ctx, "Exit Calculator ?", focus);
    } else {
      // The keys A to F are accepted in every base; the check below is what refuses them. At 17
      // characters further digits are dropped without a message.
      entry = TrimField(entry);
      if (entry.size() < kEntryCap) entry += pressed;
    }

    if (!entry.empty() && answer != 1) {
      // The trial conversion to decimal serves as the check. A result has no minus sign, so the
      // two error codes cannot be mistaken for one: 9 in octal gives -1, 65536 in decimal gives
      // -2.
      check = ConvertBase(entry, kFieldBase[inputBase - kFirstOption], 10);
      if (check != "-1" && check != "-2") {
        for (int i = kFirstOption; i <= kLastOption; ++i) {
          std::string& result = results[i - kFirstOption];
          // The input field repeats the entry with its leading zeros, while the others are
          // computed: 007 in decimal stays 007 but shows 111 in binary.
          result = i == inputBase
                       ? entry
                       : ConvertBase(entry, kFieldBase[inputBase - kFirstOption],
                                     kFieldBase[i - kFirstOption]);
        }
      }
    }

    if (check == "-1" || check == "-2") {
      ShowMessage(ctx, check == "-1" ? "Number incorrect for base" : "Number too large", 2, 5, 3);
      // The fields are wiped; the entry starts again empty, so that nothing
      // of the failed number is converted again.
      entry.clear();
      pressed.clear();
      // An empty entry skips the conversion, so an old error code left here would bring the
      // message up again on every pass.
      check.clear();
      // These still hold the number as it was before the refused digit, because a failed check
      // skips the update.
      for (std::string& r : results) r.clear();
      clearFields();
    } else {
      for (int i = kFirstOption; i <= kLastOption; ++i) {
        // No blanks are needed first: an added digit never makes the value smaller, so no text
        // gets shorter while an entry grows.
        printField(i, i == inputBase ? colors.cursorColor : colors.textColor,
                   results[i - kFirstOption]);
      }
    }

    if (ctx.lastKey == "\x1b" || ctx.mouseButtons == 2 || answer == 1) break;
  }
}

}  // namespace quorbit
