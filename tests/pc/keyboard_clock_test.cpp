// The keyboard buffer and the clock as the program's polling loops read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"

namespace quorbit::pc {
namespace {

using test::Machine;
using test::Outcome;

TEST(Keyboard, ReadGivesWhatInkeyGives) {
  Machine m;
  m.device.key('a').scan(kScanUp).key('\r').key('\x1B');
  std::vector<std::string> keys;
  ASSERT_EQ(m.run([&] {
    while (keys.size() < 4) {
      std::string k = m.pc.keyboard.read();
      // An empty string means no key was waiting, so only real keystrokes are kept.
      if (!k.empty()) keys.push_back(k);
    }
  }),
            Outcome::Returned);
  // The explicit length 2 keeps the leading NUL of the extended key, where a plain literal would
  // end at once.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", std::string("\0H", 2), "\r", "\x1B"}));
}

TEST(Keyboard, TheBufferHoldsFifteenKeystrokes) {
  Machine m;
  // Seventeen pushes offer a to q. The first fifteen stay, a to o, and the late p and q are
  // dropped without displacing older keys.
  for (int i = 0; i < 17; ++i) m.pc.keyboard.push(static_cast<std::uint8_t>('a' + i), 0);
  std::string typed;
  for (int i = 0; i < 15; ++i) typed += m.pc.keyboard.read();
  EXPECT_EQ(typed, "abcdefghijklmno");
  EXPECT_TRUE(m.pc.keyboard.empty());
}

TEST(Keyboard, ShiftFlags) {
  Machine m;
  m.device.shift(kAlt | kShiftLeft);
  ASSERT_EQ(m.run([&] {
    while (m.pc.keyboard.shiftFlags() == 0) {
    }
  }),
            Outcome::Returned);
  // The two flags add up to 10, and the loop above ends only once the device has delivered them.
  EXPECT_EQ(m.pc.keyboard.peekFlags(), 10);
}

TEST(Clock, TimeDateAndTicksFollowTheDevice) {
  Machine m;  // 2026-12-23 10:00:00
  EXPECT_EQ(m.pc.clock.timeText(), "10:00:00");
  EXPECT_EQ(m.pc.clock.dateText(), "12-23-2026");
  EXPECT_EQ(m.pc.clock.ticks(), 655433);  // 36000 s at 1573040 ticks a day
  // The key comes after the pause, so the loop below ends only when 61.5 seconds have passed. The
  // text drops the half second and shows 10:01:01, while seconds() keeps it to within 0.1.
  m.device.elapse(61500).key(' ');
  ASSERT_EQ(m.run([&] {
    while (m.pc.keyboard.read().empty()) {
    }
  }),
            Outcome::Returned);
  EXPECT_EQ(m.pc.clock.timeText(), "10:01:01");
  EXPECT_NEAR(m.pc.clock.seconds(), 36061.5, 0.1);
}

TEST(Clock, MidnightStartsANewDay) {
  test::ScriptedDevice::Options options;
  options.start = {2026, 12, 31, 23, 59, 59, 500};
  Machine m(options);
  m.device.elapse(1000).key(' ');
  ASSERT_EQ(m.run([&] {
    while (m.pc.keyboard.read().empty()) {
    }
  }),
            Outcome::Returned);
  EXPECT_EQ(m.pc.clock.timeText(), "00:00:00");
  EXPECT_EQ(m.pc.clock.dateText(), "01-01-2027");
  // Half a second past midnight is about 9 ticks at roughly 18.2 a second, so the count must have
  // restarted with the day.
  EXPECT_LT(m.pc.clock.ticks(), 19);
}

}  // namespace
}  // namespace quorbit::pc
