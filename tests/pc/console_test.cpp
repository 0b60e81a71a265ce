// The text console and the video pages as the program relies on them.
#include "pc/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "support/screen_reader.h"

namespace quorbit::pc {
namespace {

using test::AttrAt;
using test::CharAt;
using test::Machine;
using test::RowText;

// Records every error the console raises and answers Ignore, so a test can
// see both the error and that the call changed nothing.
struct Recorder {
  explicit Recorder(ErrorPath& errors) {
    errors.install([this](const PcError& e) {
      numbers.push_back(e.number);
      return ErrorAction::Ignore;
    });
  }
  std::vector<int> numbers;
};

TEST(Console, ColorAttributes) {
  struct Case {
    int fg, bg, attribute;
  } cases[] = {
      {7, 1, 0x17}, {15, 0, 0x0F}, {0, 15, 0xF0}, {1, 4, 0x41},
      {16, 1, 0x90},  // 16-31: the colour - 16 with bit 7
      {20, 4, 0xC4}, {31, 15, 0xFF},
  };
  Machine m;
  for (const Case& c : cases) {
    m.pc.console.setColor(c.fg, c.bg);
    EXPECT_EQ(m.pc.console.attribute(), c.attribute) << c.fg << " on " << c.bg;
    m.pc.console.locate(3, 1);
    m.pc.console.print("x");
    EXPECT_EQ(AttrAt(m.pc.video, 3, 1), c.attribute);
  }
}

TEST(Console, OutOfRangeArgumentsAreError5AndChangeNothing) {
  Machine m;
  Recorder recorder(m.pc.errors);
  m.pc.console.setColor(14, 2);
  m.pc.console.locate(4, 10);
  for (auto [fg, bg] : {std::pair{32, 0}, {-1, 0}, {0, 16}, {0, -1}}) m.pc.console.setColor(fg, bg);
  for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) m.pc.console.locate(row, column);
  EXPECT_EQ(recorder.numbers, std::vector<int>(8, 5));
  EXPECT_EQ(m.pc.console.attribute(), 0x2E);
  EXPECT_EQ(m.pc.console.row(), 4);
  EXPECT_EQ(m.pc.console.column(), 10);
  m.pc.console.readChar(26, 1);
  m.pc.console.readAttribute(1, 81);
  EXPECT_EQ(recorder.numbers.size(), 10u);
}

TEST(Console, WithoutATrapTheErrorReachesTheCaller) {
  Machine m;
  try {
    m.pc.console.setColor(32, 0);
    FAIL() << "no error";
  } catch (const PcError& e) {
    EXPECT_EQ(e.number, 5);
    EXPECT_EQ(e.deviceErrorCode, -1);
  }
}

TEST(Video, LineCounts) {
  Machine m;
  for (int bad : {0, 24, 26, 42, 49, 51}) {
    try {
      m.pc.video.setLines(bad);
      ADD_FAILURE() << bad << " lines accepted";
    } catch (const PcError& e) {
      EXPECT_EQ(e.number, 5);
    }
  }
  EXPECT_EQ(m.pc.video.lines(), 25);

  // Setting the count clears page 0 white on black; page 1 keeps its cells.
  m.pc.console.setColor(14, 1);
  m.pc.console.locate(10, 5);
  m.pc.console.print("page");
  m.pc.video.copyPage(0, 1);
  m.pc.video.setLines(43);
  EXPECT_EQ(m.pc.video.lines(), 43);
  EXPECT_EQ(RowText(m.pc.video, 10, 5, 8), "    ");
  EXPECT_EQ(AttrAt(m.pc.video, 10, 5), 0x07);
  EXPECT_EQ(m.pc.video.cursorRow(), 0);
  EXPECT_EQ(CellChar(m.pc.video.cell(1, 4, 9)), 'p');

  // The new rows can be reached, the ones behind them cannot.
  Recorder recorder(m.pc.errors);
  m.pc.console.locate(43, 1);
  EXPECT_TRUE(recorder.numbers.empty());
  m.pc.console.locate(44, 1);
  EXPECT_EQ(recorder.numbers, std::vector<int>{5});
}

TEST(Console, PrintWrapsAtColumn80) {
  Machine m;
  m.pc.console.locate(1, 78);
  m.pc.console.print("ABCD");
  EXPECT_EQ(RowText(m.pc.video, 1, 78, 80), "ABC");
  EXPECT_EQ(CharAt(m.pc.video, 2, 1), 'D');
  EXPECT_EQ(m.pc.console.row(), 2);
  EXPECT_EQ(m.pc.console.column(), 2);
}

TEST(Console, PrintingNeverScrollsTheScreen) {
  Machine m;
  m.pc.console.locate(24, 1);
  m.pc.console.print("row 24");
  m.pc.console.locate(25, 79);
  m.pc.console.print("XYZ");
  // Behind the last cell the cursor stays on the last row, column 1.
  EXPECT_EQ(RowText(m.pc.video, 25, 79, 80), "XY");
  EXPECT_EQ(CharAt(m.pc.video, 25, 1), 'Z');
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 6), "row 24");
  EXPECT_EQ(m.pc.console.row(), 25);
  EXPECT_EQ(m.pc.console.column(), 2);

  // A whole blank row printed from column 1 of the last row, as the error
  // trap does, leaves the cursor at its start again.
  m.pc.console.locate(25, 1);
  m.pc.console.print(std::string(80, ' '));
  EXPECT_EQ(m.pc.console.row(), 25);
  EXPECT_EQ(m.pc.console.column(), 1);
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 6), "row 24");
}

