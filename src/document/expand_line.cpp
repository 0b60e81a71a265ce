/*
 * Expands packed lines and turns expanded ones into screen cells. ExpandLine leaves attribute
 * pairs, a 0 byte and the attribute after it, in its output. VisibleWidth and LineCells step over
 * those pairs in the same way, so they agree on what takes a column.
 */
#include "document/expand_line.h"

#include <algorithm>

#include "pc/video.h"

namespace quorbit {

std::string ExpandLine(std::string_view stored) {
  std::string out;
  const std::size_t limit = kExpandedLineLimit;
  auto add = [&](char c, std::size_t count = 1) {
    if (out.size() < limit) out.append(std::min(count, limit - out.size()), c);
  };
  for (std::size_t i = 0; i < stored.size() && out.size() < limit; ++i) {
    const auto b = static_cast<std::uint8_t>(stored[i]);
    if (b < 0x80) {
      add(static_cast<char>(b));
    } else if (b <= 0xFB) {
      // One byte holds a space and the character after it: 0xC1 gives a space and 'A'.
      add(' ');
      add(static_cast<char>(b - 0x80));
    } else if (b == 0xFC) {
      // Takes the next byte as it is, the way to store one of 0x80 or above.
      if (i + 1 < stored.size()) add(stored[++i]);
      else ++i;
    } else if (b == 0xFD || b == 0xFE) {
      // Count, then character: FD 05 2D gives five hyphens.
      if (i + 2 < stored.size()) add(stored[i + 2], static_cast<std::uint8_t>(stored[i + 1]));
      i += 2;
    } else {
      if (i + 1 < stored.size()) add(' ', static_cast<std::uint8_t>(stored[i + 1]));
      ++i;
    }
  }
  // The cut leaves no switch without its attribute.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Walked from the front because an attribute may itself be 0: a final 0 is removed only where
    // a switch would start.
    if (out[i] != '\0') continue;
    if (i + 1 == out.size()) out.pop_back();
    ++i;
  }
  return out;
}

int VisibleWidth(std::string_view expanded) {
  int width = 0;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    if (expanded[i] == '\0') ++i;
    else ++width;
  }
  return width;
}

std::vector<std::uint16_t> LineCells(std::string_view expanded, int width, int textAttribute) {
  std::vector<std::uint16_t> cells;
  if (width <= 0) return cells;
  cells.reserve(static_cast<std::size_t>(width));
  auto attribute = static_cast<std::uint8_t>(textAttribute);
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    if (expanded[i] == '\0') {
      if (i + 1 < expanded.size()) attribute = static_cast<std::uint8_t>(expanded[i + 1]);
      ++i;
      continue;
    }
    if (static_cast<int>(cells.size()) < width)
      cells.push_back(pc::MakeCell(static_cast<std::uint8_t>(expanded[i]), attribute));
  }
  while (static_cast<int>(cells.size()) < width) cells.push_back(pc::MakeCell(' ', attribute));
  return cells;
}

}  // namespace quorbit
