// The terminal device against a terminal played by the test: the device runs
// in a child on the slave side of a pseudo-terminal (its controlling
// terminal), the test reads what it writes and answers as a terminal would.
#include "term/terminal_device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "pc/pc.h"
#include "pc/video.h"
#include "term/normal_screen.h"
#include "term/terminal.h"
#include "support/file_contents.h"
#include "term/mini_terminal.h"

namespace quorbit::term {
namespace {

class PlayedTerminal {
 public:
  // Runs body in a child whose controlling terminal is a new pty.
  explicit PlayedTerminal(const std::function<int()>& body, int columns = 80, int rows = 25) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) _exit(body());
  }
  ~PlayedTerminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }

  // Reads until what the child wrote after `from` contains text (10 s at
  // most); returns its position or npos.
  std::size_t readUntil(const std::string& text, std::size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::size_t at = out_.find(text, from);
      if (at != std::string::npos) return at;
      if (std::chrono::steady_clock::now() >= end) return std::string::npos;
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return out_.find(text, from);
      std::size_t scanFrom = out_.size() > 2 ? out_.size() - 2 : 0;
      out_.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t q = out_.find("\x1b[c", scanFrom); autoAnswer && q != std::string::npos;
           q = out_.find("\x1b[c", q + 1)) {
        answer("\x1b[?62;22c");
      }
    }
  }
  // Answers every device-attributes query as it comes.
  bool autoAnswer = false;
  void answer(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }
  // The window takes a new size, as a terminal that honours a resize does.
  void resize(int columns, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // The child's exit code, or -1.
  int exitCode() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      readUntil("\x01never", out_.size());  // keeps the pty drained
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }
  const std::string& output() const { return out_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::string out_;
};

// Starts the device, ends it at once, then reports in its exit code how many
// bytes of input were left for whatever runs next in the terminal.
int StartThenEnd() {
  try {
    Terminal terminal;
    TerminalDevice device(terminal);
    device.start();
    pc::Video video;
    device.end(video);
    struct termios raw {};
    tcgetattr(STDIN_FILENO, &raw);
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) return 0;
    char buffer[256];
    return 10 + static_cast<int>(::read(STDIN_FILENO, buffer, sizeof buffer));
  } catch (...) {
    return 2;
  }
}

TEST(TerminalDevice, KittyKeyboardIsPushedWhenAnsweredAndPoppedWithLateReportsDrained) {
  PlayedTerminal t(StartThenEnd);
  ASSERT_TRUE(t.started());
  std::size_t query = t.readUntil("\x1b[?u\x1bP$q q\x1b\\\x1b[c");
  ASSERT_NE(query, std::string::npos) << t.output();
  t.answer("\x1b[?0u\x1b[?62;22c");
  ASSERT_NE(t.readUntil("\x1b[>10u", query), std::string::npos) << t.output();
  std::size_t pop = t.readUntil("\x1b[<u", query);
  ASSERT_NE(pop, std::string::npos) << t.output();
  // After the pop the device asks again; the release of a key pressed
  // before, sent ahead of the answer, must not stay behind.
  std::size_t drain = t.readUntil("\x1b[c", pop);
  ASSERT_NE(drain, std::string::npos) << t.output();
  t.answer("\x1b[121;1:3u");
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  t.answer("\x1b[?62;22c");
  std::size_t left = t.readUntil("\x1b[?1049l", pop);
  ASSERT_NE(left, std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 0) << "input left behind for the shell";
  const std::string& out = t.output();
  EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
  for (const char* off : {"\x1b[?1000l", "\x1b[?1002l", "\x1b[?1003l", "\x1b[?1006l", "\x1b[?25h",
                          "\x1b[?1036r"}) {
    std::size_t at = out.find(off, query);
    EXPECT_TRUE(at != std::string::npos && at < left) << "missing before leaving: " << off;
  }
}

TEST(TerminalDevice, TerminalWithoutKittyGetsNoKeyboardFlags) {
  PlayedTerminal t(StartThenEnd);
  ASSERT_TRUE(t.started());
  std::size_t query = t.readUntil("\x1b[?u\x1bP$q q\x1b\\\x1b[c");
  ASSERT_NE(query, std::string::npos) << t.output();
  t.answer("\x1b[?62;22c");
  std::size_t drain = t.readUntil("\x1b[c", query + 13);
  ASSERT_NE(drain, std::string::npos) << t.output();
  t.answer("\x1b[?62;22c");
  ASSERT_NE(t.readUntil("\x1b[?1049l", query + 13), std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 0);
  EXPECT_EQ(t.output().find("\x1b[>10u"), std::string::npos);
  EXPECT_EQ(t.output().find("\x1b[<u"), std::string::npos);
}

