// The real program in terminal emulators the test plays byte for byte:
// Alt where the emulator sends it as an 8-bit meta character (xterm,
// mlterm) or as Esc before a key's sequence (rxvt-unicode), and the
// emulator's own meta mode and cursor style as they were on every way out.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emulated_terminal.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

namespace fs = std::filesystem;

// xterm as Debian ships it: Alt sets bit 7 of the key, and the cursor is a
// steady block. mlterm answers as a VT340 and also sets bit 7.
const Emulator kXterm{"xterm-256color", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, 2};
const Emulator kMlterm{"xterm", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c", false, 2};
// rxvt-unicode sends Esc before every Alt key, and before the sequence of
// an Alt cursor or function key; it does not say its cursor style.
const Emulator kRxvt{"rxvt-unicode-256color", "\x1b[?1;2c", false, 2, false, true};
// An xterm whose user chose a steady underline, which its terminfo entry's
// reset (a steady block) would not give back: the terminal says it.
const Emulator kUnderlineXterm{"xterm-256color", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, 4};
// The same that does not say: the entry's reset is all there is.
const Emulator kSilentXterm{"xterm-256color", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, 2, false};

constexpr char kF2[] = "\x1bOQ";

class InTheEmulator {
 public:
  explicit InTheEmulator(const Emulator& emulator, int lines = 25) : t(emulator) {
    std::string record = "12-23-2026";
    for (int v : {lines, 7, 1, 1, 4}) {
      record += static_cast<char>(v & 0xFF);
      record += static_cast<char>(v >> 8);
    }
    std::ofstream(dir.dir() / "QUORBIT.CFG", std::ios::binary) << record;
  }
  // Started and past the banner.
  bool onTheDesktop(const std::string& binary = TestPath("QUORBIT_BINARY"), const std::vector<std::string>& env = {}) {
    if (!t.start(binary, dir.dir(), env) || !t.waitForText("Quorbit, Version 1.0")) return false;
    t.send(" ");
    return t.waitGone("Quorbit, Version 1.0") && t.waitForText("F2 Quit");
  }
  bool quit() {
    t.send(kF2);
    if (!t.waitForText("Would you like to Quit ?")) return false;
    t.send("y");
    return t.exitCode() == 0;
  }

  TmuxSession dir;  // only for its fresh directory
  EmulatedTerminal t;
};

class MetaCharacters : public ::testing::TestWithParam<Emulator> {};

TEST_P(MetaCharacters, AltOpensTheMenusAndReachesTheScanCodes) {
  InTheEmulator e(GetParam());
  EmulatedTerminal& t = e.t;
  ASSERT_TRUE(e.onTheDesktop()) << t.screen();
  t.alt('c');
  ASSERT_TRUE(t.waitForText("Scan codes")) << t.screen();  // the Convert menu
  t.send("s");
  ASSERT_TRUE(t.waitForText("Enter a function key")) << t.screen();
  t.alt('q');
  ASSERT_TRUE(t.waitForText("The key scan code is  16")) << t.screen();
  t.send("q");
  ASSERT_TRUE(t.waitForText("Exit Scan Codes?")) << t.screen();
  t.send("y");
  ASSERT_TRUE(t.waitGone("< Scan Codes >")) << t.screen();
  ASSERT_TRUE(e.quit()) << t.screen();
  EXPECT_FALSE(t.mode(1036)) << "the emulator's own meta mode is back";
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, MetaCharacters, ::testing::Values(kXterm, kMlterm),
                         [](const auto& param) { return param.index == 0 ? "Xterm" : "Mlterm"; });

// However the program ends, the emulator's meta mode and cursor style are
// as they were before it started: a style is sent only where the program
// set one, and then the entry's own reset.
struct EndCase {
  const char* name;
  int lines;
  std::function<void(InTheEmulator&)> end;
  Emulator emulator = kUnderlineXterm;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EveryEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(EveryEnd, GivesTheMetaModeAndTheCursorStyleBack) {
  InTheEmulator e(GetParam().emulator, GetParam().lines);
  GetParam().end(e);
  EXPECT_FALSE(e.t.mode(1036)) << e.t.output();
  EXPECT_EQ(e.t.cursorStyle(), GetParam().emulator.cursorStyle) << e.t.output();
}

// The DOS command line's field shows the text cursor in the program's own
// shape.
void StyleTheCursor(InTheEmulator& e) {
  const int before = e.t.cursorStyle();
  e.t.alt('g');
  ASSERT_TRUE(e.t.waitForText("dos-command Line")) << e.t.screen();
  e.t.send("l");
  ASSERT_TRUE(e.t.waitFor([&] { return e.t.cursorStyle() != before; })) << e.t.output();
  e.t.send("\x1b");
  ASSERT_TRUE(e.t.waitGone("Enter DOS-Command")) << e.t.screen();
}

void QuitAfterStyling(InTheEmulator& e) {
  ASSERT_TRUE(e.onTheDesktop()) << e.t.screen();
  ASSERT_NO_FATAL_FAILURE(StyleTheCursor(e));
  ASSERT_TRUE(e.quit()) << e.t.screen();
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, EveryEnd,
    ::testing::Values(
        EndCase{"QuitWithoutTheCursorShown", 25,
                [](InTheEmulator& e) {
                  ASSERT_TRUE(e.onTheDesktop()) << e.t.screen();
                  ASSERT_TRUE(e.quit()) << e.t.screen();
                  EXPECT_EQ(e.t.cursorStyleSets(), 0) << "no style sent at all";
                }},
        EndCase{"QuitAfterTheCursorWasShown", 25, QuitAfterStyling},
        EndCase{"QuitAfterTheCursorWasShownWhereTheTerminalDoesNotSay", 25, QuitAfterStyling, kSilentXterm},
        EndCase{"FatalErrorAtTheStart", 30,  // a line count the adapter cannot show
                [](InTheEmulator& e) {
                  ASSERT_TRUE(e.t.start(TestPath("QUORBIT_BINARY"), e.dir.dir()));
                  EXPECT_EQ(e.t.exitCode(), 0);
                  EXPECT_NE(e.t.screen().find("Error Number  5 has occurred."), std::string::npos)
                      << e.t.output();
                }},
        EndCase{"FatalErrorAfterTheCursorWasShown", 25,
                [](InTheEmulator& e) {
                  const fs::path marker = e.dir.dir() / "disk-fails";
                  ASSERT_TRUE(e.onTheDesktop(TestPath("QUORBIT_FAULTY_BINARY"), {"QUORBIT_FAULT_MARKER=" + marker.string()}))
                      << e.t.screen();
                  ASSERT_NO_FATAL_FAILURE(StyleTheCursor(e));
                  std::ofstream(e.dir.dir() / "marker.tmp") << "full";
                  fs::rename(e.dir.dir() / "marker.tmp", marker);
                  e.t.alt('s');
                  ASSERT_TRUE(e.t.waitForText("Color scheme")) << e.t.screen();
                  e.t.send("c");
                  ASSERT_TRUE(e.t.waitForText("< Select Colors >")) << e.t.screen();
                  e.t.send("o");  // Ok: the save finds the disk full
                  EXPECT_EQ(e.t.exitCode(), 0);
                  EXPECT_NE(e.t.screen().find("Error Number 61 has occurred."), std::string::npos)
                      << e.t.screen();
                }},
        EndCase{"SigtermAfterTheCursorWasShown", 25,
                [](InTheEmulator& e) {
                  ASSERT_TRUE(e.onTheDesktop()) << e.t.screen();
                  ASSERT_NO_FATAL_FAILURE(StyleTheCursor(e));
                  kill(e.t.pid(), SIGTERM);
                  EXPECT_EQ(e.t.exitCode(), 128 + SIGTERM);
                }}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// rxvt-unicode: Alt with a cursor or function key is Esc before the key's
// sequence; a lone Esc and Esc typed twice are the Esc key.
TEST(RxvtKeys, AltWithCursorAndFunctionKeysAndTheEscKey) {
  InTheEmulator e(kRxvt);
  EmulatedTerminal& t = e.t;
  ASSERT_TRUE(e.onTheDesktop()) << t.screen();
  const auto openScanCodes = [&] {
    t.alt('c');
    ASSERT_TRUE(t.waitForText("Scan codes")) << t.screen();
    t.send("s");
    ASSERT_TRUE(t.waitForText("Enter a function key")) << t.screen();
  };
  ASSERT_NO_FATAL_FAILURE(openScanCodes());
  t.send("\x1b\x1b[A");
  ASSERT_TRUE(t.waitForText("The key scan code is  152")) << t.screen();
  t.send("\x1b\x1b[14~");
  ASSERT_TRUE(t.waitForText("The key scan code is  107")) << t.screen();
  t.send("\x1b");
  ASSERT_TRUE(t.waitGone("< Scan Codes >")) << t.screen();
  ASSERT_NO_FATAL_FAILURE(openScanCodes());
  // The first closes the tool; the second finds the desktop, where it does
  // nothing.
  t.send("\x1b\x1b");
  ASSERT_TRUE(t.waitGone("< Scan Codes >")) << t.screen();
  t.alt('s');
  ASSERT_TRUE(t.waitForText("Mouse speed")) << t.screen();
  t.send("\x1b");
  ASSERT_TRUE(t.waitGone("Mouse speed")) << t.screen();
  ASSERT_TRUE(e.quit()) << t.screen();
}

}  // namespace
}  // namespace quorbit::e2e
