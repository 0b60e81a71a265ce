// The VGA picture: glyph pixels in the palette's colours, bright
// backgrounds or blinking, the BIOS cursor's shape, the mouse driver's
// cell, and only what changed drawn again.
#include <vector>

#include <gtest/gtest.h>

#include "pc/video.h"
#include "readable_face.h"
#include "web/screen_painter.h"

namespace quorbit::web {
namespace {

// A painter with its faces and a page of blank cells. The faces are declared first because members
// are built in that order and the painter is made from them.
struct Picture {
  test::ReadableFaces faces;
  ScreenPainter painter{faces.tall, faces.low};
  std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(pc::kPageCells, pc::MakeCell(' ', 0x07));

  // Returns the rectangle that was drawn again. The painter keeps its state between calls, so a
  // second paint shows only what differs from the first.
  PixelRect paint(int rows = 25, bool blinking = false, TextCursor cursor = {}, PointerCell pointer = {}) {
    return painter.paint(cells.data(), rows, blinking, cursor, pointer);
  }
  std::uint32_t pixel(int x, int y) const { return painter.pixels()[y * painter.width() + x]; }
  // The rows of a cell that are all foreground.
  std::vector<int> solidRows(int column, int row, std::uint32_t foreground) const {
    std::vector<int> rows;
    for (int y = 0; y < painter.cellHeight(); ++y) {
      bool solid = true;
      for (int x = 0; x < 8; ++x) solid = solid && pixel(column * 8 + x, row * painter.cellHeight() + y) == foreground;
      if (solid) rows.push_back(y);
    }
    return rows;
  }
};

// The attribute 0x9E is background 9 and foreground 14. With blinking on, bit 7 no longer counts
// as colour, which leaves background 1.
TEST(ScreenPainter, ACellIsItsGlyphInItsColoursWithBitSevenABrightBackground) {
  Picture p;
  p.cells[0] = pc::MakeCell(0xA5, 0x9E);  // 10100101, yellow on bright blue
  p.paint();
  const std::uint32_t fg = VgaPixel(14), bg = VgaPixel(9);
  const std::uint32_t expected[8] = {fg, bg, fg, bg, bg, fg, bg, fg};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(p.pixel(x, y), expected[x]) << x << "," << y;
  // With blinking on the background is the dark one.
  p.paint(25, true);
  // Pixel 1 is a clear bit of 10100101, so it shows the background.
  EXPECT_EQ(p.pixel(1, 0), VgaPixel(1));
  EXPECT_EQ(VgaPixel(6), 0xFF0055AAu) << "brown as the VGA has it, RGBA in memory order";
}

// The first paint covers the whole picture, the second nothing. Two changed cells then give one
// rectangle around both: columns 10 to 12 make x 80 and width 24, rows 3 and 4 make y 48 and
// height 32.
TEST(ScreenPainter, OnlyTheCellsThatChangedAreDrawnAgain) {
  Picture p;
  const PixelRect all = p.paint();
  EXPECT_EQ(all.x, 0);
  EXPECT_EQ(all.width, 640);
  EXPECT_EQ(all.height, 400);
  EXPECT_TRUE(p.paint().empty());
  p.cells[3 * 80 + 10] = pc::MakeCell('x', 0x07);
  p.cells[4 * 80 + 12] = pc::MakeCell('y', 0x07);
  const PixelRect changed = p.paint();
  EXPECT_EQ(changed.x, 80);
  EXPECT_EQ(changed.y, 48);
  EXPECT_EQ(changed.width, 24);
  EXPECT_EQ(changed.height, 32);
}

// Start and end count in eighths of the cell. At 16 pixel rows each line becomes two, so 6 to 7
// covers 12 to 15; at 8 they stay as they are.
TEST(ScreenPainter, TheCursorShapeIsStretchedOverTheTallerCell) {
  struct Case {
    int rows, start, end;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {25, 6, 7, {12, 13, 14, 15}},   // the normal underline
      {25, 1, 7, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},  // insert
      {50, 6, 7, {6, 7}},
      {43, 5, 7, {5, 6, 7}},
      {25, 7, 6, {}},                 // start after end: none
      {25, 0x26, 7, {}},              // the BIOS's off bit
  };
  for (const Case& c : cases) {
    Picture p;
    // Glyph 0 has no set bits, so a solid foreground row can only come from the cursor.
    p.cells[2 * 80 + 5] = pc::MakeCell(0, 0x07);  // a blank glyph
    p.paint(c.rows, false, TextCursor{true, 2, 5, c.start, c.end});
    EXPECT_EQ(p.solidRows(5, 2, VgaPixel(7)), c.lines) << c.rows << " lines, " << c.start << "-" << c.end;
  }
}

// The masks work on the whole cell, attribute in the high byte: AND 0xFFFF keeps it, XOR 0xFF00
// turns 0x17 into 0xE8, whose background is 14.
TEST(ScreenPainter, ThePointerIsItsCellThroughTheDriversMasksAndMovesWithoutTrails) {
  Picture p;
  p.cells[1 * 80 + 1] = pc::MakeCell(0, 0x17);
  p.paint(25, false, {}, PointerCell{true, 1, 1, 0xFFFF, 0xFF00});
  EXPECT_EQ(p.pixel(8, 16), VgaPixel(0xE)) << "blue inverted is yellow";
  p.paint(25, false, {}, PointerCell{true, 2, 1, 0xFFFF, 0xFF00});
  EXPECT_EQ(p.pixel(8, 16), VgaPixel(1)) << "the cell left is drawn as it is";
}

TEST(ScreenPainter, FortyThreeAndFiftyLinesAreDrawnInTheEightRowFace) {
  for (int rows : {43, 50}) {
    Picture p;
    const PixelRect all = p.paint(rows);
    EXPECT_EQ(p.painter.height(), rows * 8);
    EXPECT_EQ(all.height, rows * 8);
  }
  Picture p;
  p.paint(50);
  p.paint(25);
  // Both 50 rows of 8 and 25 rows of 16 are 400 high, so only the cell height shows that the face
  // went back.
  EXPECT_EQ(p.painter.height(), 400);
  EXPECT_EQ(p.painter.cellHeight(), 16);
}

}  // namespace
}  // namespace quorbit::web
