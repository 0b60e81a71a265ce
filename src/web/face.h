#pragma once
// A text-mode character set as the VGA holds it: 256 glyphs, 8 pixels wide
// and `height` rows high, one byte a row with bit 7 the leftmost pixel.
#include <cstdint>

namespace quorbit::web {

struct Face {
  int height = 16;
  const std::uint8_t* rows = nullptr;  // 256 * height bytes, glyph after glyph

  std::uint8_t row(std::uint8_t character, int y) const { return rows[character * height + y]; }
};

// The faces the page is drawn in, made by the build from the console fonts:
// 8 x 16 for 25 lines, 8 x 8 for 43 and 50 lines.
extern const Face kVgaFace16;
extern const Face kVgaFace8;

}  // namespace quorbit::web
