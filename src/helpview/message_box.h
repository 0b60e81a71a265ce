#pragma once
// A message in a box until the user has read it.
#include <string>
#include <vector>

#include "helpview/boxes.h"

namespace quorbit::helpview {

inline constexpr int kMessageWidth = 60;

// Shows paragraphs, broken into lines of at most 60 characters, in a box
// titled title, until a key or a click. The screen beneath is put back.
void ShowMessage(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::vector<std::string>& paragraphs);

}  // namespace quorbit::helpview
