#pragma once
// Draws the PC's text screen as a VGA does, into pixels for the page's
// canvas: 80 columns of 8-pixel glyphs, 16 rows high for 25 lines and 8
// for 43 and 50, in the 16 colours of its palette, with the hardware cursor
// and the mouse driver's text cursor. Only cells that changed since the
// last picture are drawn again.
#include <cstdint>
#include <vector>

#include "pc/video.h"
#include "web/face.h"
#include "web/page.h"

namespace quorbit::web {

// 0xAABBGGRR of PC colour k (0-15) in the VGA palette.
std::uint32_t VgaPixel(int pcColor);

struct TextCursor {
  bool visible = false;
  int row = 0, column = 0;  // 0-based
  int start = 6, end = 7;   // scan lines, counted in the 8 lines of a CGA cell
};

// The mouse driver's text cursor: the cell under it AND screenMask, XOR
// cursorMask.
struct PointerCell {
  bool shown = false;
  int column = 0, row = 0;
  std::uint16_t screenMask = 0xFFFF, cursorMask = 0xFF00;
};

class ScreenPainter {
 public:
  ScreenPainter(const Face& tall, const Face& low);

  // Brings the picture up to the screen of cells (80 a row, rows of them);
  // blinking is the adapter's blink switch (off: attribute bit 7 is a
  // bright background). Returns the pixels that changed.
  PixelRect paint(const std::uint16_t* cells, int rows, bool blinking, const TextCursor& cursor,
                  const PointerCell& pointer);
  // The next picture is drawn whole.
  void invalidate();

  const std::uint32_t* pixels() const { return pixels_.data(); }
  int width() const { return pc::kColumns * 8; }
  int height() const { return rows_ * face_->height; }
  int cellHeight() const { return face_->height; }
  int rows() const { return rows_; }

 private:
  void drawCell(int column, int row, std::uint16_t cell, bool blinking, std::uint32_t cursorLines);
  std::uint32_t cursorLines(const TextCursor& cursor) const;

  const Face& tall_;
  const Face& low_;
  const Face* face_;
  int rows_ = 0;
  std::vector<std::uint32_t> pixels_;
  // What each cell shows: its word, the blink switch and the cursor's lines
  // in it; kNothing before it was first drawn.
  static constexpr std::uint64_t kNothing = ~std::uint64_t{0};
  std::vector<std::uint64_t> shown_;
};

}  // namespace quorbit::web
