/*
 * Draws message, alert and prompt boxes over the current screen and collects the answer through
 * GetEvent, which leaves key, scan code and mouse state in ctx. ShowMessage stores the screen with
 * SaveScreen. When it waits, it restores the screen itself; when it does not, the box stays up and
 * the caller owes the RestoreScreen, as PromptLine does after running EditField inside the box.
 * AlertBox keeps its own copy of the cells it covers and so does not touch that stored screen. The
 * mouse cursor is hidden around drawing and shown again afterwards.
 */
#include "ui/boxes.h"

#include <algorithm>
#include <vector>

#include "pc/ascii.h"
#include "pc/scan_codes.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace quorbit {

namespace {

// Yields one part more than there are separators, empty ones included, so the result has at least
// one element even for empty text. AlertBox depends on this when it takes buttons.back().
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

// A wheel step does not count as input here, although GetEvent may return for one; callers
// therefore loop until this is true.
bool AnyInputSeen(const Context& ctx) {
  return !ctx.lastKey.empty() || ctx.lastScan != 0 || ctx.mouseButtons != 0;
}

// The alert box's buttons as they stand on the screen.
struct Button {
  std::string text;  // with its spaces and "&"
  int start = 0;     // 1-based column of its "<"
  int shown = 0;     // columns of its text on the screen ("&" is not printed)
};

}  // namespace

void ShowMessage(Context& ctx, std::string_view text, int wait, int column, int row) {
  auto& console = ctx.pc.console;
  const auto& colors = ctx.colors;
  MouseCursor(ctx, 0);
  SaveScreen(ctx);

  // Only the first "|" splits the message, so it has one line or two.
  const auto bar = text.find('|');
  int height = 5;
  int width = Length(text);
  if (bar != std::string_view::npos) {
    const int p = static_cast<int>(bar) + 1;  // 1-based position of "|"
    height = 6;
    // The longer half sets the width, the left one being counted with its "|". "AB|CDEF" has p = 3
    // and length 7; 6 >= 7 fails, so the width is 7 - 3 = 4.
    width = 2 * p >= Length(text) ? p : Length(text) - p;
  }
  // A width of 20 gives column 29.
  if (column == 0) column = RoundDiv(78 - width, 2);
  if (row == 0) row = RoundDiv(ctx.screenLines - height, 2);

  // In a text attribute the upper four bits are the background, so the box has the two colours
  // swapped. The PrintHot calls below pass them swapped too and have to match.
  DrawBox(ctx, column - 1, row - 1, width + 2, height - 2,
          colors.textColor * 16 + colors.backgroundColor, 0, " ");
  DrawShadow(ctx, column - 1, row - 1, width + 2, height - 2);
  if (bar == std::string_view::npos) {
    PrintHot(ctx, column + 2, row + 2, colors.backgroundColor, colors.textColor, text);
  } else {
    PrintHot(ctx, column + 2, row + 2, colors.backgroundColor, colors.textColor,
             text.substr(0, bar));
    PrintHot(ctx, column + 2, row + 3, colors.backgroundColor, colors.textColor,
             text.substr(bar + 1));
  }

  if (wait != 0) {
    MouseCursor(ctx, 1);
    // Mode 2 runs neither help nor the menus, so F1 closes the message like other keys.
    do GetEvent(ctx, 2);
    while (!AnyInputSeen(ctx));
    ctx.lastKey.clear();
  }
  // Waiting for the release keeps the click that closed the message from being read again by the
  // caller's next event.
  WaitMouseRelease(ctx);
  console.setColor(colors.textColor, colors.backgroundColor);
  MouseCursor(ctx, 0);
  // With wait 0 the saved screen stays pending for the caller to restore.
  if (wait != 0) RestoreScreen(ctx);
  MouseCursor(ctx, 1);
}