TEST(TerminalDevice, TerminalThatNeverAnswersStillStartsAndEnds) {
  PlayedTerminal t(StartThenEnd);
  ASSERT_TRUE(t.started());
  EXPECT_NE(t.readUntil("\x1b[?1049l"), std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 0);
  EXPECT_EQ(t.output().find("\x1b[>10u"), std::string::npos);
}

// Shows a 25-line screen twice, then ends.
int PresentTwiceThenEnd() {
  try {
    Terminal terminal;
    TerminalDevice device(terminal);
    pc::Pc machine(device);
    device.start();
    for (int c = 0; c < 80; ++c) machine.video.setCell(0, c, 0, pc::MakeCell('X', 0x17));
    device.present(machine.video, machine.mouse);
    machine.video.setCell(0, 0, 1, pc::MakeCell('Y', 0x17));
    device.present(machine.video, machine.mouse);
    device.end(machine.video);
    return 0;
  } catch (...) {
    return 2;
  }
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalDevice, TooSmallTerminalIsAskedOnceToGrowThenShowsTheNotice) {
  PlayedTerminal t(PresentTwiceThenEnd, 80, 24);
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  const std::size_t request = t.readUntil("\x1b[8;25;80t");
  ASSERT_NE(request, std::string::npos) << t.output();
  // No answer: the notice, and the screen is never drawn.
  EXPECT_NE(t.readUntil("needs a terminal of 80 x 25 (this one is 80 x 24)", request), std::string::npos)
      << t.output();
  EXPECT_EQ(t.exitCode(), 0);
  EXPECT_EQ(Count(t.output(), "\x1b[8;"), 1u) << t.output();
  EXPECT_EQ(t.output().find("XXXX"), std::string::npos);
}

TEST(TerminalDevice, TerminalThatGrowsOnRequestGetsItsOldSizeBackAtTheEnd) {
  PlayedTerminal t(PresentTwiceThenEnd, 80, 24);
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  const std::size_t request = t.readUntil("\x1b[8;25;80t");
  ASSERT_NE(request, std::string::npos) << t.output();
  t.resize(80, 25);
  const std::size_t screen = t.readUntil("XXXX", request);
  ASSERT_NE(screen, std::string::npos) << t.output();
  const std::size_t back = t.readUntil("\x1b[8;24;80t", screen);
  const std::size_t left = t.readUntil("\x1b[?1049l", screen);
  EXPECT_NE(back, std::string::npos) << t.output();
  // Asked while the alternate screen still shows, xterm scrolls the shell's
  // lines when it takes its normal screen back.
  EXPECT_GT(back, left);
  EXPECT_EQ(t.exitCode(), 0);
  EXPECT_EQ(t.output().find("needs a terminal"), std::string::npos) << t.output();
  EXPECT_EQ(Count(t.output(), "\x1b[8;"), 2u) << t.output();
}

TEST(TerminalDevice, LargeEnoughTerminalIsNeverAskedToResize) {
  PlayedTerminal t(PresentTwiceThenEnd, 100, 30);
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  ASSERT_NE(t.readUntil("XXXX"), std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 0);
  EXPECT_EQ(t.output().find("\x1b[8;"), std::string::npos) << t.output();
}

