// The stand-alone help viewer as a program in tmux: the program's help behind
// the viewer, its menu by keys and mouse, bookmarks written into the file and
// found there on the next start, a directory it may not write to, a damaged
// file, and its command line.
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"
#include "tmux_session.h"
#include "viewer_steps.h"

namespace quorbit::e2e {
namespace {

namespace fs = std::filesystem;

// A copy of a viewer program in dir, runnable, under name.
std::string CopyProgram(const fs::path& from, const fs::path& dir, const std::string& name) {
  const fs::path to = dir / name;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms(0755));
  return to.string();
}

void RightClick(const TmuxSession& t, int column, int row) {
  t.literal("\x1b[<2;" + std::to_string(column) + ";" + std::to_string(row) + "M");
  t.literal("\x1b[<2;" + std::to_string(column) + ";" + std::to_string(row) + "m");
}

// The terminal's cursor, 0-based, as tmux shows it.
std::pair<int, int> Cursor(const TmuxSession& t) {
  return {std::stoi("0" + t.paneFlag("cursor_x")), std::stoi("0" + t.paneFlag("cursor_y"))};
}

void ExpectTerminalRestored(TmuxSession& t) {
  EXPECT_EQ(t.paneFlag("alternate_on"), "0");
  EXPECT_EQ(t.paneFlag("mouse_any_flag"), "0");
  EXPECT_EQ(t.paneFlag("cursor_flag"), "1");
  std::istringstream words(t.stty());
  const std::set<std::string> modes{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  for (const char* on : {"icanon", "echo", "isig", "icrnl"}) EXPECT_TRUE(modes.count(on)) << on << " not restored";
}

TEST(HelpViewerEndToEnd, TheProgramsHelpByKeyboardAndMouseAt80x25) {
  // Only the viewer's own texts are looked for: the program's help topics
  // are their own business.
  TmuxSession t;
  t.setCommand(Quote(TestPath("QUORBIT_HELP_VIEWER")));
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForAll({"Esc Menu", "F1 Help", "Alt+X Exit", "quorbit-help"})) << t.lastScreen();
  ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("\u250C") != std::string::npos ||
                                                          s.find("\u2554") != std::string::npos ||
                                                          s.find("\u2552") != std::string::npos; }))
      << "no topic window:\n" << t.lastScreen();
  EXPECT_EQ(t.paneFlag("alternate_on"), "1");

  // The menu from the bottom row by the mouse, then About by a click.
  t.click(4, 25);
  ASSERT_TRUE(t.waitForAll({"Return to Document...", "Exit Document"})) << t.lastScreen();
  t.click(32, 7 + 5 + 1);  // About..., the sixth label, below the first separator
  ASSERT_TRUE(t.waitForText("Quorbit Help Viewer")) << t.lastScreen();
  RightClick(t, 5, 22);
  ASSERT_TRUE(t.waitGone("Version 1.0")) << t.lastScreen();

  // The key help on F1, gone again with Esc.
  t.keys("F1");
  ASSERT_TRUE(t.waitForText("Keys of the Quorbit Help Viewer")) << t.lastScreen();
  t.keys("Escape");
  ASSERT_TRUE(t.waitGone("Keys of the Quorbit Help Viewer")) << t.lastScreen();

  // The menu by the keyboard; x ends the viewer.
  ASSERT_TRUE(OpenViewerMenu(t));
  t.keys("x");
  ASSERT_TRUE(t.waitEnded());
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
}

