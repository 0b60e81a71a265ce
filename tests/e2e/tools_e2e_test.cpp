// The tools of the Convert and Settings menus in a real terminal: what the
// user sees, keyboard and mouse, on 25 and 50 lines.
#include <chrono>
#include <string>
#include <thread>

#include "terminal_checks.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

// Line row (1-based) of a captured screen.
std::string Line(const std::string& screen, int row) {
  std::size_t at = 0;
  for (int r = 1; r < row && at != std::string::npos; ++r) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

// Codes 0-31 and 127 are shown as their glyphs or by their names: never
// sent to the terminal as control characters, which would break the lines.
TEST(ToolsEndToEnd, AsciiListsShowEveryCodeAsAGlyph) {
  TmuxSession t;
  ASSERT_TRUE(StartOnTheDesktop(t, 25)) << t.lastScreen();
  t.keys("M-c");
  ASSERT_TRUE(t.waitForText("Ascii list")) << t.lastScreen();
  t.keys("a");
  ASSERT_TRUE(t.waitForAll({"PgDn/Left Mouse for codes 128-255", "127  \u2302"})) << t.lastScreen();
  const std::string page1 = t.lastScreen();
  EXPECT_EQ(Line(page1, 4),
            "\u2502\u2502 0   NUL   18  DC2   36  $     54  6     72  H     90  Z     108 l   126  ~ "
            "\u2502\u2502")
      << page1;
  EXPECT_EQ(Line(page1, 14).rfind("\u2502\u2502 10  LF    28  FS    46  .", 0), 0u) << page1;
  EXPECT_TRUE(Has(Line(page1, 18), " 32  SPC ")) << page1;
  // Every line of the frame is whole: 80 cells, its sides in place.
  for (int row = 4; row <= 21; ++row) {
    const std::string line = Line(page1, row);
    EXPECT_EQ(line.rfind("\u2502\u2502", 0), 0u) << row << ": " << line;
    EXPECT_EQ(line.substr(line.size() - 6), "\u2502\u2502") << row << ": " << line;
  }

  t.keys("PgDn");
  ASSERT_TRUE(t.waitForAll({"PgUp/Left Mouse for codes 0-127", "254  \u25A0", "128  \u00C7"}))
      << t.lastScreen();
  t.click(40, 10);
  ASSERT_TRUE(t.waitForText("PgDn/Left Mouse for codes 128-255")) << t.lastScreen();
  // The wheel turns them too: down the next page, up the one before.
  t.literal("\x1b[<65;40;10M");
  ASSERT_TRUE(t.waitForText("PgUp/Left Mouse for codes 0-127")) << t.lastScreen();
  t.literal("\x1b[<64;40;10M");
  ASSERT_TRUE(t.waitForText("PgDn/Left Mouse for codes 128-255")) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("PgDn/Left Mouse")) << t.lastScreen();
  EXPECT_TRUE(Has(t.lastScreen(), "F1 Help  F2 Quit")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

TEST(ToolsEndToEnd, ScanCodesColoursAndMouseSpeedOn25Lines) {
  TmuxSession t;
  ASSERT_TRUE(StartOnTheDesktop(t, 25)) << t.lastScreen();

  // F1 and an Alt combination are keys to look at here.
  t.keys("M-c");
  ASSERT_TRUE(t.waitForText("Scan codes")) << t.lastScreen();
  t.keys("s");
  ASSERT_TRUE(t.waitForAll({"< Scan Codes >", "Enter a function key"})) << t.lastScreen();
  t.keys("F1");
  ASSERT_TRUE(t.waitForText("The key scan code is  59")) << t.lastScreen();
  t.keys("M-q");
  ASSERT_TRUE(t.waitForText("The key scan code is  16")) << t.lastScreen();
  t.click(36, 17);  // Quit
  ASSERT_TRUE(t.waitForText("Exit Scan Codes?")) << t.lastScreen();
  t.keys("y");
  ASSERT_TRUE(t.waitGone("< Scan Codes >")) << t.lastScreen();

  // The colour samples carry their markers as glyphs; a right click leaves
  // and the message stays until a key.
  t.keys("M-s");
  ASSERT_TRUE(t.waitForText("Color scheme")) << t.lastScreen();
  t.keys("c");
  ASSERT_TRUE(t.waitForAll({"< Select Colors >", "Color Num. 7 : \u25BAText\u25C4"})) << t.lastScreen();
  t.literal("\x1b[<2;40;10M");
  t.literal("\x1b[<2;40;10m");
  ASSERT_TRUE(t.waitForText("Color Scheme unchanged.")) << t.lastScreen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Has(t.screen(), "Color Scheme unchanged.")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Color Scheme unchanged.")) << t.lastScreen();

  // Alt + 9 picks speed 9; the next opening shows it.
  t.keys("M-s");
  ASSERT_TRUE(t.waitForText("Mouse speed")) << t.lastScreen();
  t.keys("m");
  ASSERT_TRUE(t.waitForAll({"< Mouse Speed >", "\u2551 5 \u2551"})) << t.lastScreen();
  t.keys("M-9");
  ASSERT_TRUE(t.waitGone("< Mouse Speed >")) << t.lastScreen();
  t.keys("M-s");
  ASSERT_TRUE(t.waitForText("Mouse speed")) << t.lastScreen();
  t.keys("m");
  ASSERT_TRUE(t.waitForAll({"< Mouse Speed >", "\u2551 9 \u2551"})) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitForText("No change made, hit any key or button")) << t.lastScreen();
  t.keys("x");
  ASSERT_TRUE(t.waitGone("No change made")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

// Ok in the colour scheme repaints the desktop and saves the file, pausing
// a moment after each: Alt+S typed meanwhile opens the Settings menu, the
// first time.
TEST(ToolsEndToEnd, AltSRightAfterTheColourSchemesOkOpensSettings) {
  TmuxSession t;
  ASSERT_TRUE(StartOnTheDesktop(t, 25)) << t.lastScreen();
  t.keys("M-s");
  ASSERT_TRUE(t.waitForText("Color scheme")) << t.lastScreen();
  t.keys("c");
  ASSERT_TRUE(t.waitForText("< Select Colors >")) << t.lastScreen();
  t.keys("Tab");
  t.keys("Enter");
  ASSERT_TRUE(t.waitGone("< Select Colors >")) << t.lastScreen();
  t.keys("M-s");
  ASSERT_TRUE(t.waitForText("Mouse speed")) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("Mouse speed")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

// More keys in one write than the PC's keyboard buffer holds (a macro, a
// pasting terminal without bracketed paste, ssh joining keystrokes): every
// one of them takes effect.
TEST(ToolsEndToEnd, ABurstOf200KeysAllTakeEffect) {
  TmuxSession t;
  ASSERT_TRUE(StartOnTheDesktop(t, 25)) << t.lastScreen();
  // The byte coder: each bit toggled 25 times ends set.
  t.keys("M-c");
  ASSERT_TRUE(t.waitForText("Byte coder")) << t.lastScreen();
  t.keys("b");
  ASSERT_TRUE(t.waitForText("76543210")) << t.lastScreen();
  std::string toggles;
  for (int i = 0; i < 25; ++i) toggles += "01234567";
  t.literal(toggles);
  ASSERT_TRUE(t.waitForAll({"11111111", "377", "255", "FF"})) << t.lastScreen();
  // A paste and typed keys in one go: 8 pasted, 192 typed, each bit 25
  // times again, back to nothing set.
  t.literal("\x1b[200~01234567\x1b[201~" + toggles.substr(8));
  ASSERT_TRUE(t.waitForText("00000000")) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("76543210")) << t.lastScreen();

  // The calculator: 39 numbers typed and cleared, then a 40th that stays.
  t.keys("M-c");
  ASSERT_TRUE(t.waitForText("Calculate base")) << t.lastScreen();
  t.keys("c");
  ASSERT_TRUE(t.waitForText("DECIMAL")) << t.lastScreen();
  std::string numbers;
  for (int i = 0; i < 39; ++i) numbers += "N1234";
  t.literal(numbers + "N6553");
  ASSERT_TRUE(t.waitForAll({"1100110011001", "14631", "6553", "1999"})) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("DECIMAL")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

// While the terminal is too small for the screen it shows what it needs;
// keys typed meanwhile do nothing to the screen it cannot show.
TEST(ToolsEndToEnd, AKeyTypedWhileTheSizeNoticeShowsHasNoEffect) {
  TmuxSession t;
  ASSERT_TRUE(StartOnTheDesktop(t, 25)) << t.lastScreen();
  t.keys("M-c");
  ASSERT_TRUE(t.waitForText("Calculate base")) << t.lastScreen();
  t.keys("c");
  ASSERT_TRUE(t.waitForText("DECIMAL")) << t.lastScreen();
  const std::string calculator = t.screen();
  t.resize(50, 20);
  ASSERT_TRUE(t.waitForAll({"Quorbit needs a terminal of 80 x 25 (this one is", "50 x 20)"}))
      << t.lastScreen();
  t.literal("3");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.resize(80, 25);
  ASSERT_TRUE(t.waitGone("needs a terminal")) << t.lastScreen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The calculator as it was: no digit in its fields (the clock's row aside).
  EXPECT_EQ(t.screen().substr(t.screen().find('\n')), calculator.substr(calculator.find('\n')));
  t.literal("7");
  ASSERT_TRUE(t.waitForAll({"111", "7"})) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("DECIMAL")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

TEST(ToolsEndToEnd, CalendarAndMouseSpeedOn50Lines) {
  TmuxSession t;
  ASSERT_TRUE(StartOnTheDesktop(t, 50)) << t.lastScreen();
  t.keys("M-g");
  ASSERT_TRUE(t.waitForText("Calendar")) << t.lastScreen();
  t.keys("c");
  // Twelve boxes in four bands, from last month on.
  ASSERT_TRUE(t.waitFor([](const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = s.find("Mo Tu We Th Fr Sa Su"); at != std::string::npos;
         at = s.find("Mo Tu We Th Fr Sa Su", at + 1))
      ++n;
    return n == 12;
  })) << t.lastScreen();
  t.literal("\x1b[<2;40;20M");
  t.literal("\x1b[<2;40;20m");
  ASSERT_TRUE(t.waitGone("Mo Tu We Th Fr Sa Su")) << t.lastScreen();

  t.keys("M-s");
  ASSERT_TRUE(t.waitForText("Mouse speed")) << t.lastScreen();
  t.keys("m");
  ASSERT_TRUE(t.waitForText("< Mouse Speed >")) << t.lastScreen();
  EXPECT_TRUE(Has(Line(t.lastScreen(), 18), "< Mouse Speed >")) << t.lastScreen();
  t.click(43, 20);  // key 9
  ASSERT_TRUE(t.waitGone("< Mouse Speed >")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

}  // namespace
}  // namespace quorbit::e2e