// The program's side: shows its screen, then takes keystrokes as the BIOS
// gives them until `last` comes (10 s at most); what it took goes to the
// file `into`. The exit code is 0 when `last` came.
int TakeKeysUntil(char last, const std::string& into) {
  try {
    Terminal terminal;
    TerminalDevice device(terminal);
    pc::Pc machine(device);
    device.start();
    device.present(machine.video, machine.mouse);
    std::string keys;
    const std::int64_t end = device.monotonicMs() + 10000;
    while (device.monotonicMs() < end) {
      const std::string key = machine.keyboard.read();
      if (key.empty()) continue;
      keys += key;
      if (key[0] == last) break;
    }
    std::ofstream(into) << keys;
    device.end(machine.video);
    return !keys.empty() && keys.back() == last ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

// More keys in one read than the BIOS buffer holds, a paste among them: the
// program gets every one, in order, as it takes them.
TEST(TerminalDevice, AKeyBurstAndAPasteInOneWriteAllReachTheProgram) {
  const std::string file = ::testing::TempDir() + "quorbit-burst-" + std::to_string(getpid());
  PlayedTerminal t([&] { return TakeKeysUntil('!', file); });
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  ASSERT_NE(t.readUntil("\x1b[?1049h"), std::string::npos) << t.output();
  std::string typed, pasted;
  for (int i = 0; i < 200; ++i) typed += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 100; ++i) pasted += static_cast<char>('0' + i % 10);
  t.answer(typed + "\x1b[200~" + pasted + "\x1b[201~" + typed + "!");
  EXPECT_EQ(t.exitCode(), 0) << t.output();
  EXPECT_EQ(quorbit::test::FileText(file), typed + pasted + typed + "!");
  std::remove(file.c_str());
}

// A size the user gives the window while the program runs is theirs: the
// program shows what it needs and never asks for another size, nor for the
// one before at the end (ended by a key, typed once the screen shows again).
TEST(TerminalDevice, TheUsersOwnSizeIsNeverUndone) {
  const std::string file = ::testing::TempDir() + "quorbit-sized-" + std::to_string(getpid());
  // The screen drawn in full, cleared in its colours, not the notice (which
  // hides the cursor first).
  const std::string kWholeScreen = "m\x1b[H\x1b[2J";
  const struct {
    const char* name;
    int startRows;  // 24: the program asks for 25 and gets it first
  } cases[] = {{"started large enough", 25}, {"grown on request", 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedTerminal t([&] { return TakeKeysUntil('!', file); }, 80, c.startRows);
    ASSERT_TRUE(t.started());
    t.autoAnswer = true;
    std::size_t at = 0;
    if (c.startRows < 25) {
      at = t.readUntil("\x1b[8;25;80t");
      ASSERT_NE(at, std::string::npos) << t.output();
      t.resize(80, 25);
    }
    at = t.readUntil(kWholeScreen, at);
    ASSERT_NE(at, std::string::npos) << t.output();
    t.resize(60, 17);
    at = t.readUntil("needs a terminal of 80 x 25", at);
    ASSERT_NE(at, std::string::npos) << t.output();
    t.resize(80, 25);
    at = t.readUntil(kWholeScreen, at);
    ASSERT_NE(at, std::string::npos) << t.output();
    t.answer("!");
    EXPECT_EQ(t.exitCode(), 0) << t.output();
    EXPECT_EQ(Count(t.output(), "\x1b[8;"), c.startRows < 25 ? 1u : 0u) << t.output();
  }
  std::remove(file.c_str());
}

// While the terminal is too small the program's screen cannot be seen: keys
// typed then are gone once it has grown.
TEST(TerminalDevice, KeysTypedWhileTheNoticeShowsHaveNoEffect) {
  const std::string file = ::testing::TempDir() + "quorbit-unseen-" + std::to_string(getpid());
  PlayedTerminal t([&] { return TakeKeysUntil('!', file); }, 80, 24);
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  const std::size_t notice = t.readUntil("needs a terminal");
  ASSERT_NE(notice, std::string::npos) << t.output();
  t.answer("3\x1b[<0;5;5M\x1b[<0;5;5mq");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  t.resize(80, 25);
  ASSERT_NE(t.readUntil("\x1b[2J", notice + 1), std::string::npos) << t.output();
  t.answer("x!");
  EXPECT_EQ(t.exitCode(), 0) << t.output();
  EXPECT_EQ(quorbit::test::FileText(file), "x!");
  std::remove(file.c_str());
}

// In an xterm: a screen with a long run of one character, then a narrow
// block of it scrolled up one line, as help beside the calculator does.
int ScrollANarrowBlockInXterm() {
  try {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("COLORTERM");
    Terminal terminal;
    TerminalDevice device(terminal);
    pc::Pc machine(device);
    device.start();
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        machine.video.setCell(0, c, r, c < 58 ? pc::MakeCell(0xB0, 0x17)
                                              : pc::MakeCell(static_cast<std::uint8_t>('a' + (r * 5 + c) % 26), 0x9B));
    device.present(machine.video, machine.mouse);
    machine.video.scrollUp(3, 58, 22, 78, 0x9B);
    for (int c = 58; c <= 78; ++c) machine.video.setCell(0, c, 22, pc::MakeCell('n', 0x9B));
    device.present(machine.video, machine.mouse);
    device.end(machine.video);
    return 0;
  } catch (...) {
    return 2;
  }
}

// The terminal is asked whether it has margins and tried out on repeating
// a character, and the renderer uses each only where the answer says so.
TEST(TerminalDevice, MarginsAndRepeatsAreUsedWhereTheTerminalsAnswersSaySo) {
  const struct {
    const char* name;
    std::string answers;
    bool margins, repeats;
  } cases[] = {
      {"xterm", "\x1b[?69;2$y\x1b[1;3R", true, true},
      {"margins always on, no repeats", "\x1b[?69;3$y\x1b[1;2R", true, false},
      {"neither", "\x1b[?69;0$y\x1b[1;2R", false, false},
      {"no answers", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedTerminal t(ScrollANarrowBlockInXterm);
    ASSERT_TRUE(t.started());
    const std::string asked = "\x1b[?69$p\x1b[H\u00a0\x1b[b\x1b[6n\x1b[?u\x1bP$q q\x1b\\\x1b[c";
    const std::size_t questions = t.readUntil(asked);
    ASSERT_NE(questions, std::string::npos) << t.output();
    t.answer(c.answers + "\x1b[?62;22c");
    t.autoAnswer = true;
    const std::size_t framesAt = questions + asked.size();
    const std::size_t left = t.readUntil("\x1b[?1049l", framesAt);
    ASSERT_NE(left, std::string::npos) << t.output();
    EXPECT_EQ(t.exitCode(), 0);
    const std::string frames = t.output().substr(framesAt, left - framesAt);
    EXPECT_EQ(frames.find("\x1b[59;79s\x1b[S") != std::string::npos, c.margins);
    EXPECT_EQ(frames.find("\xe2\x96\x91\x1b[57b") != std::string::npos, c.repeats);  // the 58 shades of row 1
    // Whatever the frames did, the scroll region and margins are reset at
    // the end, before the cursor is placed for the shell.
    const std::size_t reset = t.output().find("\x1b[r\x1b[?69l", questions);
    EXPECT_LT(reset, t.output().find("\x1b[?25h", reset == std::string::npos ? 0 : reset));
  }
}

// Runs the device on a screen the program drew and showed, then cleared to
// white on black with the shell's first line printed since, hands it to
// `run`, shows the screen again and ends; exits with what run returns.
int WithCommandScreen(const char* shell, const std::function<int(TerminalDevice&, pc::Pc&)>& run) {
  try {
    setenv("SHELL", shell, 1);
    Terminal terminal;
    TerminalDevice device(terminal);
    pc::Pc machine(device);
    device.start();
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) machine.video.setCell(0, c, r, pc::MakeCell('X', 0x17));
    device.present(machine.video, machine.mouse);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) machine.video.setCell(0, c, r, pc::MakeCell(' ', 0x07));
    const std::string text = "*** type EXIT to return ***";
    for (std::size_t i = 0; i < text.size(); ++i)
      machine.video.setCell(0, static_cast<int>(i), 0, pc::MakeCell(static_cast<std::uint8_t>(text[i]), 0x07));
    machine.video.setCursorPosition(1, 0);
    const int status = run(device, machine);
    device.present(machine.video, machine.mouse);
    device.end(machine.video);
    return status < 0 ? 200 : status;
  } catch (...) {
    return 2;
  }
}

int RunCommandWith(const char* shell, const std::string& line) {
  return WithCommandScreen(shell, [&](TerminalDevice& device, pc::Pc&) { return device.runCommand(line); });
}

TEST(TerminalDevice, CommandGetsTheNormalScreenAndTheProgramGetsItBack) {
  PlayedTerminal t([] { return RunCommandWith("/bin/sh", "echo from-the-shell; exit 7"); });
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  std::size_t first = t.readUntil("XXXX");
  ASSERT_NE(first, std::string::npos) << t.output();
  std::size_t left = t.readUntil("\x1b[?1049l", first);
  // The DOS screen: cleared, the shell's line on row 1, the cursor below.
  std::size_t cleared = t.readUntil("\x1b[H\x1b[2J", left);
  std::size_t lead = t.readUntil("\x1b[1H*** type EXIT to return ***", left);
  std::size_t cursor = t.readUntil("\x1b[2;1H", lead);
  std::size_t shell = t.readUntil("from-the-shell", left);
  std::size_t back = t.readUntil("\x1b[?1049h", shell);
  ASSERT_NE(back, std::string::npos) << t.output();
  EXPECT_LT(cleared, lead);
  EXPECT_LT(cursor, shell);
  // The command gets the whole screen to scroll, whatever a frame set.
  EXPECT_LT(t.output().find("\x1b[r\x1b[?69l", first), left);
  // Taken back: raw mode's protocols on again and the whole screen drawn.
  EXPECT_NE(t.readUntil("\x1b[?1006h", back), std::string::npos);
  EXPECT_NE(t.readUntil("\x1b[2J", back), std::string::npos);
  EXPECT_NE(t.readUntil("*** type EXIT to return ***", back), std::string::npos);
  // At the end the command's output goes from the normal screen too.
  const std::size_t end = t.readUntil("\x1b[?1049l", back);
  EXPECT_NE(t.readUntil("\x1b[H\x1b[2J", end), std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 7);
}

TEST(TerminalDevice, PauseFollowsTheCommandOnTheSameScreenAndWaitsForAKey) {
  // A key that sends a sequence, and Ctrl+C and Ctrl+Z, which are keys like
  // any other here.
  for (const std::string key : {"\x1b[A", "\x03", "\x1a"}) {
    SCOPED_TRACE(testing::PrintToString(key));
    PlayedTerminal t([] {
      return WithCommandScreen("/bin/sh", [](TerminalDevice& device, pc::Pc&) {
        const int status = device.runCommand("echo the-output");
        return status == 0 && device.handedOver() ? device.runCommand(" PAUSE ") : 100 + status;
      });
    });
    ASSERT_TRUE(t.started());
    t.autoAnswer = true;
    std::size_t output = t.readUntil("the-output");
    std::size_t prompt = t.readUntil("Press any key to continue . . . ", output);
    ASSERT_NE(prompt, std::string::npos) << t.output();
    // Nothing between them: the program's screen does not come and go.
    const std::string between = t.output().substr(output, prompt - output);
    EXPECT_EQ(between.find("\x1b[?1049"), std::string::npos) << between;
    EXPECT_EQ(between.find("\x1b[2J"), std::string::npos) << between;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.output().find("\x1b[?1049h", prompt), std::string::npos) << "did not wait";
    t.answer(key);
    EXPECT_NE(t.readUntil("\x1b[?1049h", prompt), std::string::npos) << t.output();
    EXPECT_EQ(t.exitCode(), 0);
  }
}

