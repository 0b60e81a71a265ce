#include "tools/mouse_speed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"

namespace quorbit::test {
namespace {

const std::string kNoChange = "No change made, hit any key or button";

// The cell of a key's digit on 25 lines: keys 7 8 9 on row 7, 4 5 6 on row
// 10, 1 2 3 on row 13, in columns 33, 38 and 43.
struct Cell {
  int column, row;
};
Cell KeyCell(int digit) {
  const int index = digit >= 7 ? digit - 7 : digit >= 4 ? digit - 4 + 3 : digit - 1 + 6;
  return {33 + 5 * (index % 3), 7 + 3 * (index / 3)};
}

class MouseSpeedTest : public ToolScenario {
 protected:
  MouseSpeedTest() : ToolScenario(RunMouseSpeed) {}
  std::string Speed(int r0 = 5) { return RowText(m.pc.video, r0 + 12, 37, 38); }
  bool Saying() { return RowText(m.pc.video, 12).find(kNoChange) != std::string::npos; }
  // The driver's ratio as the dialog left it: the reset values until it is set.
  std::pair<int, int> Ratio() const { return {m.pc.mouse.mickeysX(), m.pc.mouse.mickeysY()}; }
};

TEST_F(MouseSpeedTest, FirstOpeningShowsSpeedFive) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  const pc::Video& v = m.pc.video;
  EXPECT_EQ(m.ctx.helpContext, 10);
  // The window over columns 26-50 and rows 5-19, its shadow right and below.
  EXPECT_EQ(CharAt(v, 5, 26), 0xDA);
  EXPECT_EQ(CharAt(v, 19, 50), 0xD9);
  EXPECT_EQ(RowText(v, 5, 31, 45), "< Mouse Speed >");
  EXPECT_EQ(AttrAt(v, 10, 51) & 0xF0, 0);
  EXPECT_EQ(AttrAt(v, 20, 30) & 0xF0, 0);
  // The keypad.
  EXPECT_EQ(RowText(v, 7, 31, 45), "\xB3 7 \xB3\xB3 8 \xB3\xB3 9 \xB3");
  EXPECT_EQ(RowText(v, 10, 31, 45), "\xB3 4 \xB3\xB3 5 \xB3\xB3 6 \xB3");
  EXPECT_EQ(RowText(v, 13, 31, 45), "\xB3 1 \xB3\xB3 2 \xB3\xB3 3 \xB3");
  EXPECT_EQ(AttrAt(v, 7, 33), 0x1F);
  // The current speed in its double frame.
  EXPECT_EQ(RowText(v, 15, 32, 44), "Current Speed");
  EXPECT_EQ(AttrAt(v, 15, 32), 0x14);
  EXPECT_EQ(RowText(v, 16, 36, 40), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(RowText(v, 18, 36, 40), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(Speed(), " 5");
  EXPECT_EQ(AttrAt(v, 17, 38), 0x14);
  EXPECT_EQ(AttrAt(v, 17, 36), 0x17);
}

struct ChoiceCase {
  const char* name;
  std::function<void(ScriptedDevice&)> choose;
  int speed;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class MouseSpeedChoices : public MouseSpeedTest, public ::testing::WithParamInterface<ChoiceCase> {};

// One choice sets the ratio 11 - speed and twice that, and closes; the next
// opening shows it.
TEST_P(MouseSpeedChoices, SetTheRatioAndClose) {
  GetParam().choose(script());
  EXPECT_EQ(Run(), Outcome::Returned);
  const int value = 11 - GetParam().speed;
  EXPECT_EQ(m.ctx.mouseSpeed, value);
  EXPECT_EQ(Ratio(), std::make_pair(value, 2 * value));
  EXPECT_EQ(FirstDifference(before, Cells(m)), "") << ScreenDump(m.pc.video);
  EXPECT_EQ(m.ctx.helpContext, 11);
  EXPECT_EQ(m.ctx.windows.windows[1].state, 0);
  EXPECT_TRUE(m.device.scriptDone());

  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(Speed(), " " + std::to_string(GetParam().speed));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MouseSpeedChoices,
    ::testing::Values(
        ChoiceCase{"Nine", [](ScriptedDevice& s) { s.key('9'); }, 9},
        ChoiceCase{"One", [](ScriptedDevice& s) { s.key('1'); }, 1},
        ChoiceCase{"Five", [](ScriptedDevice& s) { s.key('5'); }, 5},
        ChoiceCase{"AltOne", [](ScriptedDevice& s) { s.altKey('1'); }, 1},
        ChoiceCase{"AltSeven", [](ScriptedDevice& s) { s.altKey('7'); }, 7},
        // Alt with Shift too: the digit counts once every shift key is up.
        ChoiceCase{"AltShiftThree",
                   [](ScriptedDevice& s) {
                     s.shift(8 | 2).scan(pc::kScanAlt1 + 2).shiftAfterRead(2).shift(0);  // Alt+3
                   },
                   3},
        ChoiceCase{"ClickSeven", [](ScriptedDevice& s) { s.click(KeyCell(7).column, 7); }, 7},
        ChoiceCase{"ClickTwoTopLeft",
                   [](ScriptedDevice& s) { s.click(KeyCell(2).column - 2, KeyCell(2).row - 1); }, 2},
        ChoiceCase{"ClickSixBottomRight",
                   [](ScriptedDevice& s) { s.click(KeyCell(6).column + 2, KeyCell(6).row + 1); }, 6},
        ChoiceCase{"AfterKeysThatAreNoSpeed",
                   [](ScriptedDevice& s) {
                     s.keys("a0x ").scan(pc::kScanUp).scan(pc::kScanF10).key(13).key(8).key('4');
                   },
                   4}),
    [](const ::testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

TEST_F(MouseSpeedTest, OtherKeysAndClicksBesideTheKeysKeepItOpen) {
  script().keys("a0x-").scan(pc::kScanUp).scan(pc::kScanF1).scan(pc::kScanF10).key(13).key(9).key(' ');
  script().altKey('a');
  // The window's corner, left and right of the keys, below them, the speed
  // display, outside the window, the bottom bar's "F1 Help".
  script().click(27, 6).click(30, 10).click(46, 10).click(38, 15).click(38, 17).click(10, 10);
  script().click(3, 24);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.mouseSpeed, 6);
  EXPECT_EQ(Ratio(), std::make_pair(8, 16));  // as the driver keeps it
  EXPECT_EQ(m.ctx.helpContext, 10);
  EXPECT_FALSE(Saying());
}

class MouseSpeedNoChange : public MouseSpeedTest, public ::testing::WithParamInterface<ScriptCase> {};

// Escape or a right click change nothing and say so until a new key or
// button; the key that dismisses the message is taken.
TEST_P(MouseSpeedNoChange, SaysSoUntilAKeyAndTakesIt) {
  GetParam().play(script());
  bool said = false;
  script().elapse(2000).then([&] { said = Saying(); }).key('7');
  EXPECT_EQ(Run(), Outcome::Returned);
  EXPECT_TRUE(said) << ScreenDump(m.pc.video);
  EXPECT_EQ(m.ctx.lastKey, "");
  EXPECT_TRUE(m.pc.keyboard.empty());
  EXPECT_EQ(m.ctx.mouseSpeed, 6);
  EXPECT_EQ(Ratio(), std::make_pair(8, 16));
  EXPECT_EQ(FirstDifference(before, Cells(m)), "") << ScreenDump(m.pc.video);
  EXPECT_TRUE(m.device.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MouseSpeedNoChange,
    ::testing::Values(
        ScriptCase{"Escape", [](ScriptedDevice& s) { s.key(27); }},
        ScriptCase{"RightClick", [](ScriptedDevice& s) { s.click(38, 10, kRightButton); }},
        // Held a while: the message waits for the release, then for a key.
        ScriptCase{"RightButtonHeld",
                   [](ScriptedDevice& s) {
                     s.mouseMove(60, 20).press(kRightButton).elapse(1500);
                     s.mouseMove(61, 20).release(kRightButton);
                   }}),
    CaseName);

struct HeightCase {
  int lines;
  int row;  // of the window's top
};

TEST(MouseSpeedHeights, TheWindowIsCentredOnTheScreen) {
  for (const HeightCase& c : {HeightCase{25, 5}, HeightCase{43, 14}, HeightCase{50, 18}}) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    Machine m;
    m.useDefaults();
    m.ctx.screenLines = c.lines;
    m.pc.video.setLines(c.lines);
    m.device.click(38, c.row + 8);  // key 2
    EXPECT_EQ(m.run([&] { RunMouseSpeed(m.ctx); }), Outcome::Returned);
    EXPECT_EQ(m.ctx.mouseSpeed, 9);
    m.device.key(27);  // the message that follows is left waiting
    EXPECT_EQ(m.run([&] { RunMouseSpeed(m.ctx); }), Outcome::OutOfScript);
    EXPECT_EQ(CharAt(m.pc.video, c.row, 26), 0xDA) << ScreenDump(m.pc.video);
    EXPECT_EQ(RowText(m.pc.video, c.row, 31, 45), "< Mouse Speed >");
    EXPECT_EQ(RowText(m.pc.video, c.row + 12, 37, 38), " 2");
  }
}

}  // namespace
}  // namespace quorbit::test
