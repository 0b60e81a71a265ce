// The real program in tmux, as a user meets it: start-up, keys and mouse
// in, the screen read back, and the terminal as it was after every way out.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal_checks.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

TEST(EndToEnd, FirstStartInstallsThenMenusByKeyboardAndMouseThenQuit) {
  TmuxSession t;
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForAll({"Install Quorbit?", "Quorbit Installation"})) << t.lastScreen();
  t.keys("Y");
  ASSERT_TRUE(t.waitForAll({"Hit any key or mouse button to Continue", "Default Values",
                            "Cursor Color          = Red"}))
      << t.lastScreen();
  t.keys("Space");
  // Box-drawing and shade characters arrive as their Unicode glyphs: the
  // desktop's light shade and its double frame.
  ASSERT_TRUE(t.waitForAll({"Quorbit, Version 1.0", "F2 Quit", "\u2591", "\u2550"}))
      << t.lastScreen();
  std::string config = FileText(t.dir() / "QUORBIT.CFG");
  ASSERT_EQ(config.size(), 20u);
  EXPECT_EQ(config.substr(10), std::string("\x19\0\x07\0\x01\0\x01\0\x04\0", 10));

  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  // White on blue, in tmux's 256 colours: grey 248 on blue 19.
  EXPECT_TRUE(Has(t.screenWithColors(), "38;5;248")) << t.screenWithColors();
  EXPECT_TRUE(Has(t.screenWithColors(), "48;5;19")) << t.screenWithColors();

  // Alt+C opens Convert, Down moves the selection, Esc closes it.
  t.keys("M-c");
  ASSERT_TRUE(t.waitForAll({"Calculate base", "Byte coder"})) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("Calculate base")) << t.lastScreen();

  // F10 makes the menu bar active; Down opens its first menu.
  t.keys("F10");
  t.keys("Down");
  ASSERT_TRUE(t.waitForText("dos-Shell")) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("dos-Shell")) << t.lastScreen();

  // A click on "Settings" opens its menu; a click on column 40 leaves.
  t.click(30, 1);
  ASSERT_TRUE(t.waitForAll({"Mouse speed", "Color scheme"})) << t.lastScreen();
  t.click(40, 1);
  ASSERT_TRUE(t.waitGone("Mouse speed")) << t.lastScreen();

  QuitAndExpectOrderlyEnd(t);
  // The quit clears the screen: nothing of it is left behind.
  EXPECT_FALSE(Has(t.screen(), "F2 Quit"));
}

TEST(EndToEnd, SigtermRestoresTheTerminal) {
  TmuxSession t;
  WriteConfig(t);
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("M-g");  // a menu open: the mouse and the alternate screen in use
  ASSERT_TRUE(t.waitForText("dos-Shell")) << t.lastScreen();
  ASSERT_GT(t.pid(), 0);
  ASSERT_EQ(t.paneFlag("alternate_on"), "1");
  ASSERT_EQ(t.paneFlag("mouse_sgr_flag"), "1");
  kill(t.pid(), SIGTERM);
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 128 + SIGTERM);
  ExpectTerminalRestored(t);
  EXPECT_FALSE(Has(t.screen(), "dos-Shell"));
}

TEST(EndToEnd, OtherSignalsRestoreTheTerminalToo) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(sig);
    TmuxSession t;
    WriteConfig(t);
    ASSERT_TRUE(t.start(80, 25));
    ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
    kill(t.pid(), sig);
    ASSERT_TRUE(t.waitEnded()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 128 + sig);
    ExpectTerminalRestored(t);
  }
}

TEST(EndToEnd, StoppedJobGivesTheTerminalBack) {
  TmuxSession t;
  WriteConfig(t);
  ASSERT_TRUE(t.start(80, 25, {}, true));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  ASSERT_EQ(t.paneFlag("alternate_on"), "1");
  kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.waitEnded()) << t.screen();  // the script goes on past the stopped job
  EXPECT_EQ(t.exitStatus(), 128 + SIGTSTP);
  ExpectTerminalRestored(t);
  kill(t.pid(), SIGKILL);
}

