// The menu bar on row 1, the bottom bar above the message line and the
// pull-down menus. Nothing here runs a command: a chosen item's label is left
// in commandField for the event loop and the main loop.
#include "ui/menus.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "pc/ascii.h"
#include "pc/scan_codes.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace quorbit {

namespace {

// Turns the definition lines into a table of labels, hot letters and messages, then paints and
// runs the menus from it. ReadMenus must run first, since drawing, mouse hits and hot-letter
// lookups all read that table. MenuBar hands over to a session that alternates drawing with one
// input step until something is chosen or cancelled. The screen as it was on entry lies in the
// spare page meanwhile, and is copied back on each menu change and at the end. AltMenu leads into
// the same session from the keyboard.
constexpr int kTopMenus = 3;      // menus 1-3 on row 1
constexpr int kBottomFirst = 4;   // menus 4-6 on the bottom bar
constexpr int kBottomLast = 6;
// Needed because barColumn[4], which would otherwise mark the end of title 3, holds the start of
// the bottom group.
constexpr int kThirdTitleEnd = 35;  // the third top title's click area ends here
using pc::kScanF10;

// The definition lines as a stream of items, read one after the other: the
// comma-separated items of each line with the blanks around them removed;
// an empty line is one empty item.
class ItemReader {
 public:
  explicit ItemReader(std::string_view text) {
    std::size_t start = 0;
    // A final newline adds no item, whereas an empty line still passes once through the inner loop
    // and yields one empty item.
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      std::size_t from = 0;
      for (;;) {
        std::size_t comma = line.find(',', from);
        const std::string_view item =
            line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        items_.push_back(std::string(pc::Trim(item, " \t\r")));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
      }
      start = end + 1;
    }
  }
  // Past the last line there is nothing: an empty item, which ends the table.
  std::string next() { return position_ < items_.size() ? items_[position_++] : std::string(); }

 private:
  std::vector<std::string> items_;
  std::size_t position_ = 0;
};

// Splits a raw label into shown text and hot letter: "dos-&Shell" is stored as "dos-Shell" with
// hot letter "S". Without "&" the label stays as it is and the hot letter stays empty.
void StoreLabel(MenuTable& table, int menu, int item, const std::string& label) {
  table.menuText[menu][item] = label;
  table.menuHot[menu][item].clear();
  const std::size_t amp = label.find('&');
  if (amp == std::string::npos) return;
  std::string text = label;
  text.erase(amp, 1);
  table.menuText[menu][item] = text;
  if (amp < text.size()) table.menuHot[menu][item] = std::string(1, text[amp]);
}

using pc::AsciiUpper;

// The position (0-based) of the hot letter in the label, or npos.
std::size_t HotPosition(const MenuTable& table, int menu, int item) {
  // The search is case-sensitive and takes the first match, so "S" in "dos-Shell" is found at 4,
  // not at the small s at 2. A hot letter must not occur earlier in its label in the same case.
  const std::string& hot = table.menuHot[menu][item];
  if (hot.empty()) return std::string::npos;
  return table.menuText[menu][item].find(hot[0]);
}

bool TitleExists(const MenuTable& table, int menu) {
  return menu <= table.menuCount && !table.menuText[menu][0].empty();
}

// Bar columns: each group's first title at column 1, every further one two
// columns after the end of the one before. barColumn[m + 1] of a group's
// last title is where that title's click area ends (exclusive).
struct BarColumns {
  std::array<int, kMaxMenus + 2> barColumn{};
  int topCount = 0;     // titles on row 1
  int bottomLast = 0;   // the last bottom-bar menu, or kBottomFirst - 1
};