// The question becomes the text part of the layout, so a "|" in it starts a new line. The result
// starts at 0 because AlertBox leaves it alone when it rejects a layout.
int AskYesNo(Context& ctx, std::string_view question, int& defaultButton) {
  int result = 0;
  AlertBox(ctx, "[" + std::string(question) + "][ &Yes | &No ]", defaultButton, result);
  return result;
}

void AlertBox(Context& ctx, std::string_view layout, int& defaultButton, int& result) {
  auto& console = ctx.pc.console;
  const auto& colors = ctx.colors;
  // The first "][" separates the text from the buttons. In "[Q][A|B]" join is 2, the text is the 1
  // character from index 1, and the buttons are the 8 - 2 - 3 = 3 characters from index 4.
  const auto join = layout.find("][");
  if (layout.size() < 4 || layout.front() != '[' || layout.back() != ']' ||
      join == std::string_view::npos) {
    console.beep();
    return;
  }
  const std::vector<std::string> lines = Split(layout.substr(1, join - 1), '|');
  std::vector<Button> buttons;
  for (auto& text : Split(layout.substr(join + 2, layout.size() - join - 3), '|'))
    buttons.push_back({text, 0, Length(text) - (text.find('&') != std::string::npos ? 1 : 0)});
  const int n = static_cast<int>(lines.size());
  const int k = static_cast<int>(buttons.size());
  int s = 0;
  for (const auto& line : lines) s = std::max(s, Length(line));
  // The button row may need more room than the text. " &Yes " and " &No " show 5 and 4 columns, so
  // sum is 10 + 9 = 19, and a question of up to 19 characters gets s = 20.
  int sum = 0;
  for (const auto& b : buttons) sum += b.shown + 5;
  if (sum >= s) s = sum + 1;

  const int c = RoundDiv(78 - s, 2);
  const int r = RoundDiv(ctx.screenLines - 4 - 2 * n, 2);
  // The saved rectangle is larger than the box so that it takes in the shadow. The RestoreRegion
  // at the end must use the same four numbers, since they define the layout of this buffer.
  std::vector<std::uint16_t> under(static_cast<std::size_t>((s + 5) * (n + 7)));
  SaveRegion(ctx, c - 1, r - 1, s + 5, n + 7, under.data());

  console.setColor(colors.backgroundColor, colors.textColor);
  DrawShadow(ctx, c, r - 1, s + 1, n + 4);
  DrawBox(ctx, c - 1, r - 1, s + 2, n + 4, colors.textColor * 16 + colors.backgroundColor, 0, " ");
  for (int i = 1; i <= n; ++i) {
    // Centres each line on 80 columns by itself: 10 characters start at column 36 and end at 45.
    console.locate(r + 1 + i, RoundDiv(82 - Length(lines[i - 1]), 2));
    console.print(lines[i - 1]);
  }
  console.locate(r + n + 3, c);
  console.print("\xC3" + std::string(static_cast<std::size_t>(s + 2), '\xC4') + "\xB4");

  // Hot letters, upper-cased, in button order; NUL for a button without one.
  std::string keyList;
  int x = c + RoundDiv(s - sum - k, 2) + 1;
  for (auto& b : buttons) {
    b.start = x + 2;
    x += Length(b.text) + 6;
    const auto amp = b.text.find('&');
    keyList += amp != std::string::npos && amp + 1 < b.text.size()
                   ? pc::AsciiUpper(b.text[amp + 1])
                   : '\0';
  }
  // A focus outside the buttons would let Enter choose a button that is not there.
  if (defaultButton < 1 || defaultButton > k) defaultButton = 1;
  // Reads defaultButton anew on each call, so Tab only has to change it and draw again. The "&"
  // before each bracket marks the focus without taking a column, which keeps the click positions
  // valid.
  auto drawButtons = [&] {
    for (int j = 1; j <= k; ++j) {
      const Button& b = buttons[j - 1];
      const std::string label = j == defaultButton ? "&<" + b.text + "&>" : "<" + b.text + ">";
      PrintHot(ctx, b.start, r + n + 4, colors.backgroundColor, colors.textColor, label);
    }
  };
  drawButtons();
  MouseCursor(ctx, 1);

  const int buttonRow = r + n + 4;
  const Button& last = buttons.back();
  const int lastClose = last.start + last.shown + 1;
  int chosen = -1;
  while (chosen < 0) {
    GetEvent(ctx, 3);
    const std::string& key = ctx.lastKey;
    const char up = key.size() == 1 ? pc::AsciiUpper(key[0]) : 0;
    // The position in keyList is the button number less one, and of two buttons with the same
    // letter the first wins. NUL is kept out because it stands for a button without a letter.
    if (key.size() == 1 && key[0] != '\0' && keyList.find(up) != std::string::npos) {
      chosen = static_cast<int>(keyList.find(up)) + 1;
    } else if (key == std::string(1, pc::kTab)) {
      defaultButton = defaultButton >= k ? 1 : defaultButton + 1;
      MouseCursor(ctx, 0);
      drawButtons();
      MouseCursor(ctx, 1);
    } else if (key == std::string(1, pc::kEnter)) {
      chosen = defaultButton;
    } else if (key == std::string(1, pc::kEsc)) {
      // Esc and the right button both give 0, which no button number can be.
      chosen = 0;
    } else if (ctx.mouseButtons == 2) {
      // Returned with the button still down: the caller sees the right click.
      chosen = 0;
      break;
    } else if (ctx.mouseButtons == 1 && ctx.mouseRow == buttonRow && ctx.mouseColumn >= c + 3 &&
               ctx.mouseColumn < lastClose) {
      for (int j = 1; j <= k; ++j) {
        const Button& b = buttons[j - 1];
        const int col = ctx.mouseColumn;
        // A click on a bracket only beeps; the text between the brackets, its spaces included,
        // chooses the button.
        if (col == b.start || col == b.start + b.shown + 1)
          console.beep();
        else if (col > b.start && col <= b.start + b.shown)
          chosen = j;
      }
    } else if (key.size() == 1 && key[0] == '\0' && ctx.lastScan == 0) {
      // Help came and went: nothing was pressed for the box.
    } else {
      console.beep();
    }
    WaitMouseRelease(ctx);
  }

  result = chosen;
  // The answer has been used up, so the key must not reach the caller as fresh input.
  ctx.lastKey.clear();
  MouseCursor(ctx, 0);
  RestoreRegion(ctx, c - 1, r - 1, s + 5, n + 7, under.data());
  MouseCursor(ctx, 1);
}