TEST(TerminalDevice, AMissingShellRunsTheCommandThroughBinSh) {
  PlayedTerminal t([] { return RunCommandWith("/nonexistent/shell", "echo through-sh; exit 3"); });
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  EXPECT_NE(t.readUntil("through-sh"), std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 3);
}

// The end of the program while a command still has the terminal: the
// message goes onto the normal screen, and the program's screen never comes
// back to hide it.
TEST(TerminalDevice, AnEndWhileHandedOverWritesTheMessageBelow) {
  PlayedTerminal t([] {
    try {
      Terminal terminal;
      TerminalDevice device(terminal);
      pc::Pc machine(device);
      device.start();
      device.present(machine.video, machine.mouse);
      device.runCommand("true");
      machine.video.beginLastWords();  // as the error report does
      const std::string message = "Error Number  5 has occurred. Program Ends.";
      for (std::size_t i = 0; i < message.size(); ++i)
        machine.video.setCell(0, static_cast<int>(i), 23, pc::MakeCell(static_cast<std::uint8_t>(message[i]), 0x14));
      device.end(machine.video);
      return 0;
    } catch (...) {
      return 2;
    }
  });
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  std::size_t left = t.readUntil("\x1b[?1049l");
  std::size_t message = t.readUntil("Error Number  5 has occurred. Program Ends.", left);
  ASSERT_NE(message, std::string::npos) << t.output();
  EXPECT_EQ(t.exitCode(), 0);
  EXPECT_EQ(t.output().find("\x1b[?1049h", left), std::string::npos) << t.output();
}