// With the titles General, Convert and Settings the top columns are 1, 1 + 7 + 2 = 10 and 19. A
// column is stored before the check for a missing title, so the last existing title of a group
// gets its end mark too.
BarColumns ComputeBarColumns(const MenuTable& table) {
  BarColumns bars;
  int column = 1;
  for (int m = 1; m <= kTopMenus; ++m) {
    bars.barColumn[m] = column;
    if (!TitleExists(table, m)) break;
    bars.topCount = m;
    column += static_cast<int>(table.menuText[m][0].size()) + 2;
  }
  column = 1;
  bars.bottomLast = kBottomFirst - 1;
  // Runs one past the last bottom menu so that a full group also gets its end mark.
  for (int m = kBottomFirst; m <= kBottomLast + 1; ++m) {
    bars.barColumn[m] = column;
    if (m > kBottomLast || !TitleExists(table, m)) break;
    bars.bottomLast = m;
    column += static_cast<int>(table.menuText[m][0].size()) + 2;
  }
  return bars;
}

// The menu whose click area holds column on a bar row, or 0.
int TitleAt(const BarColumns& bars, bool topRow, int column) {
  const int first = topRow ? 1 : kBottomFirst;
  const int last = topRow ? bars.topCount : bars.bottomLast;
  for (int m = first; m <= last; ++m) {
    // The two blanks after a title belong to it: General answers to columns 1-9, Convert to 10-18
    // and the third title to 19-35.
    const int end = (topRow && m == kTopMenus) ? kThirdTitleEnd : bars.barColumn[m + 1] - 1;
    if (column >= bars.barColumn[m] && column <= end) return m;
  }
  return 0;
}

int ItemCount(const MenuTable& table, int menu) {
  int n = 0;
  while (n < kMaxItems && !table.menuText[menu][n + 1].empty()) ++n;
  return n;
}

int LongestItem(const MenuTable& table, int menu, int n) {
  std::size_t w = 0;
  for (int k = 1; k <= n; ++k) w = std::max(w, table.menuText[menu][k].size());
  return static_cast<int>(w);
}

