// Help scrolled through the terminal in the real program: a held Down
// through a long topic and back, moved by the terminal's scroll region
// (tmux, which has no margins) or inside margins (a played xterm), leaves
// the screen cell for cell as the program's video memory has it: as a
// repaint of the whole screen draws it, and in tmux as the strict test
// terminal shows the same keys (a repaint would share a fault of the
// renderer's with what it is compared with).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "term/mini_terminal.h"
#include "terminal_checks.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

// A key on the way to a topic: for send-keys, as a terminal sends it, and
// what its answer shows.
struct Step {
  const char* key;
  const char* bytes;
  const char* shows;
};

// A long topic, the keys that open it, a line of its top and of its end,
// and how many times Esc goes back to the desktop.
struct Topic {
  const char* name;
  std::vector<Step> steps;
  const char* top;
  const char* end;
  int escapes;
};

const Topic kTopics[] = {
    // The calculator's topic beside it, 21 columns wide: 38 lines in 20 rows.
    {"CalculatorTopic",
     {{"M-c", "\x1b" "c", "Calculate base"}, {"Enter", "\r", "< Calculator >"}, {"F1", "\x1bOP", "Calculate Base"}},
     "Build a number from",
     "Calculator Buttons",
     2},
    // Using Help over the desktop, 78 columns wide: 27 lines in 21 rows.
    {"UsingHelp",
     {{"F1", "\x1bOP", "Quorbit HyperText Help"}, {"Enter", "\r", "Quorbit Help Index"}, {"Enter", "\r", "Using Help"}},
     "Each help screen is a window",
     "PgDn: how help remembers",
     1},
};

void PrintTo(const Topic& topic, std::ostream* os) { *os << topic.name; }

// The screen without its first row, where the clock runs.