// Ctrl+C and Ctrl+Z typed at a command are the command's: it runs as the
// terminal's foreground group, apart from the program's.
TEST(TerminalDevice, TheCommandIsTheForegroundJobOfItsOwn) {
  const std::string file = ::testing::TempDir() + "quorbit-groups-" + std::to_string(getpid());
  PlayedTerminal t([&] {
    return WithCommandScreen("/bin/sh", [&](TerminalDevice& device, pc::Pc&) {
      // The shell's process group and the terminal's foreground group.
      if (device.runCommand("cut -d' ' -f5,8 /proc/$$/stat > " + file) != 0) return 100;
      std::ifstream in(file);
      long group = 0, foreground = 0;
      in >> group >> foreground;
      if (group == getpgrp()) return 101;
      if (group != foreground) return 102;
      return tcgetpgrp(STDIN_FILENO) == getpgrp() ? 0 : 103;  // and it is ours again
    });
  });
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  EXPECT_EQ(t.exitCode(), 0) << t.output();
  std::remove(file.c_str());
}

TEST(TerminalDevice, CtrlCEndsTheCommandNotTheProgram) {
  // The shell's own read: no gap between a fork and an exec in which a
  // shell may let an interrupt pass.
  PlayedTerminal t([] { return RunCommandWith("/bin/sh", "echo started; read line"); });
  ASSERT_TRUE(t.started());
  t.autoAnswer = true;
  ASSERT_NE(t.readUntil("started"), std::string::npos) << t.output();
  t.answer("\x03");
  EXPECT_EQ(t.exitCode(), 128 + SIGINT) << t.output();
}

