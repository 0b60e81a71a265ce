// The shape of a scenario: a piece of program code runs on a fresh machine,
// the scripted device feeds it keys and the passing of time, and the test
// reads the screen back.
#include <gtest/gtest.h>

#include <string>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"

namespace quorbit::test {
namespace {

// A small program loop: the clock in the top right corner kept current,
// typed characters echoed on row 3, extended keys shown by their scan code
// on row 5, Esc ends the loop.
void EchoLoop(Context& ctx) {
  std::string shown;
  int column = 1;
  for (;;) {
    const std::string now = ctx.pc.clock.timeText();
    if (now != shown) {
      shown = now;
      ctx.pc.console.setColor(15, 1);
      ctx.pc.console.locate(1, 73, false);
      ctx.pc.console.print(now);
    }
    const std::string key = ctx.pc.keyboard.read();
    if (key.empty()) continue;
    if (key == "\x1B") return;
    ctx.pc.console.setColor(7, 0);
    if (key.size() == 2) {
      ctx.pc.console.locate(5, 1, false);
      ctx.pc.console.print("scan " + std::to_string(static_cast<unsigned char>(key[1])) + " ");
      continue;
    }
    ctx.pc.console.locate(3, column++, false);
    ctx.pc.console.print(key);
  }
}

TEST(Scenario, KeysAndTimeGoInTheScreenComesOut) {
  Machine m;  // the scripted clock starts at 10:00:00
  std::string clockThen, rowThen;
  m.device.keys("ab")
      .elapse(2500)
      .then([&] {  // runs while the program waits, 2.5 s later
        clockThen = RowText(m.pc.video, 1, 73, 80);
        rowThen = RowText(m.pc.video, 3, 1, 3);
      })
      .key('c')
      .scan(pc::kScanF1)
      .elapse(1000)
      .key('\x1B');
  ASSERT_EQ(m.run([&] { EchoLoop(m.ctx); }), Outcome::Returned);
  EXPECT_EQ(clockThen, "10:00:02");
  EXPECT_EQ(rowThen, "ab ");
  EXPECT_EQ(RowText(m.pc.video, 3, 1, 3), "abc");
  EXPECT_EQ(RowText(m.pc.video, 5, 1, 7), "scan 59");
  EXPECT_EQ(RowText(m.pc.video, 1, 73, 80), "10:00:03");
  EXPECT_EQ(AttrAt(m.pc.video, 1, 73), 0x1F);
  EXPECT_EQ(AttrAt(m.pc.video, 3, 1), 0x07);
}

TEST(Scenario, AProgramStillWaitingWhenTheScriptEndsIsReported) {
  Machine m;
  m.device.keys("xy");
  EXPECT_EQ(m.run([&] { EchoLoop(m.ctx); }), Outcome::OutOfScript);
  EXPECT_EQ(RowText(m.pc.video, 3, 1, 2), "xy");
}

}  // namespace
}  // namespace quorbit::test
