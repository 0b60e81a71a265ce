#include "term/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "mini_terminal.h"
#include "pc/video.h"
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

// The terminal shows exactly the frame (with the mouse cursor applied), its
// own colours beyond it, and scrolls as a whole again.
void ExpectShown(const MiniTerminal& term, const Frame& frame, int columns = 80, int rows = 0) {
  for (int r = 0; r < std::max(rows, frame.rows); ++r) {
    for (int c = 0; c < columns; ++c) {
      test::MiniCell want;  // the terminal's own blank
      if (r < frame.rows && c < 80) {
        std::uint16_t cell = frame.cells[r * 80 + c];
        if (frame.mouseShown && r == frame.mouseRow && c == frame.mouseColumn)
          cell = static_cast<std::uint16_t>((cell & frame.mouseScreenMask) ^ frame.mouseCursorMask);
        want = {Cp437ToUnicode(pc::CellChar(cell)), pc::CellAttr(cell) & 15, pc::CellAttr(cell) >> 4};
      }
      ASSERT_TRUE(term.at(r, c).looksLike(want))
          << "row " << r << " column " << c << ": " << ::testing::PrintToString(term.at(r, c)) << ", not "
          << ::testing::PrintToString(want);
    }
  }
  if (frame.cursorVisible) {
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_EQ(term.row(), frame.cursorRow);
    EXPECT_EQ(term.column(), frame.cursorColumn);
  } else {
    EXPECT_FALSE(term.cursorVisible());
  }
  EXPECT_TRUE(term.wholeScreenScrolls()) << "a scroll region or margins left set";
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
  void expectShown() { ExpectShown(term, frame); }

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


// Bytes for a failure message: Esc as \e, other controls as \xHH.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += c == 0x1b ? std::string("\\e") : c < 0x20 ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return out;
}

// A PC's video drawn by a renderer that is told of its scrolls into a mini
// terminal of the same abilities, and beside them by one that is not told
// and can do less (by default: all but scrolling), into a terminal of its
// own: what drawing it all again costs.
TerminalAbilities WithoutScrolling(TerminalAbilities abilities) {
  abilities.scrollRegion = abilities.margins = false;
  return abilities;
}

class VideoScreen {
 public:
  VideoScreen(ColorMode mode, TerminalAbilities abilities, int columns = 80, int rows = 25)
      : VideoScreen(mode, abilities, WithoutScrolling(abilities), columns, rows) {}
  VideoScreen(ColorMode mode, TerminalAbilities abilities, TerminalAbilities plain, int columns, int rows)
      : moving_(mode, abilities),
        drawing_(mode, plain),
        term(columns, rows, mode, {abilities.backColorErase, abilities.margins}),
        plainTerm(columns, rows, mode, {abilities.backColorErase, abilities.margins}),
        columns_(columns),
        rows_(rows) {
    moving_.setTerminalSize(columns, rows);
    drawing_.setTerminalSize(columns, rows);
  }
  // Draws the video as it is now; returns what the moving renderer sent.
  std::string draw() {
    scrolls_ = video.scrollsSince(drawn_);
    drawn_ = video.scrollCount();
    frame.cells = video.page(0);
    frame.rows = video.lines();
    frame.scrolls = scrolls_;
    std::string out;
    moving_.render(frame, out);
    term.feed(out);
    Frame plain = frame;
    plain.scrolls = {};
    std::string drawnAgain;
    drawing_.render(plain, drawnAgain);
    plainTerm.feed(drawnAgain);
    plainBytes = drawnAgain.size();
    return out;
  }
  void expectShown() const { ExpectShown(term, frame, columns_, rows_); }

  pc::Video video;
  Frame frame;
  std::size_t plainBytes = 0;

 private:
  Renderer moving_, drawing_;

 public:
  MiniTerminal term, plainTerm;

 private:
  std::vector<pc::ScrollRecord> scrolls_;
  std::uint64_t drawn_ = 0;
  int columns_, rows_;
};

