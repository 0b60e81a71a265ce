#pragma once
// The screen DOS shows while a command has it: page 0 as the program left
// it, and text written at the cursor as DOS's console writes it (wrapping
// at the last column, scrolling up at the last row), on a copy of its own:
// the program's video memory is the program's.
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/video.h"
#include "web/screen_painter.h"

namespace quorbit::web {

class DosScreen {
 public:
  explicit DosScreen(const pc::Video& video);

  // Writes text; '\n' starts the next line.
  void write(std::string_view text);

  const std::uint16_t* cells() const { return cells_.data(); }
  int rows() const { return rows_; }
  TextCursor cursor() const { return {true, row_, column_, 6, 7}; }

 private:
  void newLine();

  std::vector<std::uint16_t> cells_;
  int rows_, row_, column_;
  std::uint8_t attribute_;
};

}  // namespace quorbit::web
