#pragma once
// A list to choose from: the link history and the bookmarks. Up to twelve
// entries show at once; the list scrolls to keep the selection in view.
#include <string>
#include <vector>

#include "helpview/boxes.h"

namespace quorbit::helpview {

struct ListChoice {
  enum Action { Cancel, Choose, Remove };
  Action action = Cancel;
  int index = -1;  // the entry, 0-based
};

inline constexpr int kListRows = 12;

// The box of a list with these entries and title.
Frame ListFrame(const std::vector<std::string>& entries, const std::string& title, bool removable);

// Shows the entries with the selection bar on `selected` until one is
// chosen (Enter, a click on it), removed (Del, when removable) or the list
// is left (Esc, a right click, a click outside). A letter or digit moves the
// bar to the next entry that starts with it, a notch of the wheel one entry.
// The screen beneath is put back.
ListChoice RunList(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::vector<std::string>& entries,
                   int selected, bool removable);

}  // namespace quorbit::helpview