// Whether two of tmux's screens with their colours (capture-pane -e, where
// a line's colours go on from the line before) look the same cell for cell
// below the clock's row: read back by the test terminal.
bool LookAlike(const std::string& a, const std::string& b) {
  const auto read = [](const std::string& capture) {
    term::test::MiniTerminal screen(80, 25, term::ColorMode::Palette256, {}, true);
    std::string lines;
    for (const char c : capture) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    screen.feed(lines);
    return screen;
  };
  const term::test::MiniTerminal x = read(a), y = read(b);
  for (int r = 1; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      if (!x.at(r, c).looksLike(y.at(r, c))) return false;
  return true;
}

// The real program in a pseudo-terminal the test plays as an xterm that has
// left and right margins: what the program writes goes into a mini terminal,
// which answers its questions.
class PlayedXterm {
 public:
  PlayedXterm() : term_(80, 25, term::ColorMode::Palette256, {}, true) {
    char pattern[] = "/tmp/quorbit-e2e-XXXXXX";
    if (const char* d = mkdtemp(pattern)) dir_ = d;
    std::ofstream(dir_ + "/QUORBIT.CFG", std::ios::binary) << ConfigRecord();
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    const char* binary = TestPath("QUORBIT_BINARY");
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      execl(binary, binary, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PlayedXterm() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return out_; }
  const term::test::MiniTerminal& terminal() const { return term_; }
  void send(const std::string& bytes) const { [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size()); }

  // Reads and shows what comes until want holds (10 s at most).
  bool waitFor(const std::function<bool()>& want) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!want()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        // The program has ended and closed the terminal: no more comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      out_.append(buffer, static_cast<std::size_t>(n));
      const std::size_t complete = CompletePrefix(out_, fed_);
      term_.feed(std::string_view(out_).substr(fed_, complete - fed_));
      fed_ = complete;
      send(term_.answers());
    }
    return true;
  }
  bool waitForText(const std::string& text, bool present = true) {
    return waitFor([&] { return Shows(text) == present; });
  }
  bool Shows(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
      if (term_.textOfRow(r).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  // Where the bytes from `from` on stop being whole: a control sequence or
  // UTF-8 character a read has cut is fed once the rest has come.
  static std::size_t CompletePrefix(const std::string& s, std::size_t from) {
    std::size_t end = s.size();
    const std::size_t esc = s.rfind('\x1b');
    if (esc != std::string::npos && esc >= from) {
      std::size_t j = esc + 2;
      while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) ++j;
      if (esc + 1 >= s.size() || j >= s.size()) end = esc;
    }
    for (std::size_t lead = end; lead > from && lead + 4 > end;) {
      --lead;
      const auto b = static_cast<unsigned char>(s[lead]);
      if ((b & 0xC0) == 0x80) continue;
      const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (lead + length > end) end = lead;
      break;
    }
    return end;
  }

  std::string dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
  std::size_t fed_ = 0;
  term::test::MiniTerminal term_;
};

// In a played xterm: the topic opened, forty Downs and forty Ups in one go,
// each time until its end or its top shows.
void HoldDownAndUp(PlayedXterm& x, const Topic& topic) {
  ASSERT_TRUE(x.waitForText("Quorbit, Version 1.0"));
  x.send(" ");
  ASSERT_TRUE(x.waitForText("Quorbit, Version 1.0", false));
  for (const Step& step : topic.steps) {
    x.send(step.bytes);
    ASSERT_TRUE(x.waitForText(step.shows)) << step.shows;
  }
  ASSERT_TRUE(x.waitForText(topic.top));
  std::string downs, ups;
  for (int i = 0; i < 40; ++i) downs += "\x1b[B", ups += "\x1b[A";
  x.send(downs);
  ASSERT_TRUE(x.waitFor([&] { return x.Shows(topic.end) && !x.Shows(topic.top); }));
  x.send(ups);
  ASSERT_TRUE(x.waitFor([&] { return x.Shows(topic.top) && !x.Shows(topic.end); }));
}

class ScrollInXterm : public ::testing::TestWithParam<Topic> {};

TEST_P(ScrollInXterm, AHeldDownThroughALongTopicAndBackInMarginsLeavesTheScreenAsVideoMemoryHasIt) {
  const Topic& topic = GetParam();
  PlayedXterm x;
  ASSERT_TRUE(x.started());
  HoldDownAndUp(x, topic);
  if (HasFatalFailure()) return;
  // The block moved inside margins: DECSLRM, then a scroll up.
  EXPECT_TRUE(std::regex_search(x.output(), std::regex("\x1b\\[\\d+;\\d+s\x1b\\[\\d*S")));

  // A resize signal of the same size: the program draws everything again,
  // from video memory, after the frames it drew before.
  const std::size_t mark = x.output().size();
  kill(x.pid(), SIGWINCH);
  std::size_t clear = std::string::npos;
  ASSERT_TRUE(x.waitFor([&] {
    clear = x.output().find("\x1b[H\x1b[2J", mark);
    return clear != std::string::npos && x.output().find("\x1b[?25", clear) != std::string::npos;
  }));
  const std::size_t from = x.output().rfind("\x1b[0m", clear);
  ASSERT_GE(from, mark);
  const std::size_t to = x.output().find("\x1b[?25", clear) + 6;
  term::test::MiniTerminal before(80, 25, term::ColorMode::Palette256, {}, true);
  before.feed(std::string_view(x.output()).substr(0, from));
  term::test::MiniTerminal repaint(80, 25, term::ColorMode::Palette256, {}, true);
  repaint.feed(std::string_view(x.output()).substr(from, to - from));
  for (int r = 1; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      ASSERT_TRUE(before.at(r, c).looksLike(repaint.at(r, c)))
          << "row " << r << " column " << c << "\n" << before.utf8Row(r) << "\n" << repaint.utf8Row(r);
  EXPECT_TRUE(before.wholeScreenScrolls());

  for (int i = 0; i < topic.escapes; ++i) {
    x.send("\x1b");
    ASSERT_TRUE(x.waitForText(i == 0 ? topic.top : "< Calculator >", false));
  }
  x.send("\x1bOQ");  // F2
  ASSERT_TRUE(x.waitForText("Would you like to Quit ?"));
  x.send("Y");
  int status = -1;
  ASSERT_TRUE(x.waitFor([&] { return waitpid(x.pid(), &status, WNOHANG) == x.pid(); }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// tmux as its own entry names it, and as an xterm, which it is not: it
// answers no question on margins, and repeats ASCII characters only.
class ScrollInTmux : public ::testing::TestWithParam<std::tuple<Topic, const char*>> {};

TEST_P(ScrollInTmux, AHeldDownThroughALongTopicAndBackLeavesTheScreenAsVideoMemoryHasIt) {
  // Not a structured binding: clang 14 cannot capture one in the lambdas
  // below.
  const Topic& topic = std::get<0>(GetParam());
  const char* term = std::get<1>(GetParam());
  TmuxSession t;
  WriteConfig(t);
  ASSERT_TRUE(t.start(80, 25, std::string("TERM=") + term));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  for (const Step& step : topic.steps) {
    t.keys(step.key);
    ASSERT_TRUE(t.waitForText(step.shows)) << t.lastScreen();
  }
  ASSERT_TRUE(t.waitForText(topic.top)) << t.lastScreen();
  // Faster than the program draws, as a held key repeats: scrolls pile up
  // between two frames.
  t.keys("-N 40 Down");
  ASSERT_TRUE(t.waitFor([&](const std::string& s) { return Has(s, topic.end) && !Has(s, topic.top); }))
      << t.lastScreen();
  t.keys("-N 40 Up");
  std::string previous;
  // At the top again, and drawn to its end: two looks alike.
  ASSERT_TRUE(t.waitFor([&](const std::string& s) {
    const bool done = Has(s, topic.top) && !Has(s, topic.end) && BelowTheClock(s) == previous;
    previous = BelowTheClock(s);
    return done;
  })) << t.lastScreen();
  const std::string shown = t.screenWithColors();

  // The same keys in the strict test terminal: the text tmux shows is its.
  {
    PlayedXterm x;
    ASSERT_TRUE(x.started());
    HoldDownAndUp(x, topic);
    if (HasFatalFailure()) return;
    const std::vector<std::string> rows = ScreenRows(t.screen());
    for (int r = 1; r < 25; ++r)
      EXPECT_EQ(r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : "", x.terminal().utf8Row(r))
          << "row " << r + 1;
  }

  // Too small for a moment: the notice takes the screen, which then comes
  // back drawn in full from video memory, colours and all.
  t.resize(79, 25);
  ASSERT_TRUE(t.waitForText("Quorbit needs a terminal")) << t.lastScreen();
  t.resize(80, 25);
  std::string repainted;
  EXPECT_TRUE(t.waitFor([&](const std::string&) {
    repainted = t.screenWithColors();
    return LookAlike(repainted, shown);
  })) << "scrolled:\n" << shown << "\ndrawn in full:\n" << repainted;
  for (int i = 0; i < topic.escapes; ++i) {
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone(i == 0 ? topic.top : "< Calculator >")) << t.lastScreen();
  }
  QuitAndExpectOrderlyEnd(t);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, ScrollInTmux,
                         ::testing::Combine(::testing::ValuesIn(kTopics),
                                            ::testing::Values("tmux-256color", "xterm-256color")),
                         [](const auto& param) {
                           std::string name = std::string(std::get<0>(param.param).name) + "_" +
                                              std::get<1>(param.param);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(EndToEnd, ScrollInXterm, ::testing::ValuesIn(kTopics),
                         [](const auto& topic) { return std::string(topic.param.name); });

}  // namespace
}  // namespace quorbit::e2e