// Once the script's shell has been told to bring the stopped program to the
// foreground: the whole screen as it was, the program's own modes (keys not
// echoed, one at a time), and the program working as before.
void GoOnAndExpectTakenUpAgain(TmuxSession& t, const std::string& desktop) {
  std::ofstream(t.dir() / "go") << "";
  EXPECT_TRUE(t.waitFor([&](const std::string& s) { return BelowTheClock(s) == desktop; })) << t.lastScreen();
  const std::string tty = t.paneFlag("pane_tty");
  const auto sttyWords = [&] { return SttyWords(Shell("stty -a < " + Quote(tty))); };
  EXPECT_TRUE(t.waitFor([&](const std::string&) { return sttyWords().count("-icanon") == 1; }));
  EXPECT_TRUE(sttyWords().count("-echo"));
  EXPECT_EQ(t.paneFlag("alternate_on"), "1");
  EXPECT_EQ(t.paneFlag("mouse_any_flag"), "1");
  t.keys("M-c");
  EXPECT_TRUE(t.waitForText("Calculate base")) << t.lastScreen();
  t.keys("Escape");
  EXPECT_TRUE(t.waitGone("Calculate base")) << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
}

// The script's shell, after the program stopped: records it, puts its own
// modes back as a job-control shell does, and brings the program to the
// foreground once told to.
constexpr char kStoppedThenFg[] =
    "echo $? > stopped\n"
    "stty sane\n"
    "while [ ! -e go ]; do sleep 0.05; done\n"
    "fg > /dev/null";

// Starts the program (as a job of the script's shell, kStoppedThenFg after
// it) on the desktop; the desktop below the clock, or "" when it did not
// come.
std::string DesktopOfAStart(TmuxSession& t, bool asAJob = false) {
  if (asAJob) t.whenProgramReturns(kStoppedThenFg);
  if (!StartOnTheDesktop(t, 25, {}, asAJob)) return {};
  return BelowTheClock(t.screen());
}

// Ctrl+Z stops the program as in any full-screen program of a terminal; fg
// brings it back as it was, and it goes on working.
TEST(EndToEnd, CtrlZSuspendsAndFgTakesUpAgain) {
  TmuxSession t;
  const std::string desktop = DesktopOfAStart(t, true);
  ASSERT_FALSE(desktop.empty()) << t.lastScreen();
  // Ctrl+C is a key like any other here (the entry fields take it).
  t.keys("C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "stopped")) << t.screen();
  t.keys("C-z");
  ASSERT_TRUE(t.waitFor([&](const std::string&) { return std::filesystem::exists(t.dir() / "stopped"); }))
      << t.lastScreen();
  EXPECT_EQ(FileText(t.dir() / "stopped"), std::to_string(128 + SIGTSTP) + "\n");
  // Stopped: the shell's terminal, as after any way out.
  ASSERT_TRUE(t.waitFor([&](const std::string&) { return t.paneFlag("alternate_on") == "0"; }));
  EXPECT_EQ(t.paneFlag("mouse_any_flag"), "0");
  EXPECT_EQ(t.paneFlag("cursor_flag"), "1");
  GoOnAndExpectTakenUpAgain(t, desktop);
}

// A stop from outside (SIGSTOP, which the program never sees coming):
// brought back to the foreground, the program takes its terminal up again,
// whatever modes the shell put back meanwhile; continued in the background,
// it gives the terminal back and stops until it is.
TEST(EndToEnd, AStopFromOutsideThenFgTakesTheTerminalUpAgain) {
  for (const bool continuedInBackground : {false, true}) {
    SCOPED_TRACE(continuedInBackground ? "continued in the background first" : "fg");
    TmuxSession t;
    const std::string desktop = DesktopOfAStart(t, true);
    ASSERT_FALSE(desktop.empty()) << t.lastScreen();
    kill(t.pid(), SIGSTOP);
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return std::filesystem::exists(t.dir() / "stopped"); }))
        << t.lastScreen();
    if (continuedInBackground) {
      kill(t.pid(), SIGCONT);
      // The shell's terminal, and the program stopped again.
      EXPECT_TRUE(t.waitFor([&](const std::string&) { return t.paneFlag("alternate_on") == "0"; }))
          << t.lastScreen();
      EXPECT_EQ(t.paneFlag("mouse_any_flag"), "0");
      EXPECT_TRUE(t.waitFor([&](const std::string&) {
        return FileText("/proc/" + std::to_string(t.pid()) + "/stat").find(") T ") != std::string::npos;
      }));
    }
    GoOnAndExpectTakenUpAgain(t, desktop);
  }
}

