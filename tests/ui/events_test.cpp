/*
 * Checks what the event functions make of keys, mouse, menu bar and clock. Each test of the event
 * loop queues input on the simulated device, runs the code until it returns, and compares the
 * state left in the context, its current event and the screen cells. The second argument of
 * GetEvent chooses the mode: 1 and -1 serve the desktop and keep the clock running, with -1 making
 * a single pass; 2 hands F1, F2 and F10 back as scan codes; 3, for dialogs, starts help on F1 or a
 * click on F1 Help.
 */
#include "ui/events.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"
#include "ui/menus.h"

namespace quorbit::test {
namespace {

// Time for the program to take in the last input and come to rest.
constexpr int kSettle = 10000;

class EventsTest : public ::testing::Test {
 protected:
  EventsTest() {
    m.useDefaults();
    // With a name set, F1 reports a missing document; an empty name would leave the message line
    // alone.
    m.ctx.helpFileName = "QUORBIT.HYP";
    ReadMenus(m.ctx);
  }
  std::vector<std::uint16_t> Page(int p = 0) const {
    return {m.pc.video.page(p), m.pc.video.page(p) + 25 * 80};
  }
  // Runs code on the script so far, with time to settle at its end.
  Outcome Run(const std::function<void()>& code) {
    // The time is queued behind the input, so a test must script its keys and clicks before
    // calling Run.
    m.device.elapse(kSettle);
    return m.run(code);
  }

  WorkDir dir;  // empty: no help document is found
  Machine m;
};

TEST(AltLetterTest, TurnsAltScanCodesIntoTheirCharacters) {
  struct Case {
    int scan;
    char expected;
  };
  // Many entries sit at the edges between ranges. Scans 104 to 113 give 1 to 10, the scan less
  // 103, so 109 gives 6; a scan with no character gives 0.
  const Case cases[] = {
      {0, 0},      {13, 0},     {14, 8},     {15, 0},     {16, 'Q'},   {17, 'W'},   {18, 'E'},
      {19, 'R'},   {20, 'T'},   {21, 'Y'},   {22, 'U'},   {23, 'I'},   {24, 'O'},   {25, 'P'},
      {26, '\x9A'}, {27, 0},    {29, 0},     {30, 'A'},   {31, 'S'},   {32, 'D'},   {33, 'F'},
      {34, 'G'},   {35, 'H'},   {36, 'J'},   {37, 'K'},   {38, 'L'},   {39, '\x99'}, {40, '\x8E'},
      {41, 0},     {42, 0},     {43, '#'},   {44, 'Z'},   {45, 'X'},   {46, 'C'},   {47, 'V'},
      {48, 'B'},   {49, 'N'},   {50, 'M'},   {51, 0},     {59, 0},     {68, 0},     {103, 0},
      {104, 1},    {105, 2},    {109, 6},    {113, 10},   {114, 0},    {119, 0},    {120, '1'},
      {121, '2'},  {128, '9'},  {129, '0'},  {130, '-'},  {131, 0},    {255, 0},
  };
  Machine m;
  for (const Case& c : cases) {
    m.ctx.lastScan = c.scan;
    // Values that no case expects, so an output left unwritten fails the test.
    m.ctx.lastKey = "stale";
    m.ctx.currentEvent.hotKeyField = '~';
    AltLetter(m.ctx);
    EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, c.expected) << "scan " << c.scan;
    // Even a 0 arrives as a string of one character, not as an empty one.
    EXPECT_EQ(m.ctx.lastKey, std::string(1, c.expected)) << "scan " << c.scan;
  }
}

TEST_F(EventsTest, ReadKeyTakesAnExtendedKeyAsItsScanCode) {
  m.device.scan(pc::kScanUp);
  Outcome o = Run([&] {
    // ReadKey does not wait, so it is polled until either a scan code or a character is there; an
    // extended key fills only the first.
    do ReadKey(m.ctx);
    while (m.ctx.lastScan == 0 && m.ctx.lastKey.empty());
  });
  ASSERT_EQ(o, Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "");
  EXPECT_EQ(m.ctx.lastScan, pc::kScanUp);
  EXPECT_EQ(m.ctx.mouseButtons, 0);
}

TEST_F(EventsTest, GetEventLeavesAnExtendedKeyInTheEvent) {
  m.device.scan(pc::kScanDown);
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 2); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "");
  EXPECT_EQ(m.ctx.lastScan, pc::kScanDown);
  // The event shows a blank where lastKey is empty; an ordinary key, below, in turn leaves the
  // scan code at 0.
  EXPECT_EQ(+m.ctx.currentEvent.keyField, ' ');
  EXPECT_EQ(+m.ctx.currentEvent.scanField, pc::kScanDown);

  m.device.key('q');
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 2); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "q");
  EXPECT_EQ(m.ctx.lastScan, 0);
  EXPECT_EQ(+m.ctx.currentEvent.keyField, 'q');
  EXPECT_EQ(+m.ctx.currentEvent.scanField, 0);
}

