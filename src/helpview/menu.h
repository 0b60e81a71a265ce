#pragma once
// The stand-alone viewer's menu: the labels of the document's menu block in
// a box, chosen with the arrows and Enter, a label's key, or the mouse.
#include <string>
#include <vector>

#include "document/document_format.h"
#include "helpview/boxes.h"

namespace quorbit::helpview {

// The box for `labels` labels of width columns inside, in the middle of the
// screen, with a separator line after the fourth and the eighth label.
Frame MenuFrame(int labels, int width);
// The screen row of label index (0-based) in that box.
int MenuRow(const Frame& frame, int index);
// Where a label's key letter stands in its text: its first occurrence, else
// the first in the other case; npos when the text has none.
std::size_t HotLetterIndex(const MenuLabel& label);

// Shows the menu until a label is chosen (its 0-based index: Enter on the
// selection bar, the label's key in either case, or a click on it) or the
// menu is left (-1: Esc, a right click, a click outside the box). selected
// is where the bar starts, and where it was when the menu closed. The
// screen beneath is put back. shortcuts are keys (as the help viewer counts
// them) that choose an entry by its index though no label has them.
struct MenuShortcut {
  int key;
  int entry;
};
int RunMenu(pc::Pc& pc, const std::vector<MenuLabel>& labels, int width, const BoxLook& look, int& selected,
            const std::vector<MenuShortcut>& shortcuts = {});

}  // namespace quorbit::helpview
