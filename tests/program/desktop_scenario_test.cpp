// The whole program on the scripted device: the desktop in its three
// heights, the start-up banner, the quit question and the main loop.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "program/program.h"
#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"

namespace quorbit::test {
namespace {

// Text white (7) on blue (1), windows cyan (3), cursor red (4): the window
// colour differs from the background so that mix-ups show.
constexpr int kT = 7, kB = 1, kW = 3, kC = 4;
constexpr int kBars = kB * 16 + kT;    // 0x17
constexpr int kFrame = kW * 16 + kT;   // 0x37
constexpr int kReversed = kT * 16 + kB;  // 0x71

class Desktop : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { dir.write("QUORBIT.CFG", ConfigBytes(lines(), kT, kB, kW, kC)); }
  int lines() const { return GetParam(); }
  Outcome start() { return m.run([&] { RunProgram(m.ctx); }); }
  const pc::Video& video() const { return m.pc.video; }

  WorkDir dir;
  Machine m;
};

// The banner's box: "Quorbit, Version 1.0" is 20 wide, so the box starts at
// column 29; it is five rows high, its top row (lines - 5) / 2 rounded to
// the nearest, halves to the even neighbour.
int BannerRow(int lines) {
  int twice = lines - 5;
  int row = twice / 2;
  if (twice % 2 != 0 && row % 2 != 0) ++row;
  return row;
}

TEST_P(Desktop, HasItsBarsFrameAndShade) {
  m.device.key(' ');
  ASSERT_EQ(start(), Outcome::OutOfScript);
  const int L = lines();
  const auto& v = video();
  ASSERT_EQ(v.lines(), L);

  // Menu bar: titles at columns 1, 10 and 19, the clock at 68-80.
  EXPECT_EQ(RowText(v, 1, 1, 30), "General  Convert  Settings    ") << ScreenDump(v);
  EXPECT_EQ(RowText(v, 1, 76, 80), " Time");
  EXPECT_EQ(CharAt(v, 1, 70), ':');
  EXPECT_EQ(CharAt(v, 1, 73), ':');
  EXPECT_EQ(AttrAt(v, 1, 1), kBars);
  EXPECT_EQ(AttrAt(v, 1, 40), kBars);
  EXPECT_EQ(AttrAt(v, 1, 80), kBars);

  // The work area's frame, double lines across and single lines down, with
  // the light shade inside, from row 2 to row L - 2.
  EXPECT_EQ(CharAt(v, 2, 1), 0xD5);
  EXPECT_EQ(CharAt(v, 2, 40), 0xCD);
  EXPECT_EQ(CharAt(v, 2, 80), 0xB8);
  EXPECT_EQ(CharAt(v, L - 2, 1), 0xD4);
  EXPECT_EQ(CharAt(v, L - 2, 40), 0xCD);
  EXPECT_EQ(CharAt(v, L - 2, 80), 0xBE);
  for (int row = 3; row <= L - 3; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(CharAt(v, row, 1), 0xB3);
    EXPECT_EQ(CharAt(v, row, 80), 0xB3);
    EXPECT_EQ(RowText(v, row, 2, 79), std::string(78, '\xB0'));
    EXPECT_EQ(AttrAt(v, row, 1), kFrame);
    EXPECT_EQ(AttrAt(v, row, 40), kFrame);
  }
  EXPECT_EQ(AttrAt(v, 2, 1), kFrame);
  EXPECT_EQ(AttrAt(v, L - 2, 80), kFrame);

  // Bottom bar and message line.
  EXPECT_EQ(RowText(v, L - 1, 1, 20), "F1 Help  F2 Quit    ");
  EXPECT_EQ(AttrAt(v, L - 1, 1), kBars);
  EXPECT_EQ(AttrAt(v, L - 1, 80), kBars);
  EXPECT_EQ(RowText(v, L), std::string(80, ' '));
  EXPECT_EQ(AttrAt(v, L, 1), kBars);

  // The mouse is limited to the screen's rows.
  EXPECT_EQ(m.pc.mouse.maxY(), (L - 1) * 8);
}

TEST_P(Desktop, ShowsTheBannerCentredUntilAKey) {
  const int row = BannerRow(lines());
  bool shown = false;
  m.device
      .then([&] {
        shown = true;
        const auto& v = video();
        EXPECT_EQ(RowText(v, row + 2, 31, 50), "Quorbit, Version 1.0") << ScreenDump(v);
        EXPECT_EQ(AttrAt(v, row + 2, 31), kReversed);
        EXPECT_EQ(CharAt(v, row, 29), 0xDA);
        EXPECT_EQ(CharAt(v, row + 4, 52), 0xD9);
        EXPECT_EQ(CharAt(v, row + 2, 28), 0xB0);  // the desktop left of it
      })
      .key('x');
  ASSERT_EQ(start(), Outcome::OutOfScript);
  EXPECT_TRUE(shown);
  const auto& v = video();
  // Gone without a trace, and the key that dismissed it went with it.
  EXPECT_EQ(RowText(v, row + 2, 2, 79), std::string(78, '\xB0')) << ScreenDump(v);
  EXPECT_EQ(AttrAt(v, row + 2, 31), kFrame);
  EXPECT_EQ(m.ctx.lastKey, "");
}

// The only orderly way out: the screen back to 25 lines, white on black,
// cleared, the mouse cursor hidden, blinking on again.
TEST_P(Desktop, QuitYesEndsCleanly) {
  bool asked = false;
  m.device.key(' ')
      .scan(pc::kScanF2)
      .then([&] {
        asked = true;
        EXPECT_NE(ScreenDump(video()).find("Would you like to Quit ?"), std::string::npos)
            << ScreenDump(video());
        EXPECT_EQ(m.ctx.helpContext, 4);
      })
      .key('\r');
  ASSERT_EQ(start(), Outcome::Ended);
  EXPECT_TRUE(asked);
  const auto& v = video();
  EXPECT_EQ(v.lines(), 25);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(v, row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(AttrAt(v, row, 1), 0x07);
    EXPECT_EQ(AttrAt(v, row, 80), 0x07);
  }
  EXPECT_EQ(m.pc.video.cursorRow(), 0);
  EXPECT_FALSE(m.pc.mouse.cursorShown());
  EXPECT_TRUE(m.pc.video.blinking());
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, Desktop, ::testing::Values(25, 43, 50),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::to_string(param.param) + "Lines";
                         });