TEST_F(EventsTest, ReadMouseGivesOneBasedCells) {
  m.device.mouseMove(30, 7).press();
  Outcome o = Run([&] {
    do ReadKey(m.ctx);
    while (m.ctx.mouseButtons == 0);
  });
  ASSERT_EQ(o, Outcome::Returned);
  EXPECT_EQ(m.ctx.mouseColumn, 30);
  EXPECT_EQ(m.ctx.mouseRow, 7);
  EXPECT_EQ(m.ctx.mouseButtons, 1);
}

TEST_F(EventsTest, WithoutAMouseDriverTheMouseStateStaysAsItWas) {
  Machine bare({.color = true, .mouse = false});
  bare.ctx.screenLines = 25;
  bare.ctx.mousePresent = false;
  bare.ctx.mouseColumn = 5;
  bare.ctx.mouseRow = 6;
  bare.device.key('k');
  ASSERT_EQ((bare.device.elapse(kSettle), bare.run([&] { GetEvent(bare.ctx, 2); })), Outcome::Returned);
  EXPECT_EQ(bare.ctx.lastKey, "k");
  EXPECT_EQ(bare.ctx.mouseColumn, 5);
  EXPECT_EQ(bare.ctx.mouseRow, 6);
  EXPECT_EQ(bare.ctx.mouseButtons, 0);
  // Nothing to wait for: these return at once rather than hang.
  ASSERT_EQ(bare.run([&] {
    WaitMouseMove(bare.ctx);
    WaitMouseRelease(bare.ctx);
  }),
            Outcome::Returned);
}

