/*
 * Runs a scrolling list in a box and reports what the user did with an entry; the entries
 * themselves are never changed here. RunList sizes the box with ListFrame, saves the screen
 * beneath, draws, and then loops over BoxInput events until one of them returns. Two numbers carry
 * the state: the selected entry and the first visible one. The select lambda moves both together
 * and redraws, keeping the selection within the visible rows.
 */
#include "helpview/list_box.h"

#include <algorithm>

#include "pc/ascii.h"
#include "pc/scan_codes.h"

namespace quorbit::helpview {

namespace {

constexpr std::uint8_t kMoreAbove = 24, kMoreBelow = 25;  // the arrows on the frame
// Limit for the inner width; with its two frame columns the box takes at most 72 of the 80
// columns.
constexpr int kWidest = 70;

const char* Hint(bool removable) { return removable ? "Enter choose  Del remove  Esc back" : "Enter choose  Esc back"; }

}  // namespace

Frame ListFrame(const std::vector<std::string>& entries, const std::string& title, bool removable) {
  // Title and hint get four columns to spare, entries two. The hint for a removable list has 34
  // characters, so that box is at least 38 wide inside; an entry of 80 characters asks for 82 and
  // is held to 70.
  int width = static_cast<int>(std::max(title.size(), std::string(Hint(removable)).size())) + 4;
  for (const std::string& entry : entries) width = std::max(width, static_cast<int>(entry.size()) + 2);
  width = std::min(width, kWidest);
  const int rows = std::clamp(static_cast<int>(entries.size()), 1, kListRows);
  return CentredFrame(width, rows);
}

ListChoice RunList(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::vector<std::string>& entries,
                   int selected, bool removable) {
  const int count = static_cast<int>(entries.size());
  // Must come before the clamp below, whose upper bound would be -1, and before the letter search,
  // which divides by count.
  if (count == 0) return {};
  const Frame frame = ListFrame(entries, title, removable);
  const int rows = frame.bottom - frame.top - 1;
  selected = std::clamp(selected, 0, count - 1);
  // Starts with the bar as low in the view as it can be: entry 20 of 30 in 12 rows gives first =
  // 9, showing 9 to 20. Entry 5 gives -6, raised to 0.
  int first = std::clamp(selected - rows + 1, 0, std::max(count - rows, 0));
  // Taken before anything is drawn; its destructor puts the screen back on each return below.
  SavedArea beneath(pc, frame);

  auto draw = [&] {
    MouseHidden hidden(pc.mouse);
    for (int k = 0; k < rows; ++k) {
      const int i = first + k;
      const std::string text = i < count ? entries[static_cast<std::size_t>(i)] : std::string();
      DrawRow(pc.video, frame, frame.top + 1 + k, text, i == selected ? look.selection : look.labels);
    }
    // Marks on the right frame when entries lie above or below the view.
    PutCell(pc.video, frame.right, frame.top + 1, first > 0 ? kMoreAbove : 179, look.labels);
    // Both marks are rewritten at each draw, so an arrow turns back into the plain edge (179) at
    // the end of the list. In a box of one row they share a cell, but then there is one entry and
    // no arrow is due.
    PutCell(pc.video, frame.right, frame.bottom - 1, first + rows < count ? kMoreBelow : 179, look.labels);
  };
  // Accepts an index out of range, so callers can add or subtract freely. The view scrolls no
  // further than needed: with 12 rows from 0, index 12 makes first 1.
  auto select = [&](int index) {
    selected = std::clamp(index, 0, count - 1);
    if (selected < first) first = selected;
    if (selected >= first + rows) first = selected - rows + 1;
    draw();
  };
  // The entry under a screen cell, or -1 on the frame, outside it, or on a row without an entry.
  auto entryAt = [&](int column, int row) {
    if (column <= frame.left || column >= frame.right || row <= frame.top || row >= frame.bottom) return -1;
    const int i = first + row - frame.top - 1;
    return i < count ? i : -1;
  };
  // Counts the frame itself as inside, so letting go on the border neither chooses nor closes.
  auto inside = [&](int column, int row) {
    return column >= frame.left && column <= frame.right && row >= frame.top && row <= frame.bottom;
  };

  {
    MouseHidden hidden(pc.mouse);
    pc.video.setCursorVisible(false);
    DrawBox(pc.video, frame, look.labels, title, Hint(removable));
  }
  draw();
  BoxInput input(pc);
  for (;;) {
    const BoxEvent event = input.next();
    switch (event.kind) {
      case BoxEvent::RightClick:
        return {};
      case BoxEvent::LeftDown:
        // A held button keeps reporting LeftDown; the bar follows it, and an unchanged entry is
        // not redrawn.
        if (int i = entryAt(event.column, event.row); i >= 0 && i != selected) select(i);
        break;
      case BoxEvent::LeftUp:
        // The place of release decides, so a press can be dragged to another entry or out of the
        // box to cancel.
        if (int i = entryAt(event.column, event.row); i >= 0) return {ListChoice::Choose, i};
        if (!inside(event.column, event.row)) return {};
        break;
      case BoxEvent::Key:
        if (event.key == pc::kEsc) return {};
        if (event.key == pc::kEnter) return {ListChoice::Choose, selected};
        // Extended keys arrive as negated scan codes. The caller has to do the removal; this
        // returns the index alone.
        if (event.key == -pc::kScanDelete && removable) return {ListChoice::Remove, selected};
        if (event.key == -pc::kScanUp) select(selected - 1);
        else if (event.key == -pc::kScanDown) select(selected + 1);
        else if (event.key == -pc::kScanPageUp) select(selected - rows);
        else if (event.key == -pc::kScanPageDown) select(selected + rows);
        else if (event.key == -pc::kScanHome) select(0);
        else if (event.key == -pc::kScanEnd) select(count - 1);
        else if ((event.key >= '0' && event.key <= '9') || (event.key >= 'A' && event.key <= 'Z')) {
          // Starts behind the selection and wraps round to it last: with 5 entries and the bar on
          // 3 the order is 4, 0, 1, 2, 3. Repeating a letter thus steps through its entries.
          for (int k = 1; k <= count; ++k) {
            const int i = (selected + k) % count;
            const std::string_view text = pc::Trim(entries[static_cast<std::size_t>(i)], " ");
            if (!text.empty() && pc::AsciiUpper(text[0]) == static_cast<char>(event.key)) {
              select(i);
              break;
            }
          }
        }
        break;
      case BoxEvent::Wheel:
        // One entry a notch, as the arrow keys move the bar.
        select(selected + event.steps);
        break;
      case BoxEvent::None:
        break;
    }
  }
}

}  // namespace quorbit::helpview
