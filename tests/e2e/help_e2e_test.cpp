// Help in the real program in tmux: F1 on the desktop finds the document
// installed beside the program, links are followed with Enter and with a
// click, and Esc gives the screen back as it was.
#include <sstream>
#include <string>
#include <vector>

#include "terminal_checks.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

// The 1-based cell where text starts on the screen (columns counted in
// characters, not in the bytes of UTF-8); {0, 0} when it is not there.
std::pair<int, int> Find(const std::string& screen, const std::string& text) {
  const std::vector<std::string> rows = ScreenRows(screen);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto at = rows[r].find(text);
    if (at == std::string::npos) continue;
    int column = 1;
    for (std::size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(rows[r][i]) & 0xC0) != 0x80) ++column;
    return {column, static_cast<int>(r) + 1};
  }
  return {0, 0};
}

class HelpEndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(HelpEndToEnd, F1ShowsHelpLinksAreFollowedAndEscGivesTheScreenBack) {
  const int lines = GetParam();
  TmuxSession t;
  // No help document in the directory.
  ASSERT_TRUE(StartOnTheDesktop(t, lines)) << t.lastScreen();
  const std::string desktop = BelowTheClock(t.screen());

  t.keys("F1");
  ASSERT_TRUE(t.waitForAll({"Quorbit HyperText Help", "Help Index", "Subject Index"})) << t.lastScreen();
  // Enter follows the selected link, the first one.
  t.keys("Enter");
  ASSERT_TRUE(t.waitForText("Quorbit Help Index")) << t.lastScreen();
  t.keys("PgUp");  // back
  ASSERT_TRUE(t.waitGone("Quorbit Help Index")) << t.lastScreen();
  ASSERT_TRUE(t.waitForText("Quorbit HyperText Help")) << t.lastScreen();

  // A click on a link follows it.
  const auto [column, row] = Find(t.lastScreen(), "Menu Index");
  ASSERT_GT(row, 0) << t.lastScreen();
  t.click(column + 2, row);
  ASSERT_TRUE(t.waitForText("Quorbit Menu Index")) << t.lastScreen();

  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("Quorbit Menu Index")) << t.lastScreen();
  ASSERT_TRUE(t.waitFor([&](const std::string& s) { return BelowTheClock(s) == desktop; }))
      << t.lastScreen() << "\nwas:\n" << desktop;

  // The program goes on: the quit question answers.
  t.keys("F2");
  ASSERT_TRUE(t.waitForText("Would you like to Quit ?")) << t.lastScreen();
  t.keys("Y");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, HelpEndToEnd, ::testing::Values(25, 50),
                         [](const auto& param) { return std::to_string(param.param) + "Lines"; });

}  // namespace
}  // namespace quorbit::e2e
