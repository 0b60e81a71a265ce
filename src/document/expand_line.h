#pragma once
// Lines of a help document: the packed form expanded, and a line as a
// window row shows it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit {

// A document's expanded lines hold at most 110 bytes. A longer one (from a
// damaged document) is kept up to this many bytes and cut there, never in
// the middle of an attribute pair.
inline constexpr int kMaxExpandedLine = 110;
inline constexpr int kExpandedLineLimit = 255;

// The expanded line of stored packed bytes, attribute pairs included. A
// code cut short by the end of the line and a run length of 0 give nothing.
std::string ExpandLine(std::string_view stored);

// The characters an expanded line shows: attribute pairs take no room.
int VisibleWidth(std::string_view expanded);

// The width cells (character low byte, attribute high byte) of a window row
// that shows an expanded line: each line starts in textAttribute, a pair
// switches the attribute from its position on, the text is cut or filled
// up with spaces to width, the filler in the attribute of the last pair.
std::vector<std::uint16_t> LineCells(std::string_view expanded, int width, int textAttribute);

}  // namespace quorbit