bool IsSeparator(const MenuTable& table, int menu, int item) {
  return item >= 1 && table.menuText[menu][item] == "-";
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Leaves its colours set on the console; DrawMenuBar and leave() put the normal ones back when
// they are done.
void PrintAt(Context& ctx, int row, int column, int foreground, int background,
             std::string_view text) {
  ctx.pc.console.locate(row, column);
  ctx.pc.console.setColor(foreground, background);
  ctx.pc.console.print(text);
}

// None keeps the menu running, Enter ends it with the selected item as the command, and Esc ends
// it without one.
enum class Outcome { None, Enter, Esc };

// The running menu bar: what MenuBar keeps while it runs.
class MenuSession {
 public:
  // menu and pulledDown stay references to the caller's variables, so the caller sees the menu
  // last shown and whether it was opened.
  MenuSession(Context& ctx, int& menu, int& pulledDown)
      : ctx_(ctx), table_(ctx.menus), menu_(menu), pulledDown_(pulledDown),
        bars_(ComputeBarColumns(ctx.menus)) {
    for (int m = 1; m <= 4; ++m) {
      const std::string& hot = table_.menuHot[m][0];
      if (TitleExists(table_, m) && !hot.empty()) titleKeys_.push_back({AsciiUpper(hot[0]), m});
    }
  }

  void run() {
    DrawMenuBar(ctx_, 1);
    MouseCursor(ctx_, 0);
    // Saved after the hot letters are painted and the mouse cursor is hidden: every RestoreScreen
    // in draw() then brings back a highlighted bar without a box or a stray cursor.
    SaveScreen(ctx_);

    Outcome outcome = Outcome::None;
    // A press that is already down on entry is handled before the first draw. drawnMenu_ is still
    // -1 then, so a hit title always counts as a new one.
    if (ctx_.mouseButtons != 0) {
      outcome = mouse();
      if (outcome == Outcome::None && ctx_.mouseButtons != 0 &&
          ctx_.mouseRow == ctx_.screenLines - 1) {
        // A bottom-bar title is a command by itself.
        choose(0);
        leave();
        return;
      }
    }
    while (outcome == Outcome::None) {
      draw();
      outcome = poll();
    }
    if (outcome == Outcome::Enter) choose(selected_);
    leave();
  }

 private:
  // Item 0 is the title itself, which is how a bottom-bar title becomes a command.
  void choose(int item) {
    SetCommandField(ctx_, table_.menuText[menu_][item]);
    ctx_.currentEvent.kindField = 3;
  }

  void openPullDown() {
    if (pulledDown_ == 0) drawnMenu_ = -1;  // the box must be drawn afresh
    pulledDown_ = 1;
  }

  void draw() {
    // Nothing is repainted while menu and selection match what is on the screen, so a held mouse
    // button causes no flicker.
    if (menu_ == drawnMenu_ && selected_ == drawnItem_) return;
    const int T = ctx_.colors.textColor, B = ctx_.colors.backgroundColor;
    const int C = ctx_.colors.cursorColor;
    const int c = bars_.barColumn[menu_];
    const int n = ItemCount(table_, menu_);
    const int w = LongestItem(table_, menu_, n);
    if (IsSeparator(table_, menu_, selected_)) ++selected_;
    // Left and Right keep the item number, so it may be too large for the new menu: coming from
    // item 5 of General, Settings with its two items gets 2.
    selected_ = std::clamp(selected_, 0, n);

    MouseCursor(ctx_, 0);
    const bool menuChanged = menu_ != drawnMenu_;
    if (menuChanged) {
      // Wipes the box and the reversed title of the menu shown before. If just the selection
      // moved, this is skipped and the items are overprinted in place.
      RestoreScreen(ctx_);
      PrintAt(ctx_, 1, c, B, T, table_.menuText[menu_][0] + " ");
      PrintAt(ctx_, ctx_.screenLines, 1, T, B, Padded(table_.menuMessage[menu_][0], 79));
    }
    if (pulledDown_ != 0) {
      if (menuChanged) {
        // DrawBox counts from 0 and PrintAt from 1: the frame's left edge is at column c and its
        // top on row 2, so item k stands on row k + 2. mouse() relies on the same geometry.
        DrawBox(ctx_, c - 1, 1, w + 2, n, B * 16 + T, 0, " ");
        DrawShadow(ctx_, c - 1, 1, w + 2, n);
      }
      // Rebuilt on each draw with one entry per item, separators included, so that the index stays
      // equal to the item number.
      itemKeys_.assign(1, '\0');  // item 0, the title, has no key
      for (int k = 1; k <= n; ++k) {
        const std::string& label = table_.menuText[menu_][k];
        if (label == "-") {
          PrintAt(ctx_, k + 2, c + 1, T, B, std::string(static_cast<std::size_t>(w) + 2, '\xC4'));
          itemKeys_.push_back('\0');
          continue;
        }
        const int back = k == selected_ ? C : B;
        const int fore = k == selected_ ? B : T;
        PrintAt(ctx_, k + 2, c + 1, fore, back, " " + Padded(label, static_cast<std::size_t>(w) + 1));
        const std::size_t hot = HotPosition(table_, menu_, k);
        if (hot != std::string::npos) {
          // The column is c + 2 because the item text starts after the frame and one blank.
          PrintAt(ctx_, k + 2, c + 2 + static_cast<int>(hot), T + 8, back,
                  std::string(1, label[hot]));
          itemKeys_.push_back(AsciiUpper(label[hot]));
        } else {
          itemKeys_.push_back('\0');
        }
      }
      // The padding erases the rest of a longer message shown before.
      PrintAt(ctx_, ctx_.screenLines, 1, T, B, Padded(table_.menuMessage[menu_][selected_], 67));
    }
    MouseCursor(ctx_, 1);
    drawnMenu_ = menu_;
    drawnItem_ = selected_;
  }

  // One input for the menu: steps until something to draw or to end with.
  Outcome poll() {
    // Waits until Alt is up; otherwise the Alt press that opened the menu would count as the
    // second one and close it at once.
    while (ShiftState(ctx_, 8) != 0) {
    }
    bool alt = false;
    for (;;) {
      ReadKey(ctx_);
      // Must come before the test for input, because a release brings neither a key nor a button
      // and the loop would go on waiting.
      if (!clickChooses_ && ctx_.mouseButtons == 0) return Outcome::Enter;  // released after a drag
      if (!ctx_.lastKey.empty() || ctx_.lastScan != 0 || ctx_.mouseButtons != 0) break;
      if (ShiftState(ctx_, 8) != 0) {
        alt = true;
        break;
      }
    }
    if (alt || ctx_.lastScan == kScanF10) {
      // Alt again leaves; so does F10, which stands in for it.
      ctx_.lastScan = 0;
      return Outcome::Esc;
    }
    if (ctx_.mouseButtons != 0) {
      // While the menu runs, a press on the bottom bar just closes it; the title there becomes a
      // command only when the press came before the menu started.
      if (ctx_.mouseRow == ctx_.screenLines - 1) return Outcome::Esc;
      const Outcome outcome = mouse();
      if (outcome != Outcome::None) return outcome;
    }
    return keys();
  }

  // Handles a press or a held button. A press on a new title switches to it and lets draw() show
  // it; if the button is still down on the next pass, the title equals drawnMenu_ and dragging
  // begins, after which the release picks the item.
  Outcome mouse() {
    if (ctx_.mouseButtons == 2) return Outcome::Esc;
    if ((ctx_.mouseButtons & 1) == 0) return Outcome::None;
    const int row = ctx_.mouseRow, column = ctx_.mouseColumn;
    const bool topRow = row == 1;
    if (topRow || row == ctx_.screenLines - 1) {
      const int m = TitleAt(bars_, topRow, column);
      if (m == 0) return Outcome::Esc;
      // The title is already shown: a button still held after WaitMouseMove means a drag, while a
      // released one was a plain click, which leaves the menu open on item 1.
      if (m == drawnMenu_) {
        WaitMouseMove(ctx_);
        if (ctx_.mouseButtons & 1) {
          clickChooses_ = false;
        } else {
          clickChooses_ = true;
          selected_ = 1;
        }
      } else {
        menu_ = m;
        selected_ = 0;
        ctx_.lastKey.clear();
        // poll() goes on to keys() after this; the empty key and a scan code of -1 make sure that
        // nothing is done there.
        ctx_.lastScan = -1;
        clickChooses_ = true;
      }
      if (topRow) openPullDown();
      return Outcome::None;
    }
    // Until draw() has run for menu_, the box on the screen may belong to another menu, so its
    // rows must not be used.
    if (pulledDown_ != 0 && drawnMenu_ == menu_) {
      const int c = bars_.barColumn[menu_];
      const int n = ItemCount(table_, menu_);
      const int w = LongestItem(table_, menu_, n);
      // Row 3 is item 1, and row 2, the frame's top line, gives item 0. A separator leaves the
      // selection where it was.
      if (column >= c + 1 && column <= c + w + 2 && row >= 2 && row <= n + 2) {
        if (!IsSeparator(table_, menu_, row - 2)) selected_ = row - 2;
        return clickChooses_ ? Outcome::Enter : Outcome::None;
      }
    }
    // Outside the box a click closes the menu, but a drag may wander off and come back.
    return clickChooses_ ? Outcome::Esc : Outcome::None;
  }

  Outcome keys() {
    const std::string& key = ctx_.lastKey;
    if (key == "\x1b") return Outcome::Esc;
    const int n = ItemCount(table_, menu_);
    // The first Enter on a closed menu opens it at item 1; the next one picks the selected item.
    if (key == "\r") {
      if (pulledDown_ == 0) {
        openPullDown();
        selected_ = 1;
        return Outcome::None;
      }
      return Outcome::Enter;
    }
    if (!key.empty()) {
      const char upper = AsciiUpper(key[0]);
      if (pulledDown_ != 0) {
        for (int k = 1; k < static_cast<int>(itemKeys_.size()); ++k) {
          // The NUL test keeps a NUL key from matching separators and items without a hot letter,
          // which are stored as NUL.
          if (itemKeys_[static_cast<std::size_t>(k)] == upper && upper != '\0') {
            selected_ = k;
            return Outcome::Enter;
          }
        }
      } else {
        for (const auto& [letter, m] : titleKeys_) {
          if (letter == upper) {
            menu_ = m;
            openPullDown();
            selected_ = 1;
            break;
          }
        }
      }
      return Outcome::None;
    }
    switch (ctx_.lastScan) {
      case pc::kScanUp:
        if (n > 0) {
          // At most n steps, so a menu of nothing but separators cannot loop forever. From item 1,
          // or from 0, Up wraps to the last item.
          for (int step = 0; step < n; ++step) {
            selected_ = selected_ <= 1 ? n : selected_ - 1;
            if (!IsSeparator(table_, menu_, selected_)) break;
          }
        }
        break;
      case pc::kScanDown:
        if (pulledDown_ == 0) {
          openPullDown();
          selected_ = 1;
        } else if (n > 0) {
          for (int step = 0; step < n; ++step) {
            selected_ = selected_ >= n ? 1 : selected_ + 1;
            if (!IsSeparator(table_, menu_, selected_)) break;
          }
        }
        break;
      case pc::kScanLeft:
        // Left and Right go round the titles on row 1 and never reach the bottom bar.
        if (bars_.topCount > 0) menu_ = menu_ <= 1 ? bars_.topCount : menu_ - 1;
        break;
      case pc::kScanRight:
        if (bars_.topCount > 0) menu_ = menu_ >= bars_.topCount ? 1 : menu_ + 1;
        break;
      default:
        break;
    }
    return Outcome::None;
  }

  // Common way out for a choice and a cancel. The saved page still shows the hot letters, so the
  // bar is drawn again without them. Clearing lastKey and waiting for the release keep the caller
  // from acting on the input that ended the menu.
  void leave() {
    ctx_.pc.console.setColor(ctx_.colors.textColor, ctx_.colors.backgroundColor);
    MouseCursor(ctx_, 0);
    RestoreScreen(ctx_);
    DrawMenuBar(ctx_, 0);
    ctx_.lastKey.clear();
    WaitMouseRelease(ctx_);
    MouseCursor(ctx_, 1);
  }

  Context& ctx_;
  const MenuTable& table_;
  int& menu_;
  int& pulledDown_;
  BarColumns bars_;
  std::vector<std::pair<char, int>> titleKeys_;  // hot letter, menu
  std::vector<char> itemKeys_;   // [item], NUL for none
  int selected_ = 1;
  // Set back to -1 by openPullDown() as well, to force a full redraw.
  int drawnMenu_ = -1;  // none yet
  int drawnItem_ = -1;
  // True: a press inside the box picks at once. False: the button is being dragged, and its
  // release picks.
  bool clickChooses_ = true;
};

}  // namespace