// The tests' own tmux servers leave no socket file behind them.
TEST(EndToEnd, ATmuxSessionLeavesNoSocketBehind) {
  std::string socket;
  {
    TmuxSession t;
    ASSERT_TRUE(t.start(80, 25));
    socket = t.paneFlag("socket_path");
    ASSERT_TRUE(std::filesystem::exists(socket)) << socket;
  }
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

// A button held while more keys are typed than the keyboard's buffer holds:
// the program waits for the release without reading keys, and must still
// see it, then take the keys and go on working.
TEST(EndToEnd, AButtonHeldAcrossAKeyBurstIsStillReleased) {
  const struct {
    const char* name;
    std::string open;     // keys that open the screen pressed on
    std::string pressAt;  // SGR cell of the press, "column;row"
    std::vector<std::string> burst;  // sent one after the other
    std::string gone;  // what Esc takes away afterwards
  } cases[] = {
      {"calculator key", "M-c Enter", "6;11", {"12345123451234512345"}, "Calculator"},
      // Esc leaves the menu, which then waits for the release.
      {"menu title", "", "11;1", {"\x1b", std::string(15, 'z')}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t;
    ASSERT_TRUE(StartOnTheDesktop(t)) << t.lastScreen();
    if (!c.open.empty()) {
      t.keys(c.open);
      ASSERT_TRUE(t.waitForText(c.gone)) << t.lastScreen();
    }
    t.literal("\x1b[<0;" + c.pressAt + "M");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const std::string& keys : c.burst) {
      t.literal(keys);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    t.literal("\x1b[<0;" + c.pressAt + "m");
    if (!c.gone.empty()) {
      t.keys("Escape");
      EXPECT_TRUE(t.waitGone(c.gone)) << t.lastScreen();
    }
    QuitAndExpectOrderlyEnd(t);
  }
}

// The desktop's white on blue and the menu bar's clock in each colour mode
// the terminal can have.
struct ColorCase {
  const char* name;
  const char* env;
  std::vector<std::string> present, absent;
};
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class ColorModes : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorModes, TheDesktopIsDrawnInTheTerminalsColors) {
  const ColorCase& c = GetParam();
  TmuxSession t;
  WriteConfig(t);
  ASSERT_TRUE(t.start(80, 25, c.env));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  const std::string screen = t.screenWithColors();
  for (const std::string& code : c.present) EXPECT_TRUE(Has(screen, code)) << code << "\n" << screen;
  for (const std::string& code : c.absent) EXPECT_FALSE(Has(screen, code)) << code << "\n" << screen;
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ColorModes,
    ::testing::Values(
        // 256 colours without COLORTERM: the nearest entries of the cube.
        ColorCase{"Xterm256", "TERM=xterm-256color", {"38;5;248", "48;5;19"}, {"38;2;", "\x1b[44m"}},
        // COLORTERM asks for 24-bit: the exact VGA palette, light grey
        // (AAAAAA) on blue (0000AA).
        ColorCase{"TrueColor", "TERM=xterm-256color COLORTERM=truecolor",
                  {"38;2;170;170;170", "48;2;0;0;170"}, {"38;5;", "\x1b[44m"}},
        // 8 colours: ANSI white (37) on blue (44).
        ColorCase{"Xterm8", "TERM=xterm", {"\x1b[37m\x1b[44m"}, {"38;5;", "38;2;"}}),
    [](const ::testing::TestParamInfo<ColorCase>& mode) { return std::string(mode.param.name); });

TEST(EndToEnd, RefusedInstallationLeavesItsLinesReadable) {
  TmuxSession t;
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Install Quorbit?")) << t.lastScreen();
  t.keys("N");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  ASSERT_TRUE(t.waitForAll({"Leaving Install,", "returning to DOS,", "Quorbit IS NOT INSTALLED!"}))
      << t.lastScreen();
  const std::string screen = t.lastScreen();
  // Only those lines: not the installation frame that was shown before.
  EXPECT_FALSE(Has(screen, "Install Quorbit?")) << screen;
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "QUORBIT.CFG"));
}

