#pragma once
// Reading the PC's screen back in tests. Rows and columns are 1-based, as
// the program prints; text is the raw code page 437 bytes.
#include <cstdint>
#include <string>

#include "pc/video.h"

namespace quorbit::test {

// Columns from..to (inclusive) of a row of page 0.
std::string RowText(const pc::Video& video, int row, int from = 1, int to = 80);
std::uint8_t CharAt(const pc::Video& video, int row, int column);
std::uint8_t AttrAt(const pc::Video& video, int row, int column);
// The whole page as lines joined by '\n', for failure messages.
std::string ScreenDump(const pc::Video& video);

}  // namespace quorbit::test
