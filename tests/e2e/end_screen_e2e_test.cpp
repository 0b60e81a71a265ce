// What the program leaves on the screen when it ends, on terminals without
// an alternate screen (tmux with alternate-screen off; TERM=linux, whose
// entry names none): the screen as a DOS user saw it at that moment, and the
// shell's prompt on a clean line below what is left. And on a terminal with
// one: only the program's last words on the shell's screen.
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "terminal_checks.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "prompt$";

// All 25 rows of a captured screen.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows = ScreenRows(screen);
  while (rows.size() < 25) rows.emplace_back();
  return rows;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct NoAlternate {
  const char* name;
  const char* config;  // tmux's
  const char* env;     // the program's
};
void PrintTo(const NoAlternate& c, std::ostream* os) { *os << c.name; }

class WithoutAlternateScreen : public ::testing::TestWithParam<NoAlternate> {
 protected:
  bool start(bool config = true) {
    t.configure(GetParam().config);
    t.promptAfter(kPrompt);
    if (config) WriteConfig(t);
    return t.start(80, 25, GetParam().env);
  }
  // The program has ended: the prompt is on row `row` (1-based) at the
  // start of a line in the terminal's own colours, the cursor behind it,
  // and the terminal is as it was.
  void expectPromptOn(int row) {
    ASSERT_TRUE(t.waitEnded()) << t.screen();
    ASSERT_TRUE(t.waitForText(kPrompt)) << t.lastScreen();
    EXPECT_EQ(t.exitStatus(), 0);
    ExpectTerminalRestored(t);
    const std::vector<std::string> rows = Rows(t.lastScreen());
    EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], kPrompt) << t.lastScreen();
    EXPECT_EQ(t.paneFlag("cursor_y"), std::to_string(row - 1));
    EXPECT_EQ(t.paneFlag("cursor_x"), std::to_string(kPrompt.size()));
    const std::vector<std::string> colored = Rows(t.screenWithColors());
    // 49 is the terminal's own background; any other is the program's.
    static const std::regex kBackground("\x1b\\[(?:[0-9;]*;)?(?:4[0-8]|10[0-7])[;m]");
    EXPECT_FALSE(std::regex_search(colored[static_cast<std::size_t>(row - 1)], kBackground))
        << "the prompt's line has a background of the program's";
    for (std::size_t r = static_cast<std::size_t>(row); r < rows.size(); ++r)
      EXPECT_EQ(Trimmed(rows[r]), "") << "row " << r + 1 << "\n" << t.lastScreen();
  }

  TmuxSession t;
};

TEST_P(WithoutAlternateScreen, TheQuitLeavesTheScreenClearedAndThePromptAtTheTop) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("F2");
  ASSERT_TRUE(t.waitForText("Would you like to Quit ?")) << t.lastScreen();
  t.keys("Y");
  expectPromptOn(1);
}

TEST_P(WithoutAlternateScreen, ARefusedInstallationLeavesItsThreeLinesAndThePromptBelow) {
  ASSERT_TRUE(start(false));
  ASSERT_TRUE(t.waitForText("Install Quorbit?")) << t.lastScreen();
  t.keys("N");
  expectPromptOn(13);
  const std::vector<std::string> rows = Rows(t.lastScreen());
  for (int r = 0; r < 9; ++r) EXPECT_EQ(Trimmed(rows[static_cast<std::size_t>(r)]), "") << r + 1;
  EXPECT_EQ(rows[9], std::string(31, ' ') + "Leaving Install,");
  EXPECT_EQ(rows[10], std::string(31, ' ') + "returning to DOS,");
  EXPECT_EQ(rows[11], std::string(31, ' ') + "Quorbit IS NOT INSTALLED!");
}

TEST_P(WithoutAlternateScreen, AFatalErrorLeavesTheScreenWithItsMessageAndThePromptBelow) {
  fs::create_directory(t.dir() / "QUORBIT.CFG");  // no file to read or write: error 75
  ASSERT_TRUE(start(false));
  ASSERT_TRUE(t.waitForText("Install Quorbit?")) << t.lastScreen();
  t.keys("Y");
  expectPromptOn(25);
  const std::vector<std::string> rows = Rows(t.lastScreen());
  EXPECT_EQ(Trimmed(rows[23]), "Error Number 75 has occurred. Program Ends.");
  // The rest as it was when the error came: the installation and its panel.
  EXPECT_TRUE(Has(rows[2], "Quorbit Installation")) << t.lastScreen();
  EXPECT_TRUE(Has(t.lastScreen(), "Default Values")) << t.lastScreen();
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, WithoutAlternateScreen,
    ::testing::Values(NoAlternate{"TmuxAlternateScreenOff", "set -g alternate-screen off", ""},
                      NoAlternate{"LinuxConsoleEntry", "", "TERM=linux"},
                      NoAlternate{"Both", "set -g alternate-screen off", "TERM=linux"}),
    [](const ::testing::TestParamInfo<NoAlternate>& c) { return std::string(c.param.name); });

// With an alternate screen the shell's screen comes back; of the program's
// only the error report stays, not the panels drawn before it.
TEST(EndToEnd, AFatalErrorLeavesOnlyItsMessageOnTheShellsScreen) {
  TmuxSession t;
  t.promptAfter(kPrompt);
  fs::create_directory(t.dir() / "QUORBIT.CFG");
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Install Quorbit?")) << t.lastScreen();
  t.keys("Y");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  ASSERT_TRUE(t.waitForText(kPrompt)) << t.lastScreen();
  ExpectTerminalRestored(t);
  const std::vector<std::string> rows = Rows(t.lastScreen());
  EXPECT_EQ(rows[0], "Error Number 75 has occurred. Program Ends.") << t.lastScreen();
  EXPECT_EQ(rows[1], kPrompt) << t.lastScreen();
  EXPECT_FALSE(Has(t.lastScreen(), "Default Values")) << t.lastScreen();
}

}  // namespace
}  // namespace quorbit::e2e