TEST(EndToEnd, FatalErrorMessageStaysReadable) {
  TmuxSession t;
  WriteConfig(t, 30);  // a line count the adapter cannot show: error 5
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForText("Error Number  5 has occurred. Program Ends.")) << t.lastScreen();
}

// A terminal without colours: the refusal on the screen, then, with the
// terminal given back, one line on standard error of what to do.
struct MonochromeCase {
  const char* name;
  std::string env;
  std::string advice;
};
void PrintTo(const MonochromeCase& c, std::ostream* os) { *os << c.name; }

class Monochrome : public ::testing::TestWithParam<MonochromeCase> {};

TEST_P(Monochrome, TerminalIsRefusedReadablyWithAdviceOnStandardError) {
  TmuxSession t;
  ASSERT_TRUE(t.start(80, 25, GetParam().env));
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForAll({"Sorry, Hercules and/or monochrome video not supported, Program ends",
                            GetParam().advice}))
      << t.screen();
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Monochrome,
    ::testing::Values(
        MonochromeCase{"Vt100", "TERM=vt100",
                       "quorbit: no colours with TERM=vt100; set it, for example TERM=xterm-256color"},
        MonochromeCase{"NoTerm", "-u TERM",
                       "quorbit: no colours without TERM; set it, for example TERM=xterm-256color"},
        // A control character in TERM is shown, not sent to the terminal.
        MonochromeCase{"ControlCharacter", Quote("TERM=vt\x1b[7m100"),
                       "quorbit: no colours with TERM=vt?[7m100; set it"}),
    [](const ::testing::TestParamInfo<MonochromeCase>& c) { return std::string(c.param.name); });

TEST(EndToEnd, SmallTerminalShowsTheSizeItNeedsThenTheScreenAgain) {
  TmuxSession t;
  WriteConfig(t);
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.resize(60, 20);
  ASSERT_TRUE(t.waitForText("needs a terminal of 80 x 25")) << t.lastScreen();
  t.resize(80, 25);
  ASSERT_TRUE(t.waitFor([](const std::string& s) {
    return Has(s, "Quorbit, Version 1.0") && Has(s, "F2 Quit") && !Has(s, "needs a terminal");
  })) << t.lastScreen();
}

// The notice fits whatever the terminal's size, down to a single cell.
TEST(EndToEnd, TheSizeNoticeFitsEveryTerminal) {
  TmuxSession t;
  WriteConfig(t);
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  const struct {
    int columns, rows;
    std::string top;  // the rows from the top, joined by newlines
  } sizes[] = {
      {79, 24, "Quorbit needs a terminal of 80 x 25 (this one is 79 x 24)"},
      {50, 24, "Quorbit needs a terminal of 80 x 25 (this one is\n50 x 24)"},
      {20, 24, "Quorbit needs a\nterminal of 80 x 25\n(this one is\n20 x 24)"},
      {1, 24, "Q\nu\no\nr\nb\ni\nt\nn\ne\ne\nd\ns\n8\n0\nx\n2\n5"},
      {79, 1, "Quorbit needs a terminal of 80 x 25 (this one is 79 x 1)"},
      {50, 1, "Quorbit needs 80 x 25"},
      {20, 1, "Needs 80 x 25"},
      {1, 1, "8"},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    t.resize(size.columns, size.rows);
    EXPECT_TRUE(t.waitFor([&](const std::string& s) {
      std::string shown = s;
      while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
      return shown == size.top;
    })) << t.lastScreen();
  }
  t.resize(80, 25);
  EXPECT_TRUE(t.waitForAll({"Quorbit, Version 1.0", "F2 Quit"})) << t.lastScreen();
}

}  // namespace
}  // namespace quorbit::e2e