// Edits text in place until a key, click or command ends it, and leaves the reason in ctx. Esc
// does not bring the old text back, so a caller that wants to cancel must check lastKey and keep
// its own copy.
void EditField(Context& ctx, std::string& text, int width, int column, int row, int mode,
               int& cursor, int foreground, int background, int eventMode) {
  (void)mode;  // only the plain mode 0 exists
  auto& console = ctx.pc.console;
  if (column == 0) column = console.column();
  if (row == 0) row = console.row();
  cursor = std::clamp(cursor, 0, Length(text));
  const std::string original = text;
  console.setColor(foreground, background);
  ctx.currentEvent.kindField = 0;
  bool insert = false;

  for (bool editing = true; editing;) {
    MouseCursor(ctx, 0);
    // A full field leaves the cursor one past the end after typing; this puts it back on the last
    // column.
    cursor = std::min(cursor, width - 1);
    console.showCursor(false);
    console.setCursorShape(insert ? 1 : 5, 7);
    console.setColor(foreground, background);
    console.locate(row, column);
    // Underscores fill the unused columns, and longer text is cut to the field: "AB" in width 5
    // prints as "AB___".
    console.print((text + std::string(static_cast<std::size_t>(std::max(width, 0)), '_'))
                      .substr(0, static_cast<std::size_t>(std::max(width, 0))));
    console.locate(row, column + std::max(cursor, 0), true);
    MouseCursor(ctx, 1);

    GetEvent(ctx, eventMode);

    if (!CommandText(ctx).empty() || ctx.currentEvent.kindField > 1) break;
    if (ctx.mouseButtons == 2 || ctx.mouseButtons == 3) {
      // Callers can treat a right click, or both buttons together, just as they treat Esc.
      ctx.lastKey = std::string(1, pc::kEsc);
      break;
    }
    if (ctx.mouseButtons == 1) {
      // A click outside the field ends the edit with the button still recorded, so the caller can
      // act on the position.
      if (ctx.mouseRow != row || ctx.mouseColumn < column || ctx.mouseColumn >= column + width)
        break;
      // A click behind the text goes to its end: with column 10 and text "AB", column 13 gives
      // min(3, 2) = 2. The -1 stops a scan code from the same poll being carried out as well.
      cursor = std::min(ctx.mouseColumn - column, Length(text));
      ctx.lastScan = -1;
    }
    const int len = Length(text);
    if (ctx.lastScan > 0) {
      switch (ctx.lastScan) {
        case pc::kScanLeft: if (cursor > 0) --cursor; break;
        case pc::kScanRight: if (cursor < len) ++cursor; break;
        case pc::kScanHome: case pc::kScanCtrlLeft: cursor = 0; break;
        case pc::kScanEnd: case pc::kScanCtrlRight: cursor = len; break;
        case pc::kScanInsert: insert = !insert; break;
        case pc::kScanDelete: if (cursor < len) text.erase(static_cast<std::size_t>(cursor), 1); break;
        default: editing = false; break;  // Shift+Tab and every other extended key
      }
    } else if (!ctx.lastKey.empty()) {
      const unsigned char ch = static_cast<unsigned char>(ctx.lastKey[0]);
      switch (ch) {
        case pc::kBackspace:
          if (cursor > 0) text.erase(static_cast<std::size_t>(--cursor), 1);
          break;
        case 21: text = original; cursor = 0; break;   // Ctrl+U
        case 25: text.clear(); cursor = 0; break;      // Ctrl+Y
        case 11: case 12: break;                       // Ctrl+K, Ctrl+L
        case pc::kTab: case pc::kEnter: case pc::kEsc: case 0: case 3: case 10: case 16:
          editing = false;
          break;
        default:
          // In insert mode a full field ignores the character. In overwrite mode it is still
          // taken, because it replaces one and the length stays the same.
          if (len < width || !insert) {
            const auto at = static_cast<std::size_t>(cursor);
            if (insert || at >= text.size())
              text.insert(at, 1, static_cast<char>(ch));
            else
              text[at] = static_cast<char>(ch);
            ++cursor;
          }
          break;
      }
    }
    // Erasing and inserting need the cursor to be no greater than the length.
    if (cursor > Length(text)) text.resize(static_cast<std::size_t>(cursor), ' ');
  }

  // Trailing spaces are dropped, so a field holding only spaces comes back empty.
  text.resize(pc::TrimRight(text, " ").size());
  console.showCursor(false);
  console.setCursorShape(6, 7);
}

std::string PromptLine(Context& ctx, std::string_view prompt, int width, int mode,
                       std::string& text) {
  auto& console = ctx.pc.console;
  ctx.currentEvent.kindField = 0;
  SetCommandField(ctx, "");
  // The message is padded with width + 2 spaces to make room for the field, and wait 0 keeps the
  // box on the screen.
  ShowMessage(ctx, std::string(prompt) + std::string(static_cast<std::size_t>(width + 2), ' '), 0,
              0, 0);
  int cursor = 0;
  // The console still stands behind the padding, so going back width + 2 columns finds the end of
  // the prompt. A 6-character prompt printed at column 30 with width 10 ends at 48, and 48 - 12 =
  // 36.
  EditField(ctx, text, width, console.column() - width - 2, console.row(), mode, cursor,
            ctx.colors.textColor, ctx.colors.backgroundColor, 3);
  MouseCursor(ctx, 0);
  RestoreScreen(ctx);
  MouseCursor(ctx, 1);
  return text;
}

}  // namespace quorbit
