/*
 * Turns text cells into canvas pixels and redraws only what changed. paint gives each cell a key
 * made of its word after the pointer's masks, the blink switch and the cursor's lines in it; a
 * cell whose key equals the one in shown_ is skipped, the others go through drawCell. The caller
 * gets the rectangle around the cells drawn. A new row count picks the face, sizes the buffers and
 * makes the cells count as not drawn.
 */
#include "web/screen_painter.h"

#include <algorithm>

#include "pc/vga_palette.h"

namespace quorbit::web {

namespace {

// The BIOS's bit that turns the cursor off in its start line.
constexpr int kCursorOff = 0x20;

}  // namespace

// The palette gives 0xRRGGBB and the canvas wants red in the low byte, so red and blue change
// places: 0xAA5500 becomes 0xFF0055AA, opaque.
std::uint32_t VgaPixel(int pcColor) {
  const std::uint32_t rgb = pc::VgaRgb(pcColor);
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

ScreenPainter::ScreenPainter(const Face& tall, const Face& low) : tall_(tall), low_(low), face_(&tall) {}

void ScreenPainter::invalidate() { std::fill(shown_.begin(), shown_.end(), kNothing); }

std::uint32_t ScreenPainter::cursorLines(const TextCursor& cursor) const {
  if (!cursor.visible || (cursor.start & kCursorOff) || cursor.start > cursor.end) return 0;
  // The program gives the shape in the CGA's 8 lines; the VGA's BIOS
  // stretches it over a taller cell.
  const int scale = face_->height / 8;
  const int from = std::min(cursor.start * scale, face_->height - 1);
  const int to = std::min(cursor.end * scale + scale - 1, face_->height - 1);
  std::uint32_t lines = 0;
  for (int y = from; y <= to; ++y) lines |= 1u << y;
  return lines;
}

void ScreenPainter::drawCell(int column, int row, std::uint16_t cell, bool blinking, std::uint32_t lines) {
  const std::uint8_t attribute = pc::CellAttr(cell);
  const std::uint32_t foreground = VgaPixel(attribute & 15);
  // With blinking on, bit 7 blinks the text instead of brightening the
  // background; the text is shown steady.
  const std::uint32_t background = VgaPixel(blinking ? (attribute >> 4) & 7 : attribute >> 4);
  const int height = face_->height;
  std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(row * height) * width() + column * 8;
  for (int y = 0; y < height; ++y, out += width()) {
    const std::uint8_t bits = (lines >> y & 1) ? 0xFF : face_->row(pc::CellChar(cell), y);
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
  }
}

PixelRect ScreenPainter::paint(const std::uint16_t* cells, int rows, bool blinking, const TextCursor& cursor,
                               const PointerCell& pointer) {
  rows = std::clamp(rows, 1, pc::kMaxRows);
  if (rows != rows_) {
    rows_ = rows;
    face_ = rows > 25 ? &low_ : &tall_;
    pixels_.assign(static_cast<std::size_t>(width() * height()), 0);
    shown_.assign(static_cast<std::size_t>(pc::kColumns * rows), kNothing);
  }
  const std::uint32_t lines = cursorLines(cursor);
  int left = pc::kColumns, right = -1, top = rows_, bottom = -1;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < pc::kColumns; ++c) {
      std::uint16_t cell = cells[r * pc::kColumns + c];
      if (pointer.shown && pointer.column == c && pointer.row == r)
        cell = static_cast<std::uint16_t>((cell & pointer.screenMask) ^ pointer.cursorMask);
      const std::uint32_t cellLines = cursor.row == r && cursor.column == c ? lines : 0;
      // Bits 17 to 31 stay 0, so no key equals kNothing. A visible cursor that moves changes the
      // keys of the cell it leaves and the one it enters, so both are drawn again.
      const std::uint64_t key = cell | std::uint64_t{blinking} << 16 | std::uint64_t{cellLines} << 32;
      std::uint64_t& shown = shown_[static_cast<std::size_t>(r * pc::kColumns + c)];
      if (shown == key) continue;
      shown = key;
      drawCell(c, r, cell, blinking, cellLines);
      left = std::min(left, c);
      right = std::max(right, c);
      top = std::min(top, r);
      bottom = std::max(bottom, r);
    }
  }
  if (right < 0) return {};
  // Unchanged cells can lie inside: changes at columns 0 and 79 of one row give all 640 pixels of
  // its width.
  return {left * 8, top * face_->height, (right - left + 1) * 8, (bottom - top + 1) * face_->height};
}

}  // namespace quorbit::web
