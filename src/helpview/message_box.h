#pragma once
// A message in a box until the user has read it.
#include <optional>
#include <string>
#include <vector>

#include "helpview/boxes.h"

namespace quorbit::helpview {

inline constexpr int kMessageWidth = 60;

// Shows paragraphs, broken into lines of at most 60 characters, in a box
// titled title, until a key or a click. The screen beneath is put back.
void ShowMessage(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::vector<std::string>& paragraphs);

// The same box with hint on its bottom edge, shown while something runs:
// it waits for nothing, and the screen beneath is put back when it goes.
class MessageBox {
 public:
  MessageBox(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::vector<std::string>& paragraphs,
             const std::string& hint);

 private:
  std::optional<SavedArea> beneath_;
};

}  // namespace quorbit::helpview