// The program started on the desktop of 25 lines.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("QUORBIT.CFG", ConfigBytes(25, kT, kB, kW, kC)); }
  Outcome start() { return m.run([&] { RunProgram(m.ctx); }); }
  WorkDir dir;
  Machine m;
};

// The question's box on 25 lines: columns 27 to 54, rows 10 to 16.
void ExpectQuitBox(const pc::Video& v) {
  EXPECT_EQ(RowText(v, 12, 29, 52), "Would you like to Quit ?") << ScreenDump(v);
  EXPECT_EQ(CharAt(v, 10, 27), 0xDA);
  EXPECT_EQ(CharAt(v, 10, 54), 0xBF);
  EXPECT_EQ(CharAt(v, 16, 27), 0xC0);
  EXPECT_EQ(CharAt(v, 16, 54), 0xD9);
  EXPECT_EQ(RowText(v, 15, 32, 38), "< Yes >");
  EXPECT_EQ(RowText(v, 15, 44, 49), "< No >");
}

// One way to the quit question from the desktop and its answer: Yes ends
// the program; No and Esc go back to the desktop as it was.
struct QuitCase {
  const char* name;
  std::function<void(ScriptedDevice&)> ask;
  std::string answer;  // its keys
  bool ends;
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Quit : public MainLoop, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, AskedAndAnswered) {
  const QuitCase& c = GetParam();
  std::string before;
  bool asked = false;
  m.device.key(' ').then([&] { before = RowText(m.pc.video, 12, 1, 80); });
  c.ask(m.device);
  m.device
      .then([&] {
        asked = true;
        ExpectQuitBox(m.pc.video);
        EXPECT_EQ(m.ctx.helpContext, 4);
      })
      .keys(c.answer);
  if (!c.ends) {
    m.device.then([&] {
      // Back in the main loop's wait.
      EXPECT_EQ(m.ctx.helpContext, 11);
      EXPECT_EQ(RowText(m.pc.video, 12, 1, 80), before);
    });
  }
  EXPECT_EQ(start(), c.ends ? Outcome::Ended : Outcome::OutOfScript);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(m.device.scriptDone());
}

void PressF2(ScriptedDevice& d) { d.scan(pc::kScanF2); }
void ClickF2Quit(ScriptedDevice& d) { d.click(12, 24); }  // on the bottom bar
void ChooseGeneralQuit(ScriptedDevice& d) { d.altKey('g').key('Q'); }

INSTANTIATE_TEST_SUITE_P(
    Ways, Quit,
    ::testing::Values(QuitCase{"F2TabEnter", PressF2, "\t\r", false},
                      QuitCase{"F2Escape", PressF2, "\x1b", false},
                      QuitCase{"F2No", PressF2, "N", false},
                      QuitCase{"BottomBarEnter", ClickF2Quit, "\r", true},
                      QuitCase{"GeneralMenuEnter", ChooseGeneralQuit, "\r", true}),
    [](const ::testing::TestParamInfo<QuitCase>& i) { return std::string(i.param.name); });

// An Alt hot key that reaches the main loop (Alt held with Shift, so the
// event loop does not open the menus) runs its item, then the loop waits
// for Alt to be released.
TEST_F(MainLoop, AnAltShiftHotKeyRunsItsItem) {
  bool ran = false;
  m.device.key(' ')
      .shift(8 | 2)
      .scan(pc::kScanAltA)  // with Shift
      .then([&] {  // the lists wait for their first page to be turned
        ran = true;
        EXPECT_EQ(m.ctx.helpContext, 6);
        EXPECT_EQ(RowText(m.pc.video, 25, 1, 17), "PgDn/Left Mouse f") << ScreenDump(m.pc.video);
      })
      .shift(0);
  EXPECT_EQ(start(), Outcome::OutOfScript);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(m.device.scriptDone());
}

// Keys typed ahead while the menu was still open are all in the keyboard
// buffer when the byte coder starts: it must take them at once, not sleep
// with them waiting until the next input comes.
using TypedAhead = MainLoop;

TEST_F(TypedAhead, ByteCoderTakesKeysTypedBeforeItOpened) {
  std::string pattern;
  std::string title;
  m.device.key(' ')
      .altKey('c')
      .then([&] {
        m.pc.keyboard.push(0, pc::kScanUp);  // from Calculate base to Byte coder
        m.pc.keyboard.push('\r', 28);
        for (char bit : std::string("7654")) m.pc.keyboard.push(static_cast<std::uint8_t>(bit), 0);
      })
      .shift(0)
      .then([&] {
        title = RowText(m.pc.video, 4, 34, 47);
        pattern = RowText(m.pc.video, 13, 28, 35);
      });
  EXPECT_EQ(start(), Outcome::OutOfScript);
  EXPECT_EQ(title, "< Byte Coder >") << ScreenDump(m.pc.video);
  EXPECT_EQ(pattern, "11110000");
  EXPECT_TRUE(m.device.scriptDone());
}

}  // namespace
}  // namespace quorbit::test
