// The viewer's own windows: frame, shadow and scroll bar cells, clipped to
// the top 25 rows of the screen.
#include "help/viewer_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_reader.h"

namespace quorbit::viewer {
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;

class ViewerScreenTest : public ::testing::Test {
 protected:
  ViewerScreenTest() {
    video.setLines(50);
    for (int i = 0; i < pc::kPageCells; ++i) video.page(0)[i] = pc::MakeCell('.', 0x1E);
  }
  pc::Video video;
};

TEST_F(ViewerScreenTest, ShadowedWindowCellByCell) {
  const WindowBox box{3, 2, 4, 2};  // frame 3..8 x 2..5
  DrawWindow(video, box, -2, 0x9C, 0x9B);
  EXPECT_EQ(RowText(video, 1, 1, 12), "............");
  EXPECT_EQ(RowText(video, 2, 1, 12), "..\xC9\xCD\xCD\xCD\xCD\xBB....");
  EXPECT_EQ(RowText(video, 3, 1, 12), "..\xBA    \xBA....");
  EXPECT_EQ(RowText(video, 5, 1, 12), "..\xC8\xCD\xCD\xCD\xCD\xBC....");
  EXPECT_EQ(RowText(video, 6, 1, 12), "............");
  EXPECT_EQ(AttrAt(video, 2, 3), 0x9C);
  EXPECT_EQ(AttrAt(video, 3, 4), 0x9B);
  // The shadow keeps the characters: two columns from the second row down,
  // and the row below from the third column to two beyond the right edge.
  for (int row = 1; row <= 7; ++row)
    for (int column = 1; column <= 12; ++column) {
      const bool right = (column == 9 || column == 10) && row >= 3 && row <= 5;
      const bool below = row == 6 && column >= 5 && column <= 10;
      if (right || below) {
        EXPECT_EQ(AttrAt(video, row, column), kShadowAttribute) << row << "," << column;
        EXPECT_EQ(CharAt(video, row, column), '.') << row << "," << column;
      } else if (row == 1 || row > 5 || column < 3 || column > 8) {
        EXPECT_EQ(AttrAt(video, row, column), 0x1E) << row << "," << column;
      }
    }
}

TEST_F(ViewerScreenTest, NothingBelowRow25OrBesideColumn80) {
  DrawWindow(video, WindowBox{76, 22, 3, 2}, -1, 0x07, 0x07);  // frame 76..80 x 22..25
  EXPECT_EQ(RowText(video, 25, 76, 80), "\xC0\xC4\xC4\xC4\xD9");
  EXPECT_EQ(AttrAt(video, 26, 78), 0x1E);
  EXPECT_EQ(RowText(video, 26, 1, 80), std::string(80, '.'));
  DrawWindow(video, WindowBox{70, 24, 2, 3}, 1, 0x07, 0x07);  // runs off the bottom
  EXPECT_EQ(RowText(video, 24, 70, 73), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(RowText(video, 26, 1, 80), std::string(80, '.'));
}

TEST_F(ViewerScreenTest, ScrollBarArrowsInTheSwappedFrameAttribute) {
  EXPECT_EQ(ScrollBarAttribute(0x9C), 0x49);
  EXPECT_EQ(ScrollBarAttribute(0x14), 0x41);
  const WindowBox box{10, 3, 5, 6};
  DrawWindow(video, box, 1, 0x9C, 0x9B);
  DrawScrollBar(video, box, 0x9C);
  EXPECT_EQ(CharAt(video, 4, 16), kUpArrow);
  EXPECT_EQ(AttrAt(video, 4, 16), 0x49);
  EXPECT_EQ(CharAt(video, 9, 16), kDownArrow);
  EXPECT_EQ(AttrAt(video, 9, 16), 0x49);
  for (int row = 5; row <= 8; ++row) {
    EXPECT_EQ(CharAt(video, row, 16), kTrack);
    EXPECT_EQ(AttrAt(video, row, 16), 0x9C);
  }
}

}  // namespace
}  // namespace quorbit::viewer
