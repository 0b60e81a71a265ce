#pragma once
// Faces for tests whose every row of glyph c is the byte c: a picture drawn
// in them reads back as the characters it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "web/face.h"
#include "web/screen_painter.h"

namespace quorbit::test {

struct ReadableFaces {
  ReadableFaces() : rows16(256 * 16), rows8(256 * 8) {
    for (int c = 0; c < 256; ++c) {
      std::fill_n(rows16.begin() + c * 16, 16, static_cast<std::uint8_t>(c));
      std::fill_n(rows8.begin() + c * 8, 8, static_cast<std::uint8_t>(c));
    }
    tall = {16, rows16.data()};
    low = {8, rows8.data()};
  }
  std::vector<std::uint8_t> rows16, rows8;
  web::Face tall, low;
};

// The characters of a row of the picture drawn in these faces, read from
// the first pixel row of each cell: a pixel not in the background colour
// is a set bit.
inline std::string PictureRow(const web::ScreenPainter& painter, int row, int background) {
  std::string text;
  const std::uint32_t bg = web::VgaPixel(background);
  const std::uint32_t* line = painter.pixels() + static_cast<std::size_t>(row * painter.cellHeight()) * painter.width();
  for (int column = 0; column < 80; ++column) {
    int byte = 0;
    for (int x = 0; x < 8; ++x) byte = byte << 1 | (line[column * 8 + x] != bg ? 1 : 0);
    text += static_cast<char>(byte);
  }
  return text;
}

}  // namespace quorbit::test