TEST_F(EventsTest, OnePassReturnsAtOnceWhenNothingHappened) {
  m.ctx.lastKey = "x";
  m.ctx.lastScan = 5;
  m.ctx.mouseButtons = 1;
  // Mode -1 looks once and leaves, so nothing needs to be queued. The stale key, scan code and
  // button set above must be gone all the same.
  ASSERT_EQ(m.run([&] { GetEvent(m.ctx, -1); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "");
  EXPECT_EQ(m.ctx.lastScan, 0);
  EXPECT_EQ(m.ctx.mouseButtons, 0);
  EXPECT_EQ(+m.ctx.currentEvent.keyField, ' ');
  EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
  EXPECT_EQ(CommandText(m.ctx), "");
}

TEST_F(EventsTest, PlainModeGivesF1AndF2BackAsScanCodes) {
  PaintBackdrop(m);
  const auto before = Page();
  int quits = 0;
  m.ctx.hooks.confirmQuit = [&](Context&) { ++quits; };
  for (int scan : {pc::kScanF1, pc::kScanF2}) {
    m.device.scan(scan);
    ASSERT_EQ(Run([&] { GetEvent(m.ctx, 2); }), Outcome::Returned);
    EXPECT_EQ(m.ctx.lastScan, scan);
    EXPECT_EQ(+m.ctx.currentEvent.scanField, scan);
  }
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(Page(), before) << ScreenDump(m.pc.video);
}

TEST_F(EventsTest, DialogModeF1StartsHelpAndHandsBackCharacterZero) {
  PaintBackdrop(m);
  const auto before = Page();
  // Help limits the mouse to the screen's rows again afterwards; the
  // driver's own range reaches further.
  ASSERT_EQ(m.pc.mouse.maxY(), 199);
  m.device.scan(pc::kScanF1);
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 3); }), Outcome::Returned);
  // A string of one NUL, not an empty one, so a caller that waits for a key sees that something
  // came in.
  EXPECT_EQ(m.ctx.lastKey, std::string(1, '\0'));
  EXPECT_EQ(m.ctx.lastScan, 0);
  EXPECT_EQ(+m.ctx.currentEvent.scanField, 0);
  // No document: help drew nothing, but the screen was saved for it, and
  // the message line says why.
  const auto now = Page();
  // The last 80 cells are left out, as row 25 now carries the message.
  EXPECT_TRUE(std::equal(before.begin(), before.end() - 80, now.begin())) << ScreenDump(m.pc.video);
  EXPECT_EQ(RowText(m.pc.video, 25, 1, 49), "Help is not available: QUORBIT.HYP was not found.");
  EXPECT_EQ(Page(1), before);
  // The driver counts 8 units a row, so the limit is the top of row 25, 24 * 8 = 192 against 199
  // before. Other tests here read this limit to tell whether help was started.
  EXPECT_EQ(m.pc.mouse.maxY(), 24 * 8);
  EXPECT_EQ(m.pc.mouse.cursorShown(), true);
}

TEST_F(EventsTest, DialogModeClickOnF1HelpStartsHelpWithThatCommand) {
  m.device.click(4, 24);
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 3); }), Outcome::Returned);
  EXPECT_EQ(CommandText(m.ctx), "F1 Help");
  EXPECT_EQ(m.ctx.mouseButtons, 0);
  EXPECT_EQ(m.pc.mouse.maxY(), 24 * 8);
}

TEST_F(EventsTest, DialogModeClickBesideF1HelpIsAnOrdinaryClick) {
  // Column 8 is already outside the command that column 4 hits in the test above.
  m.device.mouseMove(8, 24).press();
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 3); }), Outcome::Returned);
  EXPECT_EQ(CommandText(m.ctx), "");
  EXPECT_EQ(m.ctx.mouseButtons, 1);
  EXPECT_EQ(m.pc.mouse.maxY(), 199);  // no help
}

TEST_F(EventsTest, DesktopF1ShowsHelpAndGoesOnWaiting) {
  DrawMenuBar(m.ctx, 0);
  // F1 is dealt with inside the wait, so a second key is needed to make GetEvent return.
  m.device.scan(pc::kScanF1).key('z');
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "z");
  EXPECT_EQ(m.pc.mouse.maxY(), 24 * 8);
  EXPECT_EQ(m.ctx.menuLatch, 0);
}

TEST_F(EventsTest, DesktopF2AsksTheQuitQuestion) {
  DrawMenuBar(m.ctx, 0);
  int quits = 0;
  m.ctx.hooks.confirmQuit = [&](Context& ctx) {
    ++quits;
    ctx.lastScan = 0;  // the question's own box takes the answer
  };
  m.device.scan(pc::kScanF2).key('z');
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(m.ctx.lastKey, "z");
}

TEST_F(EventsTest, DesktopAltLetterComesBackAsHotKey) {
  DrawMenuBar(m.ctx, 0);
  m.device.altKey('q');
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
  // The letter is upper case although q was pressed, because it is derived from the scan code, and
  // it appears in three places: hot key, last key and key field.
  EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, 'Q');
  EXPECT_EQ(m.ctx.lastKey, "Q");
  EXPECT_EQ(+m.ctx.currentEvent.keyField, 'Q');
  EXPECT_EQ(CommandText(m.ctx), "");
  // The hot letters are lit no longer.
  EXPECT_EQ(AttrAt(m.pc.video, 1, 1), 0x17);
}