// Takes label and message in turn from one flat stream, so the definitions must keep in step: a
// comma inside a message, or an item without one, would shift everything after it. A menu also
// needs fewer than kMaxItems items, or its closing empty line is read as the next title and ends
// the table.
void ReadMenus(Context& ctx) {
  MenuTable& table = ctx.menus;
  table = MenuTable{};
  ItemReader reader(MenuDefinitionLines());
  int count = 0;
  for (int m = 1; m <= kMaxMenus; ++m) {
    const std::string title = reader.next();
    if (title.empty()) break;
    StoreLabel(table, m, 0, title);
    table.menuMessage[m][0] = reader.next();
    count = m;
    for (int i = 1; i <= kMaxItems; ++i) {
      const std::string label = reader.next();
      if (label.empty()) break;
      StoreLabel(table, m, i, label);
      // A separator line has no message; reading one here would swallow the label of the next
      // line.
      if (table.menuText[m][i] != "-") table.menuMessage[m][i] = reader.next();
    }
  }
  table.menuCount = count;
}

// Blanks and repaints both bars; a highlight above 0 also brightens the hot letters of the titles.
void DrawMenuBar(Context& ctx, int highlight) {
  const MenuTable& table = ctx.menus;
  const int T = ctx.colors.textColor, B = ctx.colors.backgroundColor;
  const BarColumns bars = ComputeBarColumns(table);
  const std::string blank(80, ' ');
  PrintAt(ctx, 1, 1, T, B, blank);
  PrintAt(ctx, ctx.screenLines - 1, 1, T, B, blank);
  auto title = [&](int m, int row) {
    const int c = bars.barColumn[m];
    PrintAt(ctx, row, c, T, B, table.menuText[m][0]);
    if (highlight > 0) {
      const std::size_t hot = HotPosition(table, m, 0);
      if (hot != std::string::npos) {
        PrintAt(ctx, row, c + static_cast<int>(hot), T + 8, B,
                std::string(1, table.menuText[m][0][hot]));
      }
    }
  };
  for (int m = 1; m <= bars.topCount; ++m) title(m, 1);
  for (int m = kBottomFirst; m <= bars.bottomLast; ++m) title(m, ctx.screenLines - 1);
  ctx.pc.console.setColor(T, B);
}