TEST(Console, ReadBackAndClear) {
  Machine m;
  m.pc.console.setColor(28, 2);  // bright red on bright green
  m.pc.console.locate(5, 7);
  m.pc.console.print("\xB0\xDB");
  EXPECT_EQ(m.pc.console.readChar(5, 7), 0xB0);
  EXPECT_EQ(m.pc.console.readChar(5, 8), 0xDB);
  EXPECT_EQ(m.pc.console.readAttribute(5, 8), 0xAC);

  m.pc.console.setColor(7, 1);
  m.pc.console.clear();
  for (int row : {1, 13, 25}) {
    EXPECT_EQ(RowText(m.pc.video, row), std::string(80, ' '));
    EXPECT_EQ(AttrAt(m.pc.video, row, 80), 0x17);
  }
  EXPECT_EQ(m.pc.console.row(), 1);
  EXPECT_EQ(m.pc.console.column(), 1);
}

TEST(Video, PageCopyBothWays) {
  Machine m;
  m.pc.console.locate(1, 1);
  m.pc.console.print("saved screen");
  m.pc.video.copyPage(0, 1);
  m.pc.console.clear();
  m.pc.console.print("menu");
  m.pc.video.copyPage(1, 0);
  EXPECT_EQ(RowText(m.pc.video, 1, 1, 12), "saved screen");
}

// Each row of page 0 filled with its own letter.
void FillRows(Video& video) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < kColumns; ++column)
      video.setCell(0, column, row, MakeCell(static_cast<std::uint8_t>('A' + row), 0x07));
}

TEST(Video, ScrollMovesOnlyTheRectangle) {
  Machine m;
  FillRows(m.pc.video);
  // 0-based rows 2..5, columns 10..20: rows 3, 4 and 5 move up one.
  m.pc.video.scrollUp(2, 10, 5, 20, 0x1E);
  EXPECT_EQ(RowText(m.pc.video, 3, 11, 21), std::string(11, 'D'));
  EXPECT_EQ(RowText(m.pc.video, 5, 11, 21), std::string(11, 'F'));
  EXPECT_EQ(RowText(m.pc.video, 6, 11, 21), std::string(11, ' '));
  EXPECT_EQ(AttrAt(m.pc.video, 6, 11), 0x1E);
  EXPECT_EQ(AttrAt(m.pc.video, 6, 21), 0x1E);
  // Outside the rectangle nothing moved.
  EXPECT_EQ(CharAt(m.pc.video, 3, 10), 'C');
  EXPECT_EQ(CharAt(m.pc.video, 3, 22), 'C');
  EXPECT_EQ(CharAt(m.pc.video, 7, 11), 'G');
  EXPECT_EQ(CharAt(m.pc.video, 2, 11), 'B');

  FillRows(m.pc.video);
  m.pc.video.scrollDown(2, 10, 5, 20, 0x70);
  EXPECT_EQ(RowText(m.pc.video, 3, 11, 21), std::string(11, ' '));
  EXPECT_EQ(AttrAt(m.pc.video, 3, 11), 0x70);
  EXPECT_EQ(RowText(m.pc.video, 4, 11, 21), std::string(11, 'C'));
  EXPECT_EQ(RowText(m.pc.video, 6, 11, 21), std::string(11, 'E'));
  EXPECT_EQ(CharAt(m.pc.video, 7, 11), 'G');
  EXPECT_EQ(CharAt(m.pc.video, 6, 22), 'F');
}

// A device that draws the screen can move what it shows as the BIOS moved
// it: the scrolls since those it has drawn, inside the screen, in order, one
// block scrolled one way several times in a row as one scroll.
TEST(Video, ScrollsAreKeptForTheDevice) {
  using Scrolls = std::vector<std::vector<int>>;
  const auto since = [](const Video& video, std::uint64_t n) {
    Scrolls scrolls;
    for (const ScrollRecord& s : video.scrollsSince(n)) scrolls.push_back({s.top, s.left, s.bottom, s.right, s.rows});
    return scrolls;
  };
  Video video;
  EXPECT_EQ(since(video, 0), Scrolls{});
  for (int i = 0; i < 3; ++i) video.scrollUp(2, 10, 5, 20, 0x1E);  // a held key
  video.scrollDown(-3, 70, 40, 95, 0x1E);  // beyond the 25 lines and 80 columns
  video.scrollDown(-3, 70, 40, 95, 0x1E);
  video.scrollUp(9, 9, 3, 3, 0x1E);        // empty: nothing moves
  video.scrollUp(2, 10, 5, 20, 0x1E);
  ASSERT_EQ(video.scrollCount(), 6u);
  EXPECT_EQ(since(video, 0), (Scrolls{{2, 10, 5, 20, 3}, {0, 70, 24, 79, -2}, {2, 10, 5, 20, 1}}));
  EXPECT_EQ(since(video, 2), (Scrolls{{2, 10, 5, 20, 1}, {0, 70, 24, 79, -2}, {2, 10, 5, 20, 1}}));
  EXPECT_EQ(since(video, 4), (Scrolls{{0, 70, 24, 79, -1}, {2, 10, 5, 20, 1}}));
  EXPECT_EQ(since(video, 6), Scrolls{});
  // Once more blocks have scrolled than are kept, the oldest are not known:
  // nothing rather than part of them.
  for (int i = 0; i < Video::kScrollsKept; ++i) video.scrollUp(i, 0, 24, 79, 0x07);
  EXPECT_EQ(since(video, 0), Scrolls{});
  EXPECT_EQ(since(video, 6).size(), static_cast<std::size_t>(Video::kScrollsKept));
}

}  // namespace
}  // namespace quorbit::pc
