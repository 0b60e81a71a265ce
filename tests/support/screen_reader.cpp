/*
 * Turns cells of page 0 into strings and bytes for assertions, shifting the caller's 1-based
 * positions to the video's 0-based ones.
 */
#include "support/screen_reader.h"

namespace quorbit::test {

std::string RowText(const pc::Video& video, int row, int from, int to) {
  std::string text;
  // Trailing blanks are kept, so the result has to - from + 1 characters; an expected string needs
  // its padding.
  for (int c = from; c <= to; ++c)
    text += static_cast<char>(pc::CellChar(video.cell(0, c - 1, row - 1)));
  return text;
}

std::uint8_t CharAt(const pc::Video& video, int row, int column) {
  return pc::CellChar(video.cell(0, column - 1, row - 1));
}

std::uint8_t AttrAt(const pc::Video& video, int row, int column) {
  return pc::CellAttr(video.cell(0, column - 1, row - 1));
}

std::string ScreenDump(const pc::Video& video) {
  std::string dump;
  for (int r = 1; r <= video.lines(); ++r) {
    std::string line = RowText(video, r);
    for (char& ch : line)
      if (static_cast<unsigned char>(ch) < 32) ch = '.';
    dump += line + "\n";
  }
  return dump;
}

}  // namespace quorbit::test