// No job control here: Ctrl+Z does nothing to a command line, and an
// interpreter that stops all the same goes on.
TEST(TerminalDevice, ACommandIsNeverLeftStopped) {
  for (const char* line : {"echo started; sleep 1; echo went-on", "kill -STOP $$; echo went-on"}) {
    SCOPED_TRACE(line);
    PlayedTerminal t([&] { return RunCommandWith("/bin/sh", line); });
    ASSERT_TRUE(t.started());
    t.autoAnswer = true;
    if (std::string(line).find("started") != std::string::npos) {
      ASSERT_NE(t.readUntil("started"), std::string::npos) << t.output();
      t.answer("\x1a");
    }
    EXPECT_NE(t.readUntil("went-on"), std::string::npos) << t.output();
    EXPECT_EQ(t.exitCode(), 0);
  }
}

// The screen a command is given on the terminal's normal screen.
class DosScreenTest : public ::testing::Test {
 protected:
  DosScreenTest() {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) video.setCell(0, c, r, pc::MakeCell(' ', 0x07));
    print(0, 0, "*** type EXIT to return ***");
    print(1, 0, "573,440 bytes of lower memory free");
    video.setCell(0, 3, 5, pc::MakeCell(' ', 0x40));  // a blank that shows: red
    video.setCell(0, 10, 5, pc::MakeCell('Z', 0x1E));
    video.setCursorPosition(2, 0);
  }
  void print(int row, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      video.setCell(0, column + static_cast<int>(i), row, pc::MakeCell(static_cast<std::uint8_t>(text[i]), 0x07));
  }
  pc::Video video;
};

TEST_F(DosScreenTest, ClearedInTheCursorsColoursWithTheTextAndTheCursorInPlace) {
  for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Palette256, ColorMode::TrueColor}) {
    SCOPED_TRACE(static_cast<int>(mode));
    test::MiniTerminal term(100, 30, mode);
    term.feed(DosScreen(video, mode, 100, 30));
    EXPECT_EQ(term.textOfRow(0).substr(0, 28), "*** type EXIT to return *** ");
    EXPECT_EQ(term.textOfRow(1).substr(0, 35), "573,440 bytes of lower memory free ");
    // Everything else, the columns and rows beyond the PC's too, is cleared
    // white on black.
    const test::MiniCell blank{U' ', 7, 0};
    EXPECT_EQ(term.at(0, 40), blank);
    EXPECT_EQ(term.at(29, 99), blank);
    EXPECT_EQ(term.at(5, 3), (test::MiniCell{U' ', 0, 4}));
    EXPECT_EQ(term.at(5, 10), (test::MiniCell{U'Z', 14, 1}));
    EXPECT_EQ(term.row(), 2);
    EXPECT_EQ(term.column(), 0);
    // What the command prints comes in white on black from there.
    term.feed("ok");
    EXPECT_EQ(term.at(2, 0), (test::MiniCell{U'o', 7, 0}));
  }
}

