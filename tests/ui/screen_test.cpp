/*
 * Checks the drawing routines cell by cell in the video memory of a simulated machine. Many tests
 * lay FillPattern over the page, call one routine and compare with the earlier cells, so that
 * stray writes show as well as missing ones. Boxes, frames, shadows and saved regions take columns
 * and rows counted from 0, while PrintHot and the reading helpers RowText, AttrAt and CharAt count
 * from 1, so expected positions are often one higher than the arguments. The last two suites test
 * plain functions and need no machine.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/harness.h"
#include "support/screen_reader.h"

namespace quorbit::test {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    m.useDefaults();
  }
  // Every cell of the 25 x 80 screen gets its own character and attribute,
  // so a misplaced or missing write shows.
  void FillPattern() {
    // Characters run through a to z and attributes through 0x10 to 0x6F: row 1, column 2 gets 'd'
    // in 0x15. Tests that look for an attribute outside that range, such as 0x70, can therefore
    // tell a written cell from an untouched one.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        m.pc.video.setCell(0, c, r,
                           pc::MakeCell(static_cast<std::uint8_t>('a' + (r + c) % 26),
                                        static_cast<std::uint8_t>(0x10 + (r * 3 + c) % 0x60)));
  }
  std::vector<std::uint16_t> Page() const {
    return {m.pc.video.page(0), m.pc.video.page(0) + pc::kPageCells};
  }
  pc::Video& video() { return m.pc.video; }
  Machine m;
};

TEST_F(ScreenTest, VideoSegmentFollowsTheBiosMode) {
  EXPECT_EQ(VideoSegment(m.ctx), 0xB800);
  Machine mono({.color = false});
  EXPECT_EQ(VideoSegment(mono.ctx), 0xB000);
}

TEST_F(ScreenTest, DrawBoxStylesPaintTheirFrameBytes) {
  struct Case {
    int style;
    const char* bytes;
  };
  // The eight bytes are top left, top, top right, left side, right side, bottom left, bottom and
  // bottom right. Style 5 is a frame of blanks, and the number -1, which names no style, gives the
  // same blanks.
  const Case cases[] = {
      {0, "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9"}, {1, "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC"},
      {2, "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"}, {3, "\xD5\xCD\xB8\xB3\xB3\xD4\xCD\xBE"},
      {4, "\xD6\xC4\xB7\xBA\xBA\xD3\xC4\xBD"}, {5, "        "},
      {-1, "        "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    FillPattern();
    DrawBox(m.ctx, 10, 5, 3, 1, 0x1E, k.style, " ");
    // 1-based: columns 11..15, rows 6..8.
    const std::string b = k.bytes;
    // substr yields a string where b[0] would yield a char, so the plus signs join text and do not
    // add numbers.
    EXPECT_EQ(RowText(video(), 6, 11, 15), b.substr(0, 1) + std::string(3, b[1]) + b[2]);
    EXPECT_EQ(RowText(video(), 7, 11, 15), b.substr(3, 1) + "   " + b[4]);
    EXPECT_EQ(RowText(video(), 8, 11, 15), b.substr(5, 1) + std::string(3, b[6]) + b[7]);
    for (int r = 6; r <= 8; ++r)
      for (int c = 11; c <= 15; ++c) EXPECT_EQ(AttrAt(video(), r, c), 0x1E) << r << "," << c;
  }
  // A frame string has nine positions, three each for the top, middle and bottom lines. Here the
  // fifth, which fills the interior, is shaded like the border.
  EXPECT_EQ(ShadeFrame(), std::string(9, '\xB1'));
}

TEST_F(ScreenTest, DrawFrameTouchesOnlyItsRectangle) {
  FillPattern();
  const auto before = Page();
  DrawFrame(m.ctx, 4, 2, 6, 3, 0x4F, FrameStyle(0));
  const auto after = Page();
  // Columns 4..11, rows 2..6 (0-based) change; nothing else does.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const bool inside = c >= 4 && c <= 11 && r >= 2 && r <= 6;
      const std::uint16_t cell = after[r * 80 + c];
      if (inside)
        EXPECT_EQ(pc::CellAttr(cell), 0x4F) << r << "," << c;
      else
        EXPECT_EQ(cell, before[r * 80 + c]) << r << "," << c;
    }
  EXPECT_EQ(RowText(video(), 3, 5, 12), "\xDA" + std::string(6, '\xC4') + "\xBF");
  EXPECT_EQ(RowText(video(), 5, 5, 12), "\xB3      \xB3");
  EXPECT_EQ(RowText(video(), 7, 5, 12), "\xC0" + std::string(6, '\xC4') + "\xD9");
}

TEST_F(ScreenTest, DrawFrameDegenerateSizes) {
  FillPattern();
  // cell() counts from 0, so this is column 23 for RowText, just right of a box whose two sides
  // touch in columns 21 and 22. In the second half, "under" is likewise row 13, just below a box
  // that has only its top and bottom lines.
  const std::uint16_t beside = video().cell(0, 22, 10);
  DrawFrame(m.ctx, 20, 10, 0, 1, 0x1F, FrameStyle(1));
  EXPECT_EQ(RowText(video(), 11, 21, 22), "\xC9\xBB");
  EXPECT_EQ(RowText(video(), 12, 21, 22), "\xBA\xBA");
  EXPECT_EQ(RowText(video(), 13, 21, 22), "\xC8\xBC");
  EXPECT_EQ(video().cell(0, 22, 10), beside);

  FillPattern();
  const std::uint16_t under = video().cell(0, 30, 12);
  DrawFrame(m.ctx, 30, 10, 2, 0, 0x1F, FrameStyle(0));
  EXPECT_EQ(RowText(video(), 11, 31, 34), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(RowText(video(), 12, 31, 34), "\xC0\xC4\xC4\xD9");
  EXPECT_EQ(video().cell(0, 30, 12), under);
}

TEST_F(ScreenTest, DrawFrameInnerHeightIsTakenModulo64) {
  struct Case {
    int height, same;
  };
  // 65 gives 65 - 64 = 1 and 70 gives 6, while 64 gives 0 and leaves only the top and bottom
  // lines. The pattern is laid anew before both drawings, so the two pages can differ only by what
  // DrawFrame wrote.
  for (const Case& k : {Case{65, 1}, Case{70, 6}, Case{64, 0}}) {
    SCOPED_TRACE(k.height);
    FillPattern();
    DrawFrame(m.ctx, 2, 0, 5, k.same, 0x2E, FrameStyle(3));
    const auto expected = Page();
    FillPattern();
    DrawFrame(m.ctx, 2, 0, 5, k.height, 0x2E, FrameStyle(3));
    EXPECT_EQ(Page(), expected) << ScreenDump(video());
  }
  // innerHeight 0 after the modulo: the top line sits directly on the bottom line.
  EXPECT_EQ(CharAt(video(), 2, 3), 0xD4);
}

TEST_F(ScreenTest, NulPositionsAreSkippedWhileCornersAreWritten) {
  // A NUL in position 2, 5 or 8 leaves out the middle of the top line, the interior or the middle
  // of the bottom line. The box covers columns 10 to 15 and rows 4 to 8, so these are rows 4, 5
  // and 8, columns 11 to 14.
  struct Case {
    int nulAt;  // 1-based position in the frame string
    int row;    // 1-based screen row whose middle stays as it was
  };
  for (const Case& k : {Case{2, 4}, Case{5, 5}, Case{8, 8}}) {
    SCOPED_TRACE(k.nulAt);
    FillPattern();
    const std::string kept = RowText(video(), k.row, 11, 14);
    std::string frame = FrameStyle(0);
    frame[k.nulAt - 1] = '\0';
    DrawFrame(m.ctx, 9, 3, 4, 3, 0x70, frame);
    EXPECT_EQ(RowText(video(), k.row, 11, 14), kept);
    // The attribute must stay as well as the character; the pattern has no 0x70, so finding it
    // here would mean the cell was written.
    EXPECT_NE(AttrAt(video(), k.row, 11), 0x70);
    // Corners and sides are always there.
    EXPECT_EQ(CharAt(video(), 4, 10), 0xDA);
    EXPECT_EQ(CharAt(video(), 4, 15), 0xBF);
    EXPECT_EQ(CharAt(video(), 5, 10), 0xB3);
    EXPECT_EQ(CharAt(video(), 6, 15), 0xB3);
    EXPECT_EQ(CharAt(video(), 8, 10), 0xC0);
    EXPECT_EQ(CharAt(video(), 8, 15), 0xD9);
    EXPECT_EQ(AttrAt(video(), 8, 15), 0x70);
  }
}

TEST_F(ScreenTest, DrawBoxInteriorEmptyKeepsSpaceClears) {
  FillPattern();
  const std::string inside = RowText(video(), 8, 6, 9);
  const std::uint8_t insideAttr = AttrAt(video(), 8, 7);
  // The box covers columns 5 to 10 and rows 7 to 10. An empty interior text draws the border alone
  // and keeps both character and attribute inside, which lets a frame go round something already
  // on the screen.
  DrawBox(m.ctx, 4, 6, 4, 2, 0x17, 0, "");
  EXPECT_EQ(RowText(video(), 8, 6, 9), inside);
  EXPECT_EQ(AttrAt(video(), 8, 7), insideAttr);
  EXPECT_EQ(CharAt(video(), 7, 5), 0xDA);

  DrawBox(m.ctx, 4, 6, 4, 2, 0x17, 0, " ");
  for (int r = 8; r <= 9; ++r) {
    EXPECT_EQ(RowText(video(), r, 6, 9), "    ");
    for (int c = 6; c <= 9; ++c) EXPECT_EQ(AttrAt(video(), r, c), 0x17);
  }
  // The first character of the interior text fills the box.
  DrawBox(m.ctx, 4, 6, 4, 2, 0x17, 3, "\xB0xyz");
  EXPECT_EQ(RowText(video(), 9, 5, 10), "\xB3\xB0\xB0\xB0\xB0\xB3");
}

TEST_F(ScreenTest, DrawFrameOffTheEndOfMemoryDoesNotWriteOutside) {
  // The caller is meant to keep boxes on the screen; one that runs off the
  // bottom of the page must not corrupt anything beyond video memory.
  video().setLines(50);
  // The context keeps its own line count beside that of the video, so a test that changes one has
  // to change the other.
  m.ctx.screenLines = 50;
  const std::vector<std::uint16_t> page1(video().page(1), video().page(1) + pc::kPageCells);
  DrawFrame(m.ctx, 70, 47, 20, 10, 0x1F, FrameStyle(0));
  EXPECT_EQ(CharAt(video(), 48, 71), 0xDA);
  EXPECT_EQ(std::vector<std::uint16_t>(video().page(1), video().page(1) + pc::kPageCells), page1);
}

struct ShadowCase {
  const char* name;
  int column, row, innerWidth, innerHeight;
  bool rightShadow, bottomShadow;
};
// gtest finds this function through the namespace of ShadowCase and uses it to show the parameter;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class ShadowTest : public ScreenTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTest, DarkensRightColumnAndRowBelow) {
  const ShadowCase& k = GetParam();
  FillPattern();
  const auto before = Page();
  DrawShadow(m.ctx, k.column, k.row, k.innerWidth, k.innerHeight);
  // The box itself ends one column and one row before these. For "middle" it covers columns 11 to
  // 20 and rows 6 to 10, so the shadow is column 21 from row 7 to 11 and row 11 from column 12 to
  // 20. It starts one cell in from the top and from the left edge.
  const int right = k.column + k.innerWidth + 3;  // 1-based column right of the box
  const int below = k.row + k.innerHeight + 3;    // 1-based row under the box
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const std::uint16_t was = before[(r - 1) * 80 + (c - 1)];
      const bool inRight = k.rightShadow && c == right && r >= k.row + 2 && r <= below;
      const bool inBelow = k.bottomShadow && r == below && c >= k.column + 2 && c <= right - 1;
      // The character stays and only the background goes to black: 0x3A becomes 0x0A.
      const std::uint16_t want =
          inRight || inBelow ? pc::MakeCell(pc::CellChar(was), pc::CellAttr(was) & 15) : was;
      EXPECT_EQ(video().cell(0, c - 1, r - 1), want) << "row " << r << " column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ShadowTest,
    ::testing::Values(
        ShadowCase{"middle", 10, 5, 8, 3, true, true},
        // Right edge in column 79: the shadow goes into column 80.
        ShadowCase{"edge79", 60, 5, 17, 3, true, true},
        // Right edge in column 80: no right-hand shadow.
        ShadowCase{"edge80", 60, 5, 18, 3, false, true},
        // Bottom row at screenLines - 2: the shadow row is screenLines - 1.
        ShadowCase{"bottom23", 10, 18, 8, 3, true, true},
        // Bottom row at screenLines - 1: no shadow row.
        ShadowCase{"bottom24", 10, 19, 8, 3, true, false},
        // Bottom row on the last line: the right column stops there.
        ShadowCase{"bottom25", 10, 20, 8, 3, true, false},
        ShadowCase{"corner", 61, 20, 16, 3, true, false}),
    [](const ::testing::TestParamInfo<ShadowCase>& p) { return std::string(p.param.name); });

TEST_F(ScreenTest, ShadowLeavesTheCallersColor) {
  FillPattern();
  m.pc.console.setColor(1, 7);
  DrawShadow(m.ctx, 10, 5, 8, 3);
  EXPECT_EQ(m.pc.console.attribute(), 0x71);
}

TEST_F(ScreenTest, SaveAndRestoreRegionGiveTheCellsBack) {
  FillPattern();
  const auto before = Page();
  // 7 x 4 cells are needed and one more is added; the mark in cell 28 must survive, or SaveRegion
  // has written past the rectangle's size.
  std::vector<std::uint16_t> buffer(7 * 4 + 1, 0xDEAD);
  SaveRegion(m.ctx, 5, 3, 7, 4, buffer.data());
  // Row i of the rectangle starts at cell i * width of the buffer.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 7; ++j) EXPECT_EQ(buffer[i * 7 + j], before[(3 + i) * 80 + 5 + j]);
  EXPECT_EQ(buffer[28], 0xDEAD);
  // This box covers columns 3 to 14 and rows 2 to 8, so it encloses the saved rectangle on all
  // sides and its own corner can show that the restore stays within bounds.
  DrawBox(m.ctx, 3, 2, 10, 5, 0x4E, 1, " ");
  RestoreRegion(m.ctx, 5, 3, 7, 4, buffer.data());
  const auto after = Page();
  for (int r = 3; r < 7; ++r)
    for (int c = 5; c < 12; ++c) EXPECT_EQ(after[r * 80 + c], before[r * 80 + c]);
  // Outside the rectangle the box stays.
  EXPECT_EQ(CharAt(video(), 3, 4), 0xC9);

  // A whole 25 x 80 screen, as the tools save it.
  const auto screen = Page();
  std::vector<std::uint16_t> whole(25 * 80);
  SaveRegion(m.ctx, 0, 0, 80, 25, whole.data());
  video().setLines(25);
  RestoreRegion(m.ctx, 0, 0, 80, 25, whole.data());
  EXPECT_EQ(Page(), screen);
}

TEST_F(ScreenTest, SaveScreenUsesTheOneSparePage) {
  FillPattern();
  const auto first = Page();
  SaveScreen(m.ctx);
  DrawBox(m.ctx, 0, 0, 78, 23, 0x07, 0, " ");
  RestoreScreen(m.ctx);
  EXPECT_EQ(Page(), first);
  // A second save replaces the first copy.
  DrawBox(m.ctx, 0, 0, 10, 3, 0x07, 0, " ");
  const auto second = Page();
  SaveScreen(m.ctx);
  FillPattern();
  RestoreScreen(m.ctx);
  EXPECT_EQ(Page(), second);
}

TEST_F(ScreenTest, PrintHotMarksTheLetterAfterEachAmpersand) {
  struct Case {
    const char* label;
    int fg, bg;
    const char* text;  // what lands on the screen
    const char* hot;   // 'h' where the hot colour is, '.' elsewhere
    int hotAttr, plainAttr;
  };
  // The hot colour is the foreground plus 8, so 1 on 7 gives 0x79. An ampersand at the end prints
  // nothing, and in "&&x" the first one marks the second, which is printed as a hot letter. The
  // row for "plain" has no hot letter, so its hotAttr is not compared.
  const Case cases[] = {
      {"&Ok", 1, 7, "Ok", "h.", 0x79, 0x71},
      {"E&xit &Now", 7, 1, "Exit Now", ".h...h..", 0x1F, 0x17},
      {"Trail&", 7, 1, "Trail", ".....", 0x1F, 0x17},
      {"&&x", 7, 1, "&x", "h.", 0x1F, 0x17},
      // Foreground 0: the hot colour is background + 8.
      {"&Yes", 0, 3, "Yes", "h..", 0x3B, 0x30},
      {"plain", 2, 0, "plain", ".....", 0x0A, 0x02},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    FillPattern();
    PrintHot(m.ctx, 11, 4, k.fg, k.bg, k.label);
    const std::string text = k.text;
    EXPECT_EQ(RowText(video(), 4, 11, 10 + static_cast<int>(text.size())), text);
    for (std::size_t i = 0; i < text.size(); ++i)
      EXPECT_EQ(AttrAt(video(), 4, 11 + static_cast<int>(i)), k.hot[i] == 'h' ? k.hotAttr : k.plainAttr)
          << "at " << i;
    // The cursor is behind the last printed character; nothing more is written.
    EXPECT_EQ(m.pc.console.row(), 4);
    EXPECT_EQ(m.pc.console.column(), 11 + static_cast<int>(text.size()));
    // The pattern's character at this cell, counted from 0: row 3 and column 10 plus the text's
    // length.
    EXPECT_EQ(CharAt(video(), 4, 11 + static_cast<int>(text.size())),
              'a' + (3 + 10 + text.size()) % 26);
  }
}

TEST_F(ScreenTest, PrintHotAtZeroPrintsAtTheCursor) {
  m.pc.console.locate(9, 40);
  PrintHot(m.ctx, 0, 0, 7, 1, "&Ok");
  EXPECT_EQ(RowText(video(), 9, 40, 41), "Ok");
  EXPECT_EQ(AttrAt(video(), 9, 40), 0x1F);
  EXPECT_EQ(AttrAt(video(), 9, 41), 0x17);
  // Only column + row decides: (5, -5) also prints at the cursor.
  PrintHot(m.ctx, 5, -5, 7, 1, "x");
  EXPECT_EQ(CharAt(video(), 9, 42), 'x');
}

TEST_F(ScreenTest, MouseCursorHidesOnceAndShowsTwice) {
  auto& mouse = m.pc.mouse;
  ASSERT_TRUE(mouse.driverInstalled());
  ASSERT_EQ(mouse.counter(), -1);
  // The driver shows the cursor at counter 0 and does not count above it, so the two show calls
  // take -1 to 0 and one hide brings back -1. After three hides the same two calls reach only -1,
  // and the cursor stays hidden.
  MouseCursor(m.ctx, 1);
  EXPECT_TRUE(mouse.cursorShown());
  MouseCursor(m.ctx, 0);
  EXPECT_EQ(mouse.counter(), -1);
  MouseCursor(m.ctx, 0);
  MouseCursor(m.ctx, 0);
  EXPECT_EQ(mouse.counter(), -3);
  // One show call after three hides brings the counter up by two.
  MouseCursor(m.ctx, 5);
  EXPECT_EQ(mouse.counter(), -1);
  EXPECT_FALSE(mouse.cursorShown());
}

TEST_F(ScreenTest, MouseCursorDoesNothingWithoutADriver) {
  // The machine still has its driver; the context's flag alone must stop the calls, which the
  // unchanged counter shows.
  m.ctx.mousePresent = false;
  const int counter = m.pc.mouse.counter();
  MouseCursor(m.ctx, 1);
  MouseCursor(m.ctx, 1);
  EXPECT_EQ(m.pc.mouse.counter(), counter);
  MouseCursor(m.ctx, 0);
  EXPECT_EQ(m.pc.mouse.counter(), counter);
}

TEST(TrimFieldTest, CutsAtNulElseRightTrims) {
  using namespace std::string_literals;
  // A NUL ends the text and the blanks before it stay; only a field without one loses its trailing
  // blanks. Leading blanks and tabs are kept. The s suffix is needed because a plain literal would
  // itself end at the first NUL.
  struct Case {
    std::string field, text;
  };
  const Case cases[] = {
      {"Calculate base      ", "Calculate base"},
      {"abc\0  def  "s, "abc"},
      {"  lead  \0x"s, "  lead  "},
      {"\0abc"s, ""},
      {"    ", ""},
      {"", ""},
      {"  two words ", "  two words"},
      {"tab\t", "tab\t"},
  };
  for (const Case& k : cases) EXPECT_EQ(TrimField(k.field), k.text) << k.field;
}

TEST(RoundDivTest, HalvesGoToTheEvenNeighbour) {
  // Exact halves go to the even side: 5 / 2 = 2.5 gives 2, 7 / 2 = 3.5 gives 4 and -3 / 2 = -1.5
  // gives -2. Other quotients go to the nearest whole number, so -8 / 3 gives -3. The sign may
  // come from either operand.
  struct Case {
    int a, b, q;
  };
  const Case cases[] = {
      {5, 2, 2},   {7, 2, 4},   {3, 2, 2},   {1, 2, 0},   {21, 2, 10}, {19, 2, 10},
      {10, 4, 2},  {11, 4, 3},  {9, 4, 2},   {14, 4, 4},  {0, 3, 0},   {20, 2, 10},
      {-1, 2, 0},  {-3, 2, -2}, {-5, 2, -2}, {-7, 3, -2}, {-8, 3, -3}, {5, -2, -2},
      {61, 2, 30}, {57, 2, 28},
  };
  for (const Case& k : cases) EXPECT_EQ(RoundDiv(k.a, k.b), k.q) << k.a << "/" << k.b;
}

}  // namespace
}  // namespace quorbit::test
