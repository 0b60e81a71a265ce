// How the machine turns the program's busy polling into sleeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"

namespace quorbit::pc {
namespace {

using test::Machine;
using test::Outcome;

TEST(IdleTest, AnIdleKeyLoopSleepsUntilTheNextSecondAndSeesEveryKeyInOrder) {
  Machine m;
  m.device.key('a').elapse(2500).key('b').scan(kScanUp);
  std::string seen;
  std::vector<std::string> times;
  Outcome o = m.run([&] {
    while (seen.size() < 4) {
      std::string k = m.pc.keyboard.read();
      if (k.empty()) {
        std::string t = m.pc.clock.timeText();
        if (times.empty() || times.back() != t) times.push_back(t);
      }
      seen += k;
    }
  });
  ASSERT_EQ(o, Outcome::Returned);
  EXPECT_EQ(seen, std::string("ab\0H", 4));
  // The loop slept through the pause a second at a time and saw each second.
  EXPECT_EQ(times, (std::vector<std::string>{"10:00:00", "10:00:01", "10:00:02"}));
  EXPECT_LT(m.device.waits(), 20);
}

TEST(IdleTest, RepeatedReadsOfTheShiftFlagsAnswerWhatTheySawBeforeAnySleep) {
  Machine m;
  m.device.shift(8 | 2).scan(kScanAltA).shift(0);
  int first = -1, second = -1, third = -1;
  Outcome o = m.run([&] {
    std::string k;
    while ((k = m.pc.keyboard.read()).empty()) {
    }
    first = m.pc.keyboard.shiftFlags();
    second = m.pc.keyboard.shiftFlags();
    third = m.pc.keyboard.shiftFlags();  // sleeps after reading: the release comes in then
    while (m.pc.keyboard.shiftFlags() != 0) {
    }
  });
  ASSERT_EQ(o, Outcome::Returned);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 10);
  EXPECT_EQ(third, 10);
}

// A wait for Alt to go up ends on the read that finds it up; the two reads
// of the same flags that follow on the way back to the keyboard are not a
// program idling, and must not hold up the key typed meanwhile until the
// next second.
TEST(IdleTest, TheReadThatFindsAChangeIsNotOneOfTheQuietOnes) {
  Machine m;
  m.device.shift(8).elapse(200).key('s').shift(0);
  std::int64_t before = -1, after = -1;
  std::string k;
  Outcome o = m.run([&] {
    while (m.pc.keyboard.shiftFlags() == 0) {
    }
    while (m.pc.keyboard.shiftFlags() != 0) {
    }
    before = m.device.monotonicMs();
    m.pc.keyboard.shiftFlags();
    m.pc.keyboard.shiftFlags();
    after = m.device.monotonicMs();
    k = m.pc.keyboard.read();
  });
  ASSERT_EQ(o, Outcome::Returned);
  EXPECT_EQ(after, before) << "two more reads of the flags slept";
  EXPECT_EQ(k, "s");
}

TEST(IdleTest, APollThatFindsNothingPresentsTheScreenBeforeItSleeps) {
  Machine m;
  m.device.elapse(1000);
  Outcome o = m.run([&] {
    while (m.pc.clock.timeText() != "10:00:01") {
    }
  });
  ASSERT_EQ(o, Outcome::Returned);
  EXPECT_GE(m.device.presents(), 1);
  EXPECT_EQ(m.device.presents(), m.device.waits());
}

}  // namespace
}  // namespace quorbit::pc