TEST_F(DosScreenTest, ASmallTerminalGetsWhatFitsWithoutWrapping) {
  video.setCursorPosition(24, 70);
  test::MiniTerminal term(20, 4, ColorMode::Ansi16);
  term.feed(DosScreen(video, ColorMode::Ansi16, 20, 4));
  EXPECT_EQ(term.textOfRow(0), "*** type EXIT to ret");
  EXPECT_EQ(term.textOfRow(1), "573,440 bytes of low");
  EXPECT_EQ(term.textOfRow(2), std::string(20, ' '));
  EXPECT_EQ(term.row(), 3);
  EXPECT_EQ(term.column(), 19);
}

// The rows that stay readable after the end: the program's last words.
class EndMessageTest : public ::testing::Test {
 protected:
  EndMessageTest() { fill(' ', 0x07); }
  // Nothing is left before the last words first begin.
  void SetUp() override {
    print(3, 0, "drawn");
    ASSERT_EQ(message(), "");
  }
  void fill(char ch, std::uint8_t attr) {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) video.setCell(0, c, r, pc::MakeCell(static_cast<std::uint8_t>(ch), attr));
  }
  // The screen cleared as the console clears it: the last words begin.
  void clear() {
    fill(' ', 0x07);
    video.beginLastWords();
  }
  void print(int row, int column, const std::string& text, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i)
      video.setCell(0, column + static_cast<int>(i), row, pc::MakeCell(static_cast<std::uint8_t>(text[i]), attr));
  }
  std::string message() { return EndMessage(video); }

  pc::Video video;
};

TEST_F(EndMessageTest, RefusalLinesPrintedOnTheClearedScreen) {
  // The installation frame was on the screen; then the screen was cleared
  // and the three lines printed.
  fill('\xB0', 0x17);
  print(11, 30, "Install Quorbit?", 0x71);
  clear();
  print(9, 31, "Leaving Install,");
  print(10, 31, "returning to DOS,");
  print(11, 31, "Quorbit IS NOT INSTALLED!");
  const std::string pad(31, ' ');
  EXPECT_EQ(message(), pad + "Leaving Install,\r\n" + pad + "returning to DOS,\r\n" + pad +
                           "Quorbit IS NOT INSTALLED!\r\n");
}

TEST_F(EndMessageTest, FatalErrorRowsWithoutTheScreenAboveThem) {
  fill('\xB0', 0x17);
  print(0, 0, " General  Convert  Settings", 0x17);
  // Half-drawn panels of a dialog that never was shown: not the report's.
  print(10, 23, "Default Values", 0x14);
  video.beginLastWords();  // as the report does before its message
  print(23, 0, std::string(80, ' '), 0x14);
  print(23, 0, "Error Number 61 has occurred. Program Ends.", 0x14);
  print(24, 0, std::string(80, ' '), 0x71);
  EXPECT_EQ(message(), "Error Number 61 has occurred. Program Ends.\r\n");
}

TEST_F(EndMessageTest, QuitLeavesNothingAndGlyphsAreUnicode) {
  fill('\xB0', 0x17);
  clear();
  EXPECT_EQ(message(), "");
  print(4, 4, "\xC9\xCD\xBB \x01");
  EXPECT_EQ(message(), "    \u2554\u2550\u2557 \u263A\r\n");
}

TEST_F(EndMessageTest, RowsBetweenTheLastWordsKeepTheirPlaceAsEmptyLines) {
  print(2, 0, "before the clear");
  video.beginLastWords();
  print(1, 0, "one");
  print(3, 0, "three");
  EXPECT_EQ(message(), "one\r\n\r\nthree\r\n");
}

TEST_F(EndMessageTest, ThePromptGoesBelowTheLastRowThatShowsAnything) {
  const struct {
    const char* name;
    int row;  // 0-based row printed on, -1 none
    int terminalRows;
    std::string want;
  } cases[] = {
      {"a cleared screen", -1, 25, "\x1b[0m\x1b[1H\x1b[J"},
      {"the refusal's last line", 11, 25, "\x1b[0m\x1b[13H\x1b[J"},
      {"the fatal message above a blank row", 23, 25, "\x1b[0m\x1b[25H\x1b[J"},
      {"the last row: the screen scrolls", 24, 25, "\x1b[0m\x1b[25H\r\n"},
      {"a taller terminal", 24, 30, "\x1b[0m\x1b[26H\x1b[J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    print(24, 0, std::string(80, ' '), 0x17);  // blanks in any colour show nothing
    if (c.row >= 0) print(c.row, 5, "text");
    EXPECT_EQ(PromptBelow(video, c.terminalRows), c.want);
  }
}

}  // namespace
}  // namespace quorbit::term
