#include "term/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "mini_terminal.h"
#include "term/cp437.h"
#include "term/terminfo.h"

namespace quorbit::term {

// Beside the enum, where the test framework looks for it.
static void PrintTo(ColorMode mode, std::ostream* os) {
  *os << (mode == ColorMode::TrueColor ? "TrueColor" : mode == ColorMode::Palette256 ? "Palette256" : "Ansi16");
}

namespace {

using test::MiniTerminal;

TEST(ColorEncoding, PcColorsAsAnsiAndVga) {
  struct Case {
    int fg, bg;
    bool setFg, setBg;
    ColorMode mode;
    const char* expected;
  };
  const Case cases[] = {
      {7, 1, true, true, ColorMode::Ansi16, "\x1b[37;44m"},    // white on blue
      {4, 0, true, true, ColorMode::Ansi16, "\x1b[31;40m"},    // red on black
      {6, 3, true, true, ColorMode::Ansi16, "\x1b[33;46m"},    // brown on cyan
      {15, 9, true, true, ColorMode::Ansi16, "\x1b[97;104m"},  // bright white on bright blue
      {12, 14, true, true, ColorMode::Ansi16, "\x1b[91;103m"},
      {8, 0, true, false, ColorMode::Ansi16, "\x1b[90m"},
      {0, 5, false, true, ColorMode::Ansi16, "\x1b[45m"},
      {3, 0, false, false, ColorMode::Ansi16, ""},
      {7, 1, true, true, ColorMode::TrueColor, "\x1b[38;2;170;170;170;48;2;0;0;170m"},
      {6, 14, true, true, ColorMode::TrueColor, "\x1b[38;2;170;85;0;48;2;255;255;85m"},
      {8, 0, true, false, ColorMode::TrueColor, "\x1b[38;2;85;85;85m"},
      {7, 1, true, true, ColorMode::Palette256, "\x1b[38;5;248;48;5;19m"},
      {6, 14, true, true, ColorMode::Palette256, "\x1b[38;5;130;48;5;227m"},
      {8, 0, false, true, ColorMode::Palette256, "\x1b[48;5;16m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendColor(out, c.fg, c.bg, c.setFg, c.setBg, c.mode);
    EXPECT_EQ(out, c.expected) << c.fg << " on " << c.bg;
  }
}

// The 256-colour palette as terminals define it, written out independently:
// the cube of levels 0, 95, 135, 175, 215, 255, then the greys 8, 18, ... 238.
std::array<int, 3> XtermRgb(int index) {
  static const int level[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) return {8 + 10 * (index - 232), 8 + 10 * (index - 232), 8 + 10 * (index - 232)};
  const int i = index - 16;
  return {level[i / 36], level[(i / 6) % 6], level[i % 6]};
}
int Distance2(std::uint32_t vga, std::array<int, 3> rgb) {
  const int dr = static_cast<int>(vga >> 16) - rgb[0];
  const int dg = static_cast<int>((vga >> 8) & 0xFF) - rgb[1];
  const int db = static_cast<int>(vga & 0xFF) - rgb[2];
  return dr * dr + dg * dg + db * db;
}

TEST(ColorEncoding, EachVgaColorThroughItsNearest256ColorEntry) {
  struct Case {
    const char* name;
    int index;
    int distance2;  // squared distance from the true VGA colour
  };
  const Case cases[16] = {
      {"black", 16, 0},           {"blue", 19, 25},           {"green", 34, 25},
      {"cyan", 37, 50},           {"red", 124, 25},           {"magenta", 127, 50},
      {"brown", 130, 125},        {"light grey", 248, 12},    {"dark grey", 240, 27},
      {"bright blue", 63, 200},   {"bright green", 83, 200},  {"bright cyan", 87, 100},
      {"bright red", 203, 200},   {"bright magenta", 207, 100}, {"yellow", 227, 100},
      {"bright white", 231, 0},
  };
  for (int k = 0; k < 16; ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(Palette256Index(k), c.index) << c.name;
    EXPECT_EQ(Distance2(VgaRgb(k), XtermRgb(c.index)), c.distance2) << c.name;
    const auto [r, g, b] = XtermRgb(c.index);
    EXPECT_EQ(Palette256Rgb(c.index), static_cast<std::uint32_t>(r << 16 | g << 8 | b)) << c.name;
    // No other entry of 16-255 comes closer, and none of the theme's 0-15 is used.
    for (int i = 16; i < 256; ++i)
      EXPECT_GE(Distance2(VgaRgb(k), XtermRgb(i)), c.distance2) << c.name << " against " << i;
    std::printf("%-15s -> %3d  distance %.1f\n", c.name, c.index, std::sqrt(c.distance2));
  }
}

TEST(ColorEncoding, NearestEntryIsTheOneAFullSearchFinds) {
  // Every colour on a grid of 5 (115, 155, 195 and 235 lie halfway between
  // two levels of the cube): the least distance, the lower entry on a tie.
  std::array<std::array<int, 3>, 256> palette{};
  for (int i = 16; i < 256; ++i) palette[i] = XtermRgb(i);
  for (int r = 0; r <= 255; r += 5)
    for (int g = 0; g <= 255; g += 5)
      for (int b = 0; b <= 255; b += 5) {
        const auto rgb = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        int best = 16, bestDistance = Distance2(rgb, palette[16]);
        for (int i = 17; i < 256; ++i) {
          const int d = Distance2(rgb, palette[i]);
          if (d < bestDistance) best = i, bestDistance = d;
        }
        ASSERT_EQ(Nearest256(rgb), best) << r << "," << g << "," << b;
      }
}

TEST(ColorEncoding, TheModeFollowsTheTerminalsColorsAndColorterm) {
  struct Case {
    int colors;
    const char* term;
    const char* colorterm;
    ColorMode mode;
  };
  const Case cases[] = {
      {256, "xterm-256color", nullptr, ColorMode::Palette256},
      {256, "xterm-256color", "truecolor", ColorMode::TrueColor},
      {256, "xterm-256color", "24bit", ColorMode::TrueColor},
      {256, "xterm-256color", "yes", ColorMode::Palette256},
      {16777216, "xterm-direct", nullptr, ColorMode::Palette256},
      {88, "rxvt-88color", nullptr, ColorMode::Ansi16},
      {16, "rxvt", nullptr, ColorMode::Ansi16},
      {8, "xterm", nullptr, ColorMode::Ansi16},
      {8, "linux", "truecolor", ColorMode::TrueColor},
      {-1, "vt100", nullptr, ColorMode::Ansi16},
      {kNoTerminfoEntry, "foot-256color", nullptr, ColorMode::Palette256},
      {kNoTerminfoEntry, "xterm-kitty", nullptr, ColorMode::Ansi16},
      {kNoTerminfoEntry, "xterm-kitty", "truecolor", ColorMode::TrueColor},
      {kNoTerminfoEntry, nullptr, nullptr, ColorMode::Ansi16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseColorMode(c.colors, c.term, c.colorterm), c.mode)
        << c.colors << " " << (c.term ? c.term : "(none)") << " "
        << (c.colorterm ? c.colorterm : "(none)");
}

TEST(ColorEncoding, CursorShapes) {
  EXPECT_EQ(CursorStyle(6, 7), 3);
  EXPECT_EQ(CursorStyle(5, 7), 3);
  EXPECT_EQ(CursorStyle(1, 7), 1);
  EXPECT_EQ(CursorStyle(0, 7), 1);
}

// A PC screen and a renderer drawing it into a mini terminal.
class RendererTest : public ::testing::Test {
 protected:
  explicit RendererTest(ColorMode mode = ColorMode::Ansi16, int rows = 25)
      : renderer(mode), term(80, rows, mode), cells(pc::kPageCells, pc::MakeCell(' ', 0x07)) {
    renderer.setTerminalSize(80, rows);
    frame.cells = cells.data();
    frame.rows = rows;
  }
  std::string draw() {
    std::string out;
    renderer.render(frame, out);
    term.feed(out);
    return out;
  }
  void put(int column, int row, char ch, std::uint8_t attr) {
    cells[row * 80 + column] = pc::MakeCell(static_cast<std::uint8_t>(ch), attr);
  }
  // The terminal shows exactly the frame (with the mouse cursor applied).
  void expectShown() {
    for (int r = 0; r < frame.rows; ++r) {
      for (int c = 0; c < 80; ++c) {
        std::uint16_t cell = cells[r * 80 + c];
        if (frame.mouseShown && r == frame.mouseRow && c == frame.mouseColumn) {
          cell = static_cast<std::uint16_t>((cell & frame.mouseScreenMask) ^ frame.mouseCursorMask);
        }
        test::MiniCell want{Cp437ToUnicode(pc::CellChar(cell)), pc::CellAttr(cell) & 15,
                               pc::CellAttr(cell) >> 4};
        ASSERT_EQ(term.at(r, c), want) << "row " << r << " column " << c;
      }
    }
    if (frame.cursorVisible) {
      EXPECT_TRUE(term.cursorVisible());
      EXPECT_EQ(term.row(), frame.cursorRow);
      EXPECT_EQ(term.column(), frame.cursorColumn);
    } else {
      EXPECT_FALSE(term.cursorVisible());
    }
  }

  Renderer renderer;
  MiniTerminal term;
  std::vector<std::uint16_t> cells;
  Frame frame;
};

TEST_F(RendererTest, UnchangedScreenSendsNothing) {
  put(0, 0, 'A', 0x17);
  draw();
  expectShown();
  EXPECT_EQ(draw(), "");
  EXPECT_EQ(draw(), "");
}

TEST_F(RendererTest, OneChangedCellIsAShortUpdate) {
  draw();
  put(40, 12, 'X', 0x07);
  std::string out = draw();
  EXPECT_EQ(out, "\x1b[13;41HX");
  expectShown();
  // Another colour adds only the part of the colour that changed.
  put(41, 12, 'Y', 0x0E);
  out = draw();
  EXPECT_EQ(out, "\x1b[93mY");
  expectShown();
}

TEST_F(RendererTest, ClockTickCostsTwoBytes) {
  // The clock prints "hh:mm:ss Time" each second; only the seconds digit
  // differs from the frame before.
  const std::string time = "10:00:00 Time";
  for (int i = 0; i < 13; ++i) put(67 + i, 0, time[i], 0x17);
  draw();
  put(74, 0, '1', 0x17);
  draw();
  for (char digit : std::string("23456789")) {
    put(74, 0, digit, 0x17);
    EXPECT_EQ(draw(), std::string("\b") + digit);
  }
  put(73, 0, '1', 0x17);
  put(74, 0, '0', 0x17);
  EXPECT_EQ(draw(), "\b\b10");
  expectShown();
}

TEST_F(RendererTest, NearbyCellsReuseTheCursor) {
  draw();
  put(10, 5, 'a', 0x07);
  draw();
  // Two cells to the right after a skipped unchanged blank of the same
  // colours: sending the blank again is shorter than a move.
  put(12, 5, 'b', 0x07);
  EXPECT_EQ(draw(), " b");
  // Next row, first column.
  put(0, 6, 'c', 0x07);
  EXPECT_EQ(draw(), "\n\rc");
  expectShown();
}

TEST_F(RendererTest, LastColumnDoesNotTrustTheCursor) {
  draw();
  put(79, 3, 'z', 0x07);
  put(0, 4, 'y', 0x07);
  put(5, 4, 'x', 0x07);
  draw();
  expectShown();
  put(79, 10, 'w', 0x70);
  put(78, 11, 'v', 0x70);
  draw();
  expectShown();
}

TEST_F(RendererTest, TextCursorPositionShapeAndHiding) {
  frame.cursorVisible = true;
  frame.cursorRow = 4;
  frame.cursorColumn = 9;
  frame.cursorStart = 6;
  std::string out = draw();
  EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);
  expectShown();
  EXPECT_EQ(term.cursorStyle(), 3);
  EXPECT_EQ(draw(), "");
  // Drawing elsewhere brings the cursor back to its place.
  put(50, 20, 'Q', 0x07);
  draw();
  expectShown();
  frame.cursorStart = 1;
  draw();
  EXPECT_EQ(term.cursorStyle(), 1);
  frame.cursorVisible = false;
  EXPECT_EQ(draw(), "\x1b[?25l");
  expectShown();
}

TEST_F(RendererTest, MouseCursorInvertsTheCellUnderIt) {
  for (int c = 0; c < 80; ++c) put(c, 1, '\xB0', 0x17);
  frame.mouseShown = true;
  frame.mouseColumn = 30;
  frame.mouseRow = 1;
  draw();
  expectShown();
  EXPECT_EQ(term.at(1, 30).fg, 0x8);  // 0x17 ^ 0xFF = 0xE8: dark grey on yellow
  EXPECT_EQ(term.at(1, 30).bg, 0xE);
  frame.mouseColumn = 31;
  std::string out = draw();
  expectShown();
  EXPECT_EQ(term.at(1, 30).bg, 1);
  EXPECT_LT(out.size(), 40u);
  frame.mouseShown = false;
  draw();
  expectShown();
  EXPECT_EQ(term.at(1, 31).bg, 1);
}

TEST_F(RendererTest, RandomChangesAlwaysEndAsTheFrame) {
  std::mt19937 random(437);
  draw();
  for (int round = 0; round < 300; ++round) {
    int changes = static_cast<int>(random() % 40);
    for (int k = 0; k < changes; ++k) {
      int row = static_cast<int>(random() % 25), column = static_cast<int>(random() % 80);
      int attr = random() % 3 == 0 ? static_cast<int>(random() % 256) : 0x17;
      cells[row * 80 + column] = pc::MakeCell(static_cast<std::uint8_t>(random() % 256),
                                              static_cast<std::uint8_t>(attr));
    }
    frame.cursorVisible = random() % 2 == 0;
    frame.cursorRow = static_cast<int>(random() % 25);
    frame.cursorColumn = static_cast<int>(random() % 80);
    frame.mouseShown = random() % 2 == 0;
    frame.mouseRow = static_cast<int>(random() % 25);
    frame.mouseColumn = static_cast<int>(random() % 80);
    draw();
    expectShown();
    if (HasFatalFailure()) return;
  }
}

class FullColorRenderer : public RendererTest, public ::testing::WithParamInterface<ColorMode> {
 protected:
  FullColorRenderer() : RendererTest(GetParam(), 50) {}
};

TEST_P(FullColorRenderer, FullScreenOf50Lines) {
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 80; ++c) put(c, r, static_cast<char>('A' + (r + c) % 26), static_cast<std::uint8_t>(r * 5 + c));
  draw();
  expectShown();
  renderer.invalidate();
  std::string again = draw();
  EXPECT_EQ(again.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");
  expectShown();
}

INSTANTIATE_TEST_SUITE_P(Modes, FullColorRenderer,
                         ::testing::Values(ColorMode::TrueColor, ColorMode::Palette256),
                         [](const ::testing::TestParamInfo<ColorMode>& mode) {
                           return mode.param == ColorMode::TrueColor ? "TrueColor" : "Palette256";
                         });

TEST_F(RendererTest, SmallTerminalShowsNoticeThenTheScreenAgain) {
  put(0, 0, 'Q', 0x17);
  put(79, 24, 'E', 0x17);
  draw();
  renderer.setTerminalSize(70, 20);
  std::string out = draw();
  EXPECT_NE(out.find("Quorbit needs a terminal of 80 x 25 (this one is 70 x 20)"), std::string::npos);
  EXPECT_EQ(draw(), "");  // the notice stays without being sent again
  put(1, 0, 'R', 0x17);   // the screen goes on changing meanwhile
  draw();
  renderer.setTerminalSize(80, 25);
  draw();
  expectShown();
}

// The notice fits any terminal: wrapped to its width, shortened to its
// height, drawn from the top-left without a line going past the edge.
TEST(SizeNotice, FitsEveryWidthAndHeight) {
  using Lines = std::vector<std::string>;
  const struct {
    int columns, rows;
    Lines want;
  } cases[] = {
      {79, 24, {"Quorbit needs a terminal of 80 x 25 (this one is 79 x 24)"}},
      {50, 24, {"Quorbit needs a terminal of 80 x 25 (this one is", "50 x 24)"}},
      {20, 24, {"Quorbit needs a", "terminal of 80 x 25", "(this one is", "20 x 24)"}},
      {1, 24, {"Q", "u", "o", "r", "b", "i", "t", "n", "e", "e", "d", "s", "8", "0", "x", "2", "5"}},
      {79, 1, {"Quorbit needs a terminal of 80 x 25 (this one is 79 x 1)"}},
      {50, 1, {"Quorbit needs 80 x 25"}},
      {20, 1, {"Needs 80 x 25"}},
      {1, 1, {"8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    EXPECT_EQ(NoticeLines(25, c.columns, c.rows), c.want);

    Renderer renderer(ColorMode::Ansi16);
    renderer.setTerminalSize(c.columns, c.rows);
    std::array<std::uint16_t, pc::kPageCells> cells{};
    Frame frame;
    frame.cells = cells.data();
    std::string out;
    renderer.render(frame, out);
    EXPECT_TRUE(renderer.showingNotice());
    MiniTerminal term(c.columns, c.rows, ColorMode::Ansi16);
    term.feed(out);
    for (int r = 0; r < c.rows; ++r) {
      std::string want = r < static_cast<int>(c.want.size()) ? c.want[static_cast<std::size_t>(r)] : "";
      want.resize(static_cast<std::size_t>(c.columns), ' ');
      EXPECT_EQ(term.textOfRow(r), want) << "row " << r;
    }
  }
}

}  // namespace
}  // namespace quorbit::term