TEST_F(EventsTest, AltWithShiftDoesNotActivateTheMenuBar) {
  DrawMenuBar(m.ctx, 0);
  // Alt (8) and Shift (2) go down together and are both let go; then x must arrive as a plain key,
  // with the bar unlit.
  m.device.shift(8 | 2).shift(0).key('x');
  ASSERT_EQ(Run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "x");
  EXPECT_EQ(AttrAt(m.pc.video, 1, 1), 0x17);
}

TEST_F(EventsTest, F10StaysAScanCodeInDialogs) {
  DrawMenuBar(m.ctx, 0);
  for (int mode : {2, 3}) {
    m.device.scan(pc::kScanF10);
    ASSERT_EQ(Run([&] { GetEvent(m.ctx, mode); }), Outcome::Returned) << "mode " << mode;
    EXPECT_EQ(m.ctx.lastScan, pc::kScanF10) << "mode " << mode;
    EXPECT_EQ(AttrAt(m.pc.video, 1, 1), 0x17) << "mode " << mode;
  }
}

// The clock runs in the desktop modes only.
TEST_F(EventsTest, ClockChangesEachSecondOnlyOnTheDesktop) {
  struct Case {
    int mode;
    bool runs;
  };
  for (const Case c : {Case{1, true}, Case{-1, true}, Case{2, false}, Case{3, false}}) {
    // A fresh machine for each mode, as shownTime must start empty to prove that the dialog modes
    // leave it alone.
    Machine mm;
    mm.useDefaults();
    const std::string untouched = RowText(mm.pc.video, 1, 68, 80);
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(RowText(mm.pc.video, 1, 68, 80)); };
    // The looks fall at 0, 1500 and 2500 milliseconds, which a clock starting at 10:00:00 shows as
    // seconds 0, 1 and 2.
    mm.device.then(look).elapse(1500).then(look).elapse(1000).then(look).key('x').elapse(kSettle);
    Outcome o = mm.run([&] {
      // Mode -1 returns after each pass, so the loop goes on until the key arrives.
      do GetEvent(mm.ctx, c.mode);
      while (mm.ctx.lastKey.empty());
    });
    ASSERT_EQ(o, Outcome::Returned) << "mode " << c.mode;
    ASSERT_EQ(seen.size(), 3u);
    if (c.runs) {
      EXPECT_EQ(seen[0], "10:00:00 Time") << "mode " << c.mode;
      EXPECT_EQ(seen[1], "10:00:01 Time") << "mode " << c.mode;
      EXPECT_EQ(seen[2], "10:00:02 Time") << "mode " << c.mode;
      EXPECT_EQ(AttrAt(mm.pc.video, 1, 68), 0x17);
      EXPECT_EQ(AttrAt(mm.pc.video, 1, 80), 0x17);
      // The x ends the loop right after the last look, so the settling time behind it no longer
      // moves the clock.
      EXPECT_EQ(mm.ctx.shownTime, "10:00:02");
    } else {
      for (const std::string& s : seen) EXPECT_EQ(s, untouched) << "mode " << c.mode;
      EXPECT_EQ(mm.ctx.shownTime, "");
    }
  }
}

TEST(CommandFieldTest, IsSpacePaddedAndReadTrimmed) {
  Machine m;
  SetCommandField(m.ctx, "Calendar");
  // The field is padded with spaces rather than ended by a NUL, so the length is given: 8 letters
  // and 12 spaces.
  EXPECT_EQ(std::string(m.ctx.currentEvent.commandField, 20), "Calendar            ");
  EXPECT_EQ(CommandText(m.ctx), "Calendar");
  SetCommandField(m.ctx, "a label longer than twenty");
  EXPECT_EQ(std::string(m.ctx.currentEvent.commandField, 20), "a label longer than ");
  ClearEvent(m.ctx);
  EXPECT_EQ(CommandText(m.ctx), "");
  EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
  EXPECT_EQ(+m.ctx.currentEvent.kindField, 0);
}

}  // namespace
}  // namespace quorbit::test
