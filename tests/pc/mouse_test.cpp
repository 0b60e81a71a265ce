// The mouse driver's services, with the mouse driven by the scripted device.
#include "pc/mouse.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace quorbit::pc {
namespace {

using test::Machine;
using test::Outcome;

// Polls the driver, as the program's loops do, until the script has been
// played.
void PlayScript(Machine& m) {
  ASSERT_EQ(m.run([&] {
    while (!m.device.scriptDone()) m.pc.mouse.status();
  }),
            Outcome::Returned);
}

TEST(Mouse, ShowHideCounterNeverRisesAboveZero) {
  Machine m;
  Mouse& mouse = m.pc.mouse;
  EXPECT_EQ(mouse.reset(), -1);
  EXPECT_FALSE(mouse.cursorShown());
  mouse.show();
  EXPECT_TRUE(mouse.cursorShown());
  mouse.show();  // a show too many does not need two hides
  EXPECT_EQ(mouse.counter(), 0);
  mouse.hide();
  mouse.hide();
  EXPECT_EQ(mouse.counter(), -2);
  mouse.show();
  EXPECT_FALSE(mouse.cursorShown());
  mouse.show();
  EXPECT_TRUE(mouse.cursorShown());
  mouse.hide();
  EXPECT_EQ(mouse.reset(), -1);  // reset hides it again
  EXPECT_EQ(mouse.counter(), -1);
}

TEST(Mouse, StatusAndPressesInVirtualPixels) {
  Machine m;
  m.pc.mouse.reset();
  m.device.mouseMove(11, 6).press(0).release(0).click(21, 3, 0).press(1);
  m.device.click(31, 4, 0);
  MouseStatus s;
  MousePressInfo left, right, again;
  ASSERT_EQ(m.run([&] {
    do s = m.pc.mouse.status();
    while (s.buttons != 2);
    left = m.pc.mouse.pressInfo(0);
    right = m.pc.mouse.pressInfo(1);
    while (m.pc.mouse.status().buttons != 3) {  // left down again, right still held
    }
    again = m.pc.mouse.pressInfo(0);
  }),
            Outcome::Returned);
  EXPECT_EQ(s.x, 160);  // column 21 -> cell 20 -> 20 * 8
  EXPECT_EQ(s.y, 16);
  EXPECT_EQ(left.count, 2);
  EXPECT_EQ(left.x, 160);  // where the last press was
  EXPECT_EQ(left.y, 16);
  EXPECT_EQ(left.buttons, 2);
  EXPECT_EQ(right.count, 1);
  // The count started again at the last call.
  EXPECT_EQ(again.count, 1);
  EXPECT_EQ(again.x, 240);
  EXPECT_EQ(again.y, 24);
}

TEST(Mouse, VerticalRangeClampsThePointer) {
  Machine m;
  m.pc.mouse.reset();
  m.pc.video.setLines(50);
  m.pc.mouse.setVerticalRange(0, 49 * 8);
  m.device.mouseMove(1, 50);
  PlayScript(m);
  EXPECT_EQ(m.pc.mouse.y(), 392);

  // Back to 25 rows: the pointer is pulled into the range at once.
  m.pc.mouse.setVerticalRange(24 * 8, 0);  // given the wrong way round
  EXPECT_EQ(m.pc.mouse.minY(), 0);
  EXPECT_EQ(m.pc.mouse.maxY(), 192);
  EXPECT_EQ(m.pc.mouse.y(), 192);
  m.device.mouseMove(80, 40);
  PlayScript(m);
  EXPECT_EQ(m.pc.mouse.y(), 192);
  EXPECT_EQ(m.pc.mouse.x(), 632);
}

TEST(Mouse, TheWheelCountsNotchesUntilAskedAndOnlyTheAskingResetsThem) {
  Machine m;
  Mouse& mouse = m.pc.mouse;
  mouse.reset();
  m.device.wheel(-1).wheel(-2).wheel(1).press(0).release(0);
  PlayScript(m);
  mouse.pressInfo(0);
  EXPECT_EQ(mouse.wheelSteps(), -2) << "status and press reads leave the count";
  EXPECT_EQ(mouse.wheelSteps(), 0);
  m.device.wheel(5);
  PlayScript(m);
  mouse.reset();
  EXPECT_EQ(mouse.wheelSteps(), 0) << "a reset starts the count again";
  m.device.wheel(30000).wheel(30000).wheel(2147483647);
  PlayScript(m);
  EXPECT_EQ(mouse.wheelSteps(), 32767) << "the count stops at its register's end";
  m.device.wheel(-2147483647).wheel(-5);
  PlayScript(m);
  EXPECT_EQ(mouse.wheelSteps(), -32768);
}

TEST(Mouse, SettingsReachTheDriver) {
  Machine m;
  m.pc.mouse.reset();
  m.pc.mouse.setTextCursor(0, 0xFFFF, 0xFF00);
  m.pc.mouse.setMickeyRatio(4, 8);
  EXPECT_EQ(m.pc.mouse.screenMask(), 0xFFFF);
  EXPECT_EQ(m.pc.mouse.cursorMask(), 0xFF00);
  EXPECT_EQ(m.pc.mouse.mickeysX(), 4);
  EXPECT_EQ(m.pc.mouse.mickeysY(), 8);
}

TEST(Mouse, WithoutADriverEverythingDoesNothing) {
  test::ScriptedDevice::Options options;
  options.mouse = false;
  Machine m(options);
  Mouse& mouse = m.pc.mouse;
  EXPECT_EQ(mouse.reset(), 0);
  mouse.show();
  mouse.show();
  EXPECT_FALSE(mouse.cursorShown());
  mouse.setVerticalRange(0, 8);
  mouse.setMickeyRatio(1, 1);
  EXPECT_EQ(mouse.maxY(), 199);
  EXPECT_EQ(mouse.mickeysX(), 8);

  // The hand on the desk moves nothing the program could see.
  m.device.mouseMove(11, 6).press(0).wheel(3);
  ASSERT_EQ(m.run([&] {
    while (!m.device.scriptDone()) m.pc.keyboard.read();
  }),
            Outcome::Returned);
  const MouseStatus s = mouse.status();
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(mouse.pressInfo(0).count, 0);
  EXPECT_EQ(mouse.wheelSteps(), 0);
}

}  // namespace
}  // namespace quorbit::pc
