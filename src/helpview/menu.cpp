/*
 * Shows labels in a box with dividing lines and returns the index of the one chosen, or -1. The
 * row arithmetic is kept in SeparatorsBefore and MenuRow, which drawing and mouse hits both use,
 * so the two agree on where a label stands. RunMenu saves the screen, draws all labels once, and
 * then repaints just the two rows affected when the bar moves. The bar's position lives in the
 * caller's selected variable, so a later call can start from where this one ended.
 */
#include "helpview/menu.h"

#include <algorithm>

#include "pc/ascii.h"
#include "pc/scan_codes.h"

namespace quorbit::helpview {

namespace {

// Lines that stand above a label: none for index 3, one for 4, two for 8 and beyond.
int SeparatorsBefore(int index) { return (index >= 4 ? 1 : 0) + (index >= 8 ? 1 : 0); }

void DrawLabel(pc::Video& video, const Frame& frame, int index, const MenuLabel& label, const BoxLook& look,
               bool selected) {
  const int row = MenuRow(frame, index);
  const std::uint8_t attribute = selected ? look.selection : look.labels;
  DrawRow(video, frame, row, label.text, attribute);
  const std::size_t hot = HotLetterIndex(label);
  // The letter stands at left + 2 + hot, behind the frame and one space. The width test keeps it
  // off the right edge: at an inner width of 20 the last index allowed is 18, at right - 1. The
  // selection bar shows no key letter of its own.
  if (!selected && hot != std::string::npos && static_cast<int>(hot) + 1 < frame.innerWidth())
    PutCell(video, frame.left + 2 + static_cast<int>(hot), row, static_cast<std::uint8_t>(label.text[hot]), look.hot);
}

}  // namespace

Frame MenuFrame(int labels, int width) {
  // Asks about the last label, so a line is counted only if a label follows it: 4 labels need 4
  // rows, 5 need 6, and 9 need 11.
  const int separators = SeparatorsBefore(labels - 1);
  return CentredFrame(width, labels + separators);
}

// With the frame's top at 7, label 8 lies on row 7 + 1 + 8 + 2 = 18.
int MenuRow(const Frame& frame, int index) { return frame.top + 1 + index + SeparatorsBefore(index); }

std::size_t HotLetterIndex(const MenuLabel& label) {
  if (label.key == 0) return std::string::npos;
  // The exact case is preferred over an earlier letter in the other case: key 'E' in "see Exit"
  // gives 4, not 1. Key 'X' in "Exit" is found by the second pass, at 1.
  const std::size_t exact = label.text.find(label.key);
  if (exact != std::string::npos) return exact;
  for (std::size_t i = 0; i < label.text.size(); ++i)
    if (pc::AsciiUpper(label.text[i]) == pc::AsciiUpper(label.key)) return i;
  return std::string::npos;
}

// selected is both input and output: it is clamped at the start and follows the bar, even when the
// menu is then left with -1. An empty menu leaves it untouched.
int RunMenu(pc::Pc& pc, const std::vector<MenuLabel>& labels, int width, const BoxLook& look, int& selected,
            const std::vector<MenuShortcut>& shortcuts) {
  const int count = static_cast<int>(labels.size());
  if (count == 0) return -1;
  selected = std::clamp(selected, 0, count - 1);
  const Frame frame = MenuFrame(count, width);
  SavedArea beneath(pc, frame);
  {
    MouseHidden hidden(pc.mouse);
    pc.video.setCursorVisible(false);
    DrawBox(pc.video, frame, look.labels);
    // Draws into the gap row above labels 4 and 8, if those exist. A label 12 gets no line, in
    // keeping with SeparatorsBefore.
    for (int i = 4; i < count; i += 4)
      if (i == 4 || i == 8) DrawSeparator(pc.video, frame, MenuRow(frame, i) - 1, look.labels);
    for (int i = 0; i < count; ++i) DrawLabel(pc.video, frame, i, labels[static_cast<std::size_t>(i)], look, i == selected);
  }
  // The old row has to be repainted before selected changes, or its index would be lost. The early
  // return spares a redraw while a held button rests on one label.
  auto select = [&](int index) {
    if (index == selected) return;
    MouseHidden hidden(pc.mouse);
    DrawLabel(pc.video, frame, selected, labels[static_cast<std::size_t>(selected)], look, false);
    selected = index;
    DrawLabel(pc.video, frame, selected, labels[static_cast<std::size_t>(selected)], look, true);
  };
  // A separator row matches no label and gives -1; as it is inside the frame, a click there leaves
  // the menu open.
  auto labelAt = [&](int column, int row) {
    if (column <= frame.left || column >= frame.right) return -1;
    for (int i = 0; i < count; ++i)
      if (MenuRow(frame, i) == row) return i;
    return -1;
  };
  auto inside = [&](int column, int row) {
    return column >= frame.left && column <= frame.right && row >= frame.top && row <= frame.bottom;
  };

  BoxInput input(pc);
  for (;;) {
    const BoxEvent event = input.next();
    switch (event.kind) {
      case BoxEvent::RightClick:
        return -1;
      case BoxEvent::LeftDown:
        if (int i = labelAt(event.column, event.row); i >= 0) select(i);
        break;
      case BoxEvent::LeftUp:
        if (int i = labelAt(event.column, event.row); i >= 0) {
          // Moves the bar first, so that selected agrees with the index returned.
          select(i);
          return i;
        }
        if (!inside(event.column, event.row)) return -1;
        break;
      case BoxEvent::Key:
        if (event.key == pc::kEsc) return -1;
        if (event.key == pc::kEnter) return selected;
        // Looked up before the arrows and the label keys, so a shortcut wins over both. Its entry
        // is returned as given and the bar stays where it was.
        for (const MenuShortcut& shortcut : shortcuts)
          if (event.key == shortcut.key) return shortcut.entry;
        // Up and Down wrap round here: Up on label 0 goes to the last one.
        if (event.key == -pc::kScanUp) select(selected == 0 ? count - 1 : selected - 1);
        else if (event.key == -pc::kScanDown) select(selected == count - 1 ? 0 : selected + 1);
        else if (event.key == -pc::kScanHome || event.key == -pc::kScanPageUp) select(0);
        else if (event.key == -pc::kScanEnd || event.key == -pc::kScanPageDown) select(count - 1);
        else if (event.key > 0) {
          for (int i = 0; i < count; ++i) {
            const char key = labels[static_cast<std::size_t>(i)].key;
            // A key of 0 marks a label without a key letter, which must not match.
            if (key != 0 && pc::AsciiUpper(key) == static_cast<char>(event.key)) {
              select(i);
              return i;
            }
          }
        }
        break;
      case BoxEvent::Wheel:
      case BoxEvent::None:
        break;
    }
  }
}

}  // namespace quorbit::helpview