// Two bookmarks set, the viewer ended and started again: one of them brings
// back its topic, link and top line; the file still runs.
TEST(HelpViewerEndToEnd, BookmarksAreFoundInTheFileOnTheNextStart) {
  TmuxSession first;
  const std::string reader = CopyProgram(TestPath("QUORBIT_READER"), first.dir(), "reader");
  first.setCommand(Quote(reader) + " long");
  ASSERT_TRUE(first.start(80, 25));
  ASSERT_TRUE(first.waitForText(" Line 10")) << first.lastScreen();
  // Lines 11 to 20, the second link of line 15 selected.
  first.keys("PgDn");
  ASSERT_TRUE(first.waitForText(" Line 20")) << first.lastScreen();
  first.keys("Tab");
  ASSERT_TRUE(SetBookmark(first, "Name: LONG", "Zebra on 15"));
  first.keys("PgUp");
  ASSERT_TRUE(first.waitForText(" Line 1 ")) << first.lastScreen();
  ASSERT_TRUE(SetBookmark(first, "Name: LONG", "Top"));
  first.keys("M-x");
  ASSERT_TRUE(first.waitEnded());
  EXPECT_EQ(first.exitStatus(), 0);
  EXPECT_EQ(fs::status(reader).permissions(), fs::perms(0755));

  TmuxSession second;
  second.setCommand(Quote(reader));
  ASSERT_TRUE(second.start(80, 25));
  ASSERT_TRUE(second.waitForText("Test Contents")) << second.lastScreen();
  ASSERT_TRUE(OpenViewerMenu(second));
  second.keys("u");
  ASSERT_TRUE(second.waitForAll({"Use Bookmark", "Zebra on 15", "Top "})) << second.lastScreen();
  second.keys("Enter");  // the first, Zebra on 15
  ASSERT_TRUE(second.waitForAll({" Line 11", " Line 20"})) << second.lastScreen();
  EXPECT_EQ(second.screen().find(" Line 10"), std::string::npos);
  // The text cursor on the selected link's second cell: " Zebra " of line
  // 15, in row 8 from column 22.
  EXPECT_EQ(Cursor(second), std::make_pair(22, 7));
  second.keys("Enter");  // and that link leads to ZEBRA
  ASSERT_TRUE(second.waitForText("The last name")) << second.lastScreen();
  second.keys("M-x");
  ASSERT_TRUE(second.waitEnded());
  EXPECT_EQ(second.exitStatus(), 0);

  int status = 0;
  EXPECT_EQ(Shell(Quote(reader) + " --version", &status), "quorbit-help (Quorbit) 1.0\n");
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HelpViewerEndToEnd, ADirectoryItMayNotWriteToKeepsTheOldFileAndSaysWhy) {
  TmuxSession t;
  const fs::path shelf = t.dir() / "shelf";
  fs::create_directory(shelf);
  const std::string reader = CopyProgram(TestPath("QUORBIT_READER"), shelf, "reader");
  const std::string before = FileText(reader);
  t.setCommand(Quote(reader));
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Test Contents")) << t.lastScreen();
  ASSERT_TRUE(SetBookmark(t, "Name: CONTENTS"));
  fs::permissions(shelf, fs::perms(0555));
  t.keys("M-x");
  ASSERT_TRUE(t.waitForAll({"The bookmarks could not be saved: the directory", "may not be written to.",
                            "reader is unchanged."}))
      << t.lastScreen();
  t.keys("Space");
  ASSERT_TRUE(t.waitEnded());
  fs::permissions(shelf, fs::perms(0755));
  EXPECT_EQ(t.exitStatus(), 1);
  EXPECT_NE(t.screen().find("quorbit-help: the bookmarks could not be saved: the directory"), std::string::npos)
      << t.screen();
  EXPECT_EQ(FileText(reader), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(shelf), {}), 1);
  ExpectTerminalRestored(t);
}

// The CPU time a process has used, in clock ticks.
long CpuTicks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

// A print command that does not end: a box says that it runs and the keys
// still work; Esc ends it with all it started, and so does the terminal
// going away; one that prints without end does not keep the viewer busy.
TEST(HelpViewerEndToEnd, APrintCommandThatDoesNotEndIsShownCancelledAndEndedWithTheViewer) {
  TmuxSession t;
  std::ofstream(t.dir() / "print.sh") << "echo $$ > shell.pid; sleep 1000 & echo $! > child.pid; wait\n";
  t.setCommand("QUORBIT_PRINT='sh print.sh' " + Quote(TestPath("QUORBIT_HELP_VIEWER")));
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Esc Menu")) << t.lastScreen();
  ASSERT_TRUE(OpenViewerMenu(t));
  t.keys("p");
  ASSERT_TRUE(t.waitForAll({"goes to the print command (sh print.sh)", "Esc cancels"})) << t.lastScreen();
  int shell = test::WrittenPid(t.dir() / "shell.pid"), child = test::WrittenPid(t.dir() / "child.pid");
  ASSERT_GT(shell, 0);
  ASSERT_GT(child, 0);
  t.keys("Escape");
  ASSERT_TRUE(t.waitForText("cancelled.")) << t.lastScreen();
  EXPECT_TRUE(test::Ends(shell));
  EXPECT_TRUE(test::Ends(child));

  // Once more, and the terminal goes while it runs.
  fs::remove(t.dir() / "shell.pid");
  fs::remove(t.dir() / "child.pid");
  t.keys("Space");
  ASSERT_TRUE(OpenViewerMenu(t));
  t.keys("p");
  ASSERT_TRUE(t.waitForText("Esc cancels")) << t.lastScreen();
  shell = test::WrittenPid(t.dir() / "shell.pid");
  child = test::WrittenPid(t.dir() / "child.pid");
  ASSERT_GT(child, 0);
  const int viewer = t.pid();
  Shell(t.tmux() + " kill-server");
  EXPECT_TRUE(test::Ends(viewer));
  EXPECT_TRUE(test::Ends(shell));
  EXPECT_TRUE(test::Ends(child));
}