void PutText(pc::Video& video, int column, int row, const std::string& text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i)
    video.setCell(0, column + static_cast<int>(i), row, pc::MakeCell(static_cast<std::uint8_t>(text[i]), attribute));
}

// Line k of a topic in the help window's text area (rows 3 to 22) of the
// given columns, as the viewer draws it: words, each line its own, then
// blanks.
void HelpLine(pc::Video& video, int left, int right, int row, int k) {
  static const char* const words[] = {"Type", "the", "digits,", "or", "click", "keys.", "A", "new",
                                      "base", "clears", "number;", "Esc", "closes", "it", "at", "once."};
  const auto width = static_cast<std::size_t>(right - left + 1);
  std::string text;
  for (int w = k * 5; text.size() + 8 < width; ++w) text += std::string(" ") + words[w % 16];
  text.resize(width, ' ');
  PutText(video, left, row, text, 0x9B);
}

TEST(RendererMoves, ABlockThatScrolledIsMovedByTheTerminalWhereThatIsShorter) {
  const TerminalAbilities regionOnly{.scrollRegion = true, .backColorErase = true};
  const TerminalAbilities margins{.scrollRegion = true, .margins = true, .backColorErase = true};
  const TerminalAbilities noErase{.scrollRegion = true};
  struct Case {
    const char* name;
    TerminalAbilities abilities;
    int left, right;    // the block's columns; its rows are 3 to 22
    bool alikeBeside;   // the rows beside the block all alike (the desktop), or each its own
    int lines;          // how far it scrolled between the frames: up, or down when negative
    int columns;        // the terminal's
    std::vector<std::string> sent, notSent;
    bool shorter;       // than drawing it all again
  };
  const Case cases[] = {
      {"narrow, in margins", margins, 58, 78, false, 1, 80,
       {"\x1b[?69h", "\x1b[4;23r\x1b[59;79s\x1b[S\x1b[s\x1b[r"}, {}, true},
      {"narrow, down, in margins", margins, 58, 78, false, -1, 80, {"\x1b[59;79s\x1b[T"}, {}, true},
      {"narrow, a held key: three lines at once", margins, 58, 78, false, 3, 80, {"\x1b[3S"}, {}, true},
      {"narrow, whole rows moved where the rows beside are alike", regionOnly, 58, 78, true, 1, 80,
       {"\x1b[4;23r\x1b[S\x1b[r"}, {"\x1b[?69h"}, true},
      {"narrow, drawn again where the rows beside are each their own", regionOnly, 58, 78, false, 1, 80,
       {}, {"\x1b[4;23r"}, false},
      {"full width, rows that come free drawn in full without back colour erase", noErase, 0, 79, false, 1,
       80, {"\x1b[4;23r\x1b[S"}, {}, true},
      {"full width in a wider terminal: its own colours beyond the screen", regionOnly, 0, 79, false, 1, 90,
       {"\x1b[0m\x1b[4;23r\x1b[S"}, {}, true},
      {"no scroll region", TerminalAbilities{}, 58, 78, true, 1, 80, {}, {"\x1b[4;23r"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoScreen screen(ColorMode::Palette256, c.abilities, c.columns);
    pc::Video& video = screen.video;
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col)
        video.setCell(0, col, r, c.alikeBeside ? pc::MakeCell(0xB0, 0x17)
                                               : pc::MakeCell(static_cast<std::uint8_t>('a' + (r * 7 + col) % 26),
                                                              static_cast<std::uint8_t>(0x17 + (r + col) % 3)));
    for (int r = 3; r <= 22; ++r) HelpLine(video, c.left, c.right, r, r - 2);
    // The pointer and the text cursor stay where they are, the pointer
    // over the block.
    screen.frame.mouseShown = true;
    screen.frame.mouseRow = 10;
    screen.frame.mouseColumn = c.left + 3;
    screen.frame.cursorVisible = true;
    screen.frame.cursorRow = 24;
    screen.frame.cursorColumn = 5;
    screen.draw();
    screen.expectShown();

    // As the help viewer scrolls: one BIOS scroll a line, the line that
    // came into view drawn.
    int first = 1;
    for (int step = 0; step < std::abs(c.lines); ++step) {
      if (c.lines > 0) {
        video.scrollUp(3, c.left, 22, c.right, 0x9B);
        ++first;
        HelpLine(video, c.left, c.right, 22, first + 19);
      } else {
        video.scrollDown(3, c.left, 22, c.right, 0x9B);
        --first;
        HelpLine(video, c.left, c.right, 3, first);
      }
    }
    const std::string out = screen.draw();
    screen.expectShown();
    for (const std::string& seq : c.sent) EXPECT_NE(out.find(seq), std::string::npos) << Printable(seq);
    for (const std::string& seq : c.notSent) EXPECT_EQ(out.find(seq), std::string::npos) << Printable(seq);
    if (c.shorter) {
      EXPECT_LT(out.size(), screen.plainBytes);
    } else {
      EXPECT_EQ(out.size(), screen.plainBytes);
    }
  }
}

TEST(RendererMoves, RandomFramesWithMovedBlocksAlwaysEndAsTheFrame) {
  std::mt19937 random(24);
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const ColorMode modes[] = {ColorMode::Ansi16, ColorMode::Palette256, ColorMode::TrueColor};
  for (int run = 0; run < 60; ++run) {
    const TerminalAbilities abilities{.scrollRegion = chance(80), .margins = chance(50),
                                      .backColorErase = chance(60), .eraseLine = chance(60),
                                      .eraseCharacters = chance(60), .repeatCharacter = chance(60)};
    const int columns = chance(75) ? 80 : 83;
    VideoScreen screen(modes[run % 3], abilities, columns);
    pc::Video& video = screen.video;
    // Blocks of like cells and of blanks beside random ones, so that runs,
    // erases and moves all have work.
    for (int i = 0; i < pc::kPageCells; ++i)
      video.page(0)[i] = chance(50) ? pc::MakeCell(' ', 0x17) : static_cast<std::uint16_t>(random());
    for (int frame = 0; frame < 40; ++frame) {
      for (int k = any(4); k > 0; --k) {
        const int top = any(24), left = any(80);
        const int bottom = top + 1 + any(24 - top), right = left + any(80 - left);
        const auto attribute = static_cast<std::uint8_t>(chance(50) ? 0x17 : random());
        for (int n = 1 + any(3); n > 0; --n) {
          if (chance(50)) video.scrollUp(top, left, bottom, right, attribute);
          else video.scrollDown(top, left, bottom, right, attribute);
        }
      }
      for (int k = any(30); k > 0; --k) {
        const int row = any(25), column = any(80), length = 1 + any(20);
        const std::uint16_t cell =
            chance(50) ? pc::MakeCell(static_cast<std::uint8_t>(chance(50) ? ' ' : 0xB0), 0x17)
                       : static_cast<std::uint16_t>(random());
        for (int c = column; c < std::min(80, column + length); ++c) video.setCell(0, c, row, cell);
      }
      screen.frame.cursorVisible = chance(50);
      screen.frame.cursorRow = any(25);
      screen.frame.cursorColumn = any(80);
      screen.frame.mouseShown = chance(50);
      screen.frame.mouseRow = any(25);
      screen.frame.mouseColumn = any(80);
      screen.draw();
      SCOPED_TRACE("run " + std::to_string(run) + " frame " + std::to_string(frame));
      screen.expectShown();
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A desktop of 25 lines: the menu bar, the frame filled with the light
// shade, a window with blank rows in its own colours, the bottom bar and the
// message line.
void DrawDesktop(pc::Video& video) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) video.setCell(0, c, r, pc::MakeCell(0xB0, 0x17));
  PutText(video, 0, 0, std::string(" General  Convert  Settings") + std::string(53, ' '), 0x17);
  PutText(video, 0, 1, std::string(80, '\xCD'), 0x17);
  PutText(video, 0, 22, std::string(80, '\xCD'), 0x17);
  PutText(video, 0, 23, " F1 Help  F2 Quit" + std::string(63, ' '), 0x17);
  PutText(video, 0, 24, std::string(80, ' '), 0x07);
  for (int r = 2; r < 22; ++r) {
    video.setCell(0, 0, r, pc::MakeCell(0xB3, 0x17));
    video.setCell(0, 79, r, pc::MakeCell(0xB3, 0x17));
  }
  for (int r = 8; r < 14; ++r) PutText(video, 20, r, std::string(40, ' '), 0x9B);
  PutText(video, 24, 10, "Quorbit, Version 1.0", 0x9F);
}

TEST(RendererFirstScreen, RunsAreRepeatedOrErasedWhereTheTerminalCanAndTheScreenStaysExact) {
  const TerminalAbilities erase{.backColorErase = true, .eraseLine = true, .eraseCharacters = true};
  TerminalAbilities all = erase;
  all.repeatCharacter = true;
  TerminalAbilities noBackColorErase = all;
  noBackColorErase.backColorErase = false;
  struct Case {
    const char* name;
    TerminalAbilities abilities;
    int columns, rows;  // the terminal's
    double mostOfToday; // the bytes, as a part of drawing every cell
  };
  const Case cases[] = {
      {"erases", erase, 80, 25, 1.0},
      {"repeats and erases", all, 80, 25, 0.5},
      {"erases that would fill in the terminal's own colours", noBackColorErase, 80, 25, 0.5},
      {"a wider terminal keeps its own colours beyond the screen", all, 90, 25, 0.5},
      {"a taller terminal keeps its own colours below the screen", all, 80, 30, 0.5},
  };
  for (const ColorMode mode : {ColorMode::Ansi16, ColorMode::Palette256, ColorMode::TrueColor}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Beside it, a renderer that can do nothing but write cells.
      VideoScreen screen(mode, c.abilities, TerminalAbilities{}, c.columns, c.rows);
      DrawDesktop(screen.video);
      const std::string out = screen.draw();
      screen.expectShown();
      EXPECT_LE(static_cast<double>(out.size()), c.mostOfToday * static_cast<double>(screen.plainBytes));
      // The window's blank rows change colour: a run of blanks.
      for (int r = 8; r < 14; ++r) PutText(screen.video, 20, r, std::string(40, ' '), 0x4F);
      screen.draw();
      screen.expectShown();
    }
  }
}

TEST(RendererFirstScreen, ABlankRunIsErasedOrRepeatedWhereThatIsShortest) {
  TerminalAbilities erase{.backColorErase = true, .eraseLine = true, .eraseCharacters = true};
  TerminalAbilities repeat = erase;
  repeat.repeatCharacter = true;
  const struct {
    const char* name;
    TerminalAbilities abilities;
    int from, to;  // the columns of row 5 that turn into blanks of another colour
    std::string sent;
  } cases[] = {
      {"to the end of the row", erase, 30, 79, "\x1b[K"},
      {"inside the row", erase, 30, 59, "\x1b[30X"},
      {"inside the row, repeated", repeat, 30, 59, " \x1b[29b"},
      {"a few, written", repeat, 30, 33, "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoScreen screen(ColorMode::Ansi16, c.abilities);
    for (int r = 0; r < 25; ++r) PutText(screen.video, 0, r, std::string(80, 'x'), 0x17);
    screen.draw();
    PutText(screen.video, c.from, 5, std::string(static_cast<std::size_t>(c.to - c.from + 1), ' '), 0x4E);
    const std::string out = screen.draw();
    screen.expectShown();
    EXPECT_NE(out.find(c.sent), std::string::npos) << Printable(out);
  }
}

}  // namespace
}  // namespace quorbit::term