// The caller sets menu to the title to start with and pulledDown to nonzero to start with its box
// open; both are updated as the user moves.
void MenuBar(Context& ctx, int& menu, int& pulledDown) {
  MenuSession session(ctx, menu, pulledDown);
  session.run();
}

// Shows the hot letters while Alt is held. Alt released without another key starts the menu bar
// closed on menu 1, and Alt with a title letter opens that menu directly.
void AltMenu(Context& ctx) {
  DrawMenuBar(ctx, 1);
  // The keystroke may already have come with the pass that saw Alt.
  while (ctx.lastScan == 0 && ShiftState(ctx, 8) != 0) {
    GetEvent(ctx, -1);
  }
  if (ctx.lastScan == 0) {
    int menu = 1, pulledDown = 0;
    MenuBar(ctx, menu, pulledDown);
    return;
  }
  AltLetter(ctx);
  const char letter = AsciiUpper(ctx.currentEvent.hotKeyField);
  // These letters repeat the "&" letters of the top titles in the definition lines and must be
  // changed together with them.
  const int menu = letter == 'G' ? 1 : letter == 'C' ? 2 : letter == 'S' ? 3 : 0;
  if (menu != 0) {
    // Blanked so that the letter used here is not taken for a command later; other letters stay in
    // the field for the caller.
    ctx.currentEvent.hotKeyField = ' ';
    int chosen = menu, pulledDown = 1;
    MenuBar(ctx, chosen, pulledDown);
  }
  DrawMenuBar(ctx, 0);
}

// Looks up an item by hot letter, ignoring case, from the last menu back to the first. Where menus
// share a letter the later one wins: "c" gives "Color scheme", not "Calculate base" or "Calendar".
// Titles are not searched, and without a match the input comes back unchanged.
std::string FindHotCommand(Context& ctx, std::string_view letter) {
  const MenuTable& table = ctx.menus;
  if (letter.empty()) return std::string(letter);
  const char wanted = AsciiUpper(letter[0]);
  for (int m = table.menuCount; m >= 1; --m) {
    for (int i = 1; i <= kMaxItems; ++i) {
      if (table.menuText[m][i].empty()) break;
      const std::string& hot = table.menuHot[m][i];
      if (!hot.empty() && AsciiUpper(hot[0]) == wanted) return table.menuText[m][i];
    }
  }
  return std::string(letter);
}

}  // namespace quorbit