TEST(HelpViewerEndToEnd, APrintCommandThatPrintsWithoutEndDoesNotKeepTheViewerBusy) {
  TmuxSession t;
  t.setCommand("QUORBIT_PRINT=yes " + Quote(TestPath("QUORBIT_HELP_VIEWER")));
  ASSERT_TRUE(t.start(80, 25));
  ASSERT_TRUE(t.waitForText("Esc Menu")) << t.lastScreen();
  ASSERT_TRUE(OpenViewerMenu(t));
  t.keys("p");
  ASSERT_TRUE(t.waitForText("Esc cancels")) << t.lastScreen();
  // CPU time, not time on the clock: a second of it is a tenth at most,
  // however loaded the machine.
  const long before = CpuTicks(t.pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(CpuTicks(t.pid()) - before, sysconf(_SC_CLK_TCK) / 10);
  t.keys("Escape");
  ASSERT_TRUE(t.waitForText("cancelled.")) << t.lastScreen();
  t.keys("Space");
  t.keys("M-x");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
}

// Ended by a signal while it writes the file anew, the viewer leaves no new
// copy behind, and the old file is as it was.
TEST(HelpViewerEndToEnd, ASignalDuringTheBookmarkSaveLeavesNoCopyBehind) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TmuxSession t;
    const std::string reader = CopyProgram(TestPath("QUORBIT_READER"), t.dir(), "reader");
    const std::string before = FileText(reader);
    const fs::path hold = t.dir() / "hold";
    std::ofstream(hold) << "the disk holds its writes while this file is here\n";
    const char* asan = std::getenv("ASAN_OPTIONS");
    t.setCommand("LD_PRELOAD=" + Quote(TestPath("QUORBIT_HOLD_FSYNC")) + " QUORBIT_HOLD_MARKER=" + Quote(hold.string()) +
                 " ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":verify_asan_link_order=0") + " " +
                 Quote(reader));
    ASSERT_TRUE(t.start(80, 25));
    ASSERT_TRUE(t.waitForText("Test Contents")) << t.lastScreen();
    ASSERT_TRUE(SetBookmark(t, "Name: CONTENTS"));
    t.keys("M-x");
    // The new copy is there, its writing held.
    auto copies = [&] {
      int n = 0;
      for (const auto& entry : fs::directory_iterator(t.dir()))
        n += entry.path().filename().string().rfind(".quorbit-", 0) == 0;
      return n;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (copies() == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(copies(), 1);
    ASSERT_EQ(kill(t.pid(), sig), 0);
    ASSERT_TRUE(t.waitEnded()) << t.screen();
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(FileText(reader), before);
  }
}

TEST(HelpViewerEndToEnd, ADamagedFileIsAnInvalidDocument) {
  struct Case {
    const char* name;
    bool header;  // else the trailer's magic
  };
  for (const Case c : {Case{"header", true}, Case{"trailer", false}}) {
    TmuxSession t;
    const std::string viewer = CopyProgram(TestPath("QUORBIT_HELP_VIEWER"), t.dir(), "quorbit-help");
    std::string bytes = FileText(viewer);
    const std::size_t trailer = bytes.size() - 188;
    std::size_t at = trailer;
    if (c.header) {
      std::uint32_t offset = 0;
      for (int i = 3; i >= 0; --i) offset = (offset << 8) | static_cast<unsigned char>(bytes[trailer + 2 + i]);
      at = offset + 48;
    }
    bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
    std::ofstream(viewer, std::ios::binary | std::ios::trunc) << bytes;
    t.setCommand(Quote(viewer));
    ASSERT_TRUE(t.start(80, 25)) << c.name;
    ASSERT_TRUE(t.waitEnded()) << c.name;
    EXPECT_EQ(t.exitStatus(), 1) << c.name;
    EXPECT_NE(t.screen().find("Invalid document - File may have been modified."), std::string::npos)
        << c.name << "\n" << t.screen();
    EXPECT_EQ(t.paneFlag("alternate_on"), "0");
  }
}

TEST(HelpViewerEndToEnd, TheCommandLineAsAnyLinuxProgramHasIt) {
  const std::string viewer = Quote(TestPath("QUORBIT_HELP_VIEWER"));
  int status = 0;
  const std::string help = Shell(viewer + " --help", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(help.rfind("Usage: quorbit-help [TOPIC]\n", 0), 0u) << help;
  EXPECT_NE(help.find("QUORBIT_PRINT"), std::string::npos);
  EXPECT_EQ(Shell(viewer + " -V", &status), "quorbit-help (Quorbit) 1.0\n");
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Only the standard error speaks of a wrong option.
  const std::string wrong = Shell("{ " + viewer + " --colour 2>&1 >/dev/null; }", &status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(wrong, "quorbit-help: unknown option '--colour'\nUsage: quorbit-help [TOPIC]\n"
                   "Try 'quorbit-help --help' for more.\n");
  EXPECT_EQ(Shell("{ " + viewer + " --colour 2>/dev/null; }", &status), "");
  // A wrong word is wrong wherever it stands, beside --help or --version too.
  for (const char* words : {"--help --bogus", "--version extra", "index --help"}) {
    Shell(viewer + " " + words, &status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << words;
  }
  // The viewer alone names itself and the document it wants.
  const std::string alone = Quote(TestPath("QUORBIT_BARE_VIEWER"));
  const std::string bare = Shell(alone + " --help", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(bare.rfind("Usage: quorbit-helpview DOCUMENT [TOPIC]\n", 0), 0u) << bare;
  EXPECT_EQ(Shell(alone + " -V", &status), "quorbit-help (Quorbit) 1.0\n");
}

}  // namespace
}  // namespace quorbit::e2e
