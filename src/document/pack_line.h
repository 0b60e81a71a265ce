#pragma once
// Storing a line of a help document: the packed form where it is shorter.
#include <string>
#include <string_view>

namespace quorbit {

// The shortest packed form of an expanded line (attribute pairs included):
// runs of spaces and of other bytes, a space joined to the byte after it,
// bytes from 0x80 up escaped. Where two forms are as short, runs come
// first, then a joined space, then the byte alone.
std::string PackLine(std::string_view expanded);

// How a line is stored: packed when that is shorter, else as it is.
struct StoredLine {
  std::string bytes;
  bool packed = false;
};
StoredLine StoreLine(std::string_view expanded);

}  // namespace quorbit
