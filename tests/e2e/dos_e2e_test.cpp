// The DOS command line and the DOS shell of the real program in tmux, and
// real disk faults meeting the error trap: what a user sees, and the
// terminal as it is afterwards.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "terminal_checks.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

namespace fs = std::filesystem;

// The desktop, with /bin/sh the shell unless env names another.
bool StartOnDesktop(TmuxSession& t, int lines, const std::string& env = "SHELL=/bin/sh",
                    bool jobControl = false) {
  return StartOnTheDesktop(t, lines, env, jobControl);
}

bool OpenCommandLine(TmuxSession& t) {
  t.keys("M-g");
  if (!t.waitForText("dos-command Line")) return false;
  t.keys("l");
  return t.waitForText("Enter DOS-Command: ____");
}

// Typed a few keys at a time, as a hand types: the PC's keyboard buffer
// holds 15 keystrokes. A piece never starts with "-" or ends with ";",
// which tmux would take for an option or the end of its command.
bool TypeCommand(TmuxSession& t, const std::string& command) {
  for (std::size_t at = 0, size = 8; at < command.size(); at += size, size = 8) {
    auto awkward = [&] {
      return (at + size < command.size() && command[at + size] == '-') ||
             command[std::min(at + size, command.size()) - 1] == ';';
    };
    while (size > 1 && awkward()) --size;
    t.literal(command.substr(at, size));
    if (!t.waitForText("Enter DOS-Command: " + command.substr(0, at + size))) return false;
  }
  t.keys("Enter");
  return true;
}

bool OpenDosShell(TmuxSession& t) {
  t.keys("M-g");
  if (!t.waitForText("dos-Shell")) return false;
  t.keys("s");
  return t.waitForText("*** type EXIT to return ***");
}

bool RunCommandLine(TmuxSession& t, const std::string& command) {
  return OpenCommandLine(t) && TypeCommand(t, command);
}

const std::string kPause = "Press any key to continue . . .";

// ------------------------------------------------------------ DOS

TEST(DosEndToEnd, ACommandShowsItsOutputOnWhiteOnBlackThenAKeyBringsTheDesktopBack) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 25)) << t.lastScreen();
  const std::string before = BelowTheClock(t.screen());
  ASSERT_TRUE(RunCommandLine(t, "echo hi")) << t.lastScreen();
  ASSERT_TRUE(t.waitForAll({"hi", kPause})) << t.lastScreen();
  const std::vector<std::string> rows = ScreenRows(t.lastScreen());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "hi");
  EXPECT_EQ(rows[1].rfind(kPause, 0), 0u) << rows[1];
  // White (VGA light grey, 248 of the 256 colours) on black (16).
  const std::string colors = t.screenWithColors();
  EXPECT_TRUE(Has(colors, "38;5;248") && Has(colors, "48;5;16")) << colors;
  // The terminal as the user has it while DOS runs.
  EXPECT_EQ(t.paneFlag("alternate_on"), "0");
  EXPECT_EQ(t.paneFlag("mouse_any_flag"), "0");
  EXPECT_EQ(t.paneFlag("cursor_flag"), "1");

  t.keys("x");
  ASSERT_TRUE(t.waitFor([&](const std::string& s) { return BelowTheClock(s) == before; }))
      << t.lastScreen();
  EXPECT_EQ(t.paneFlag("alternate_on"), "1");
  EXPECT_EQ(t.paneFlag("mouse_any_flag"), "1");
}

TEST(DosEndToEnd, ACommandGetsTheTerminalInItsNormalMode) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 25)) << t.lastScreen();
  ASSERT_TRUE(RunCommandLine(t, "stty -a")) << t.lastScreen();
  ASSERT_TRUE(t.waitForAll({"speed", kPause})) << t.lastScreen();
  const std::set<std::string> words = SttyWords(t.lastScreen());
  for (const char* on : {"icanon", "isig", "echo", "icrnl", "opost"})
    EXPECT_TRUE(words.count(on)) << on << "\n" << t.lastScreen();
}

TEST(DosEndToEnd, ACommandThatDoesNotExistShowsTheInterpretersMessageAndThePause) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 25)) << t.lastScreen();
  ASSERT_TRUE(RunCommandLine(t, "nosuchcmd")) << t.lastScreen();
  ASSERT_TRUE(t.waitForAll({"nosuchcmd", "not found", kPause})) << t.lastScreen();
  t.keys("x");
  EXPECT_TRUE(t.waitForText("F2 Quit")) << t.lastScreen();
}

TEST(DosEndToEnd, AMissingShellStillRunsTheCommandThroughBinSh) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 25, "SHELL=/nonexistent/shell")) << t.lastScreen();
  ASSERT_TRUE(RunCommandLine(t, "echo via-sh")) << t.lastScreen();
  EXPECT_TRUE(t.waitForAll({"via-sh", kPause})) << t.lastScreen();
}

// The command reaches the shell in the user's character set; a character
// the PC cannot hold beeps instead of vanishing without a word.
TEST(DosEndToEnd, NonAsciiTextReachesTheShellAsUtf8AndWhatCp437LacksBeeps) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 25)) << t.lastScreen();
  ASSERT_TRUE(OpenCommandLine(t)) << t.lastScreen();
  ASSERT_EQ(t.paneFlag("window_bell_flag"), "0");
  t.literal("\u20ac");
  EXPECT_TRUE(t.waitFor([&](const std::string&) { return t.paneFlag("window_bell_flag") == "1"; }))
      << "no beep for the euro sign";
  // Pieces of whole characters, the last ends the command.
  const std::string command = "printf %s caf\u00e9 \u00fc\u00df>out.txt";
  ASSERT_TRUE(TypeCommand(t, command)) << t.lastScreen();
  ASSERT_TRUE(t.waitForText(kPause)) << t.lastScreen();
  EXPECT_EQ(FileText(t.dir() / "out.txt"), "caf\u00e9\u00fc\u00df");
  t.keys("x");
  EXPECT_TRUE(t.waitForText("F2 Quit")) << t.lastScreen();
}

// Ctrl+C ends the command and Ctrl+Z does nothing to it; neither reaches
// the program, which runs as a job that a stop would stop. The pause that
// follows starts on a line of its own.
TEST(DosEndToEnd, CtrlCAndCtrlZAtACommandAreTheCommands) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 25, "SHELL=/bin/sh", true)) << t.lastScreen();
  ASSERT_TRUE(RunCommandLine(t, "sleep 30")) << t.lastScreen();
  ASSERT_TRUE(t.waitGone("Enter DOS-Command")) << t.lastScreen();
  // The shell's screen shows before the command has the terminal; until it
  // has, a Ctrl+C or Ctrl+Z goes to the program.
  ASSERT_TRUE(t.waitForCommandInForeground());
  t.keys("C-z");
  t.keys("C-c");
  ASSERT_TRUE(t.waitForText(kPause)) << t.lastScreen();
  // The echo of the keys ends no line: the pause starts one of its own.
  const std::vector<std::string> rows = ScreenRows(t.lastScreen());
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind(kPause, 0) == 0; }))
      << t.lastScreen();
  t.keys("x");
  ASSERT_TRUE(t.waitForText("F2 Quit")) << t.lastScreen();

  ASSERT_TRUE(RunCommandLine(t, "sleep 1 && echo went")) << t.lastScreen();
  ASSERT_TRUE(t.waitGone("Enter DOS-Command")) << t.lastScreen();
  ASSERT_TRUE(t.waitForCommandInForeground());
  t.keys("C-z");
  ASSERT_TRUE(t.waitForAll({"went", kPause})) << t.lastScreen();
  t.keys("x");
  ASSERT_TRUE(t.waitForText("F2 Quit")) << t.lastScreen();
  EXPECT_FALSE(fs::exists(t.dir() / "done")) << "the program ended or was stopped";
}

// Terminal modes the screen depends on, left by a command or set before the
// program started: the desktop is drawn as in a terminal that never had them
// (compared with its colours and character sets, which tmux shows as SO/SI).
TEST(DosEndToEnd, TerminalModesLeftByACommandOrSetBeforeDoNotGarbleTheScreen) {
  const struct {
    const char* name;
    std::string set;  // printf's format
  } modes[] = {
      {"insert mode", "\\033[4h"},
      {"scroll region", "\\033[5;10r"},
      {"origin mode", "\\033[?6h\\033[5;10r"},
      {"line drawing in G0", "\\033(0"},
      {"G1 shifted in", "\\033)0\\016"},
  };
  const auto drawn = [](TmuxSession& t) { return BelowTheClock(t.screenWithColors()); };
  std::string desktop;
  {
    TmuxSession t;
    ASSERT_TRUE(StartOnDesktop(t, 25)) << t.lastScreen();
    desktop = drawn(t);
  }
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    {
      TmuxSession t;
      t.setCommand("sh -c " + Quote("printf '" + mode.set + "'; exec " + Quote(TestPath("QUORBIT_BINARY"))));
      StartOnDesktop(t, 25);  // what it shows is the point
      EXPECT_TRUE(t.waitFor([&](const std::string&) { return drawn(t) == desktop; }))
          << "set before the start:\n" << drawn(t);
    }
    TmuxSession t;
    ASSERT_TRUE(StartOnDesktop(t, 25)) << t.lastScreen();
    ASSERT_TRUE(RunCommandLine(t, "printf '" + mode.set + "'")) << t.lastScreen();
    ASSERT_TRUE(t.waitForText(kPause)) << t.lastScreen();
    t.keys("x");
    EXPECT_TRUE(t.waitFor([&](const std::string&) { return drawn(t) == desktop; }))
        << "left by a command:\n" << drawn(t);
  }
}

// A termination or a hang-up that ends the program while DOS runs ends what
// runs there too, an interactive shell (which ignores SIGTERM) included:
// nothing is left behind.
TEST(DosEndToEnd, ASignalThatEndsTheProgramWhileDosRunsEndsTheCommandToo) {
  const struct {
    const char* name;
    int sig;
    bool shell;  // the DOS shell, or a command line
  } cases[] = {
      {"SIGTERM, shell", SIGTERM, true},
      {"SIGHUP, shell", SIGHUP, true},
      {"SIGTERM, command", SIGTERM, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t;
    ASSERT_TRUE(StartOnDesktop(t, 25, "SHELL=/bin/bash")) << t.lastScreen();
    // Written where both start, the program's directory.
    const fs::path pidFile = t.dir() / "c.pid";
    if (c.shell) {
      ASSERT_TRUE(OpenDosShell(t)) << t.lastScreen();
      t.literal("echo $$ > c.pid");
      t.keys("Enter");
    } else {
      ASSERT_TRUE(RunCommandLine(t, "echo $$ > c.pid; exec sleep 1000")) << t.lastScreen();
    }
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return !FileText(pidFile).empty(); })) << t.lastScreen();
    const std::string proc = "/proc/" + std::to_string(std::stoi(FileText(pidFile)));
    ASSERT_TRUE(fs::exists(proc));
    kill(t.pid(), c.sig);
    ASSERT_TRUE(t.waitEnded()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 128 + c.sig);
    // Gone, or a zombie waiting for whoever adopted it.
    EXPECT_TRUE(t.waitFor([&](const std::string&) {
      const std::string stat = FileText(proc + "/stat");
      return stat.empty() || stat.find(") Z ") != std::string::npos;
    })) << FileText(proc + "/stat");
  }
}

// Changes the text colour in the colour dialog (Up: white to brown) and
// confirms it with Ok, which saves QUORBIT.CFG.
bool ChangeTextColorAndSave(TmuxSession& t) {
  t.keys("M-s");
  if (!t.waitForText("Color scheme")) return false;
  t.keys("c");
  if (!t.waitForText("< Select Colors >")) return false;
  t.keys("Up");
  if (!t.waitForText("Color Num. 6 : \u25BAText\u25C4")) return false;
  t.keys("o");
  return true;
}

// The record with the text colour that ChangeTextColorAndSave gives.
std::string BrownTextRecord() { return ConfigRecord(25, 6); }

// The shell's cd is the program's: a DOS command afterwards runs there,
// while the configuration stays in the start directory.
class DosShell : public ::testing::TestWithParam<std::string> {};

TEST_P(DosShell, ShowsItsLinesAndItsLastDirectoryStays) {
  TmuxSession t;
  fs::create_directory(t.dir() / "elsewhere");
  ASSERT_TRUE(StartOnDesktop(t, 25, "SHELL=" + GetParam())) << t.lastScreen();
  const std::string before = BelowTheClock(t.screen());
  const std::string config = FileText(t.dir() / "QUORBIT.CFG");
  ASSERT_TRUE(OpenDosShell(t)) << t.lastScreen();
  ASSERT_TRUE(t.waitForText("573,440 bytes of lower memory free")) << t.lastScreen();
  const std::vector<std::string> rows = ScreenRows(t.lastScreen());
  EXPECT_EQ(rows[0], "*** type EXIT to return ***");
  EXPECT_EQ(rows[1], "573,440 bytes of lower memory free");
  t.literal("cd elsewhere");
  t.keys("Enter");
  t.literal("exit");
  t.keys("Enter");
  ASSERT_TRUE(t.waitFor([&](const std::string& s) { return BelowTheClock(s) == before; }))
      << t.lastScreen();

  ASSERT_TRUE(RunCommandLine(t, "pwd")) << t.lastScreen();
  const std::string elsewhere = fs::canonical(t.dir() / "elsewhere").string();
  EXPECT_TRUE(t.waitForAll({elsewhere, kPause})) << t.lastScreen();
  t.keys("x");
  ASSERT_TRUE(t.waitForText("F2 Quit")) << t.lastScreen();
  // A colour change is still saved into the start directory.
  ASSERT_TRUE(ChangeTextColorAndSave(t)) << t.lastScreen();
  std::string changed = config;
  changed[12] = '\x06';
  EXPECT_TRUE(t.waitFor([&](const std::string&) { return FileText(t.dir() / "QUORBIT.CFG") == changed; }))
      << t.lastScreen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  QuitAndExpectOrderlyEnd(t);
  EXPECT_EQ(FileText(t.dir() / "QUORBIT.CFG"), changed);
  EXPECT_FALSE(fs::exists(t.dir() / "elsewhere" / "QUORBIT.CFG"));
}

INSTANTIATE_TEST_SUITE_P(DosEndToEnd, DosShell, ::testing::Values("/bin/sh", "/bin/bash"),
                         [](const ::testing::TestParamInfo<std::string>& shell) {
                           return fs::path(shell.param).filename().string();
                         });

TEST(DosEndToEnd, TheShellOnFiftyLinesBringsBackTheFiftyLineDesktop) {
  TmuxSession t;
  ASSERT_TRUE(StartOnDesktop(t, 50)) << t.lastScreen();
  const std::string before = BelowTheClock(t.screen());
  ASSERT_EQ(ScreenRows(before).size(), 49u);
  ASSERT_TRUE(OpenDosShell(t)) << t.lastScreen();
  t.keys("C-d");
  EXPECT_TRUE(t.waitFor([&](const std::string& s) { return BelowTheClock(s) == before; }))
      << t.lastScreen();
}

// ------------------------------------------------------------ real faults

// A small file system of the test's own, mounted where the program starts
// and made read-only or filled while it runs. Needs the right to mount.
class Mount {
 public:
  explicit Mount(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    int status = 0;
    Shell("mount -t tmpfs -o size=1m quorbit-test " + Quote(at_.string()), &status);
    mounted_ = status == 0;
  }
  ~Mount() {
    if (mounted_) Shell("umount -l " + Quote(at_.string()));
  }
  bool mounted() const { return mounted_; }
  bool makeReadOnly() {
    int status = 0;
    Shell("mount -o remount,ro " + Quote(at_.string()), &status);
    return status == 0;
  }
  // Fills it to the last byte: nothing more can be written.
  void fill() { Shell("head -c 2M /dev/zero > " + Quote((at_ / "filler").string())); }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(DiskFaultEndToEnd, AFullDiskIsErrorNumber61) {
  TmuxSession t;
  Mount disk(t.dir() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "this test needs the right to mount a tmpfs";
  disk.fill();
  ASSERT_TRUE(t.start(80, 25, {}, false, TestPath("QUORBIT_BINARY"), "disk"));
  ASSERT_TRUE(t.waitForText("Install Quorbit?")) << t.lastScreen();
  t.keys("Y");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForText("Error Number 61 has occurred. Program Ends.")) << t.lastScreen();
}

// A FIFO or a device in the configuration's place is no file to use: the
// start ends at once with error 75 (before, a FIFO held it forever), and it
// stays as it was.
TEST(DiskFaultEndToEnd, AFifoOrADeviceNamedQuorbitCfgIsErrorNumber75) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a device");
    TmuxSession t;
    const fs::path config = t.dir() / "QUORBIT.CFG";
    if (fifo) {
      ASSERT_EQ(::mkfifo(config.c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/full", config);
    }
    ASSERT_TRUE(t.start(80, 25));
    ASSERT_TRUE(t.waitEnded()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0);
    ExpectTerminalRestored(t);
    EXPECT_TRUE(t.waitForText("Error Number 75 has occurred. Program Ends.")) << t.lastScreen();
    EXPECT_EQ(fs::symlink_status(config).type(), fifo ? fs::file_type::fifo : fs::file_type::symlink);
  }
}

// A read-only configuration is read as it is; only a save of new colours
// meets the refusal, error 75, and the file stays as it was.
TEST(DiskFaultEndToEnd, AReadOnlyConfigurationStartsAndOnlyASaveIsErrorNumber75) {
  TmuxSession t;
  WriteConfig(t, 50);
  const std::string config = FileText(t.dir() / "QUORBIT.CFG");
  ASSERT_EQ(::chmod((t.dir() / "QUORBIT.CFG").c_str(), 0444), 0);
  ASSERT_TRUE(t.start(80, 50));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  // Read as it is: its 50 lines.
  ASSERT_TRUE(t.waitFor([](const std::string& s) { return !Has(s, "Quorbit, Version 1.0") && Has(s, "F2 Quit"); }))
      << t.lastScreen();
  EXPECT_TRUE(Has(ScreenRows(t.lastScreen())[48], "F2 Quit")) << t.lastScreen();
  ASSERT_TRUE(ChangeTextColorAndSave(t)) << t.lastScreen();
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForText("Error Number 75 has occurred. Program Ends.")) << t.lastScreen();
  EXPECT_EQ(FileText(t.dir() / "QUORBIT.CFG"), config);
}

TEST(DiskFaultEndToEnd, AStartDirectoryThatBecameReadOnlyIsErrorNumber70) {
  TmuxSession t;
  Mount disk(t.dir() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "this test needs the right to mount a tmpfs";
  ASSERT_TRUE(t.start(80, 25, {}, false, TestPath("QUORBIT_BINARY"), "disk"));
  ASSERT_TRUE(t.waitForText("Install Quorbit?")) << t.lastScreen();
  ASSERT_TRUE(disk.makeReadOnly());
  t.keys("Y");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  // A write-protected disk: fatal.
  EXPECT_TRUE(t.waitForText("Error Number 70 has occurred. Program Ends.")) << t.lastScreen();
  EXPECT_FALSE(fs::exists(t.dir() / "disk" / "QUORBIT.CFG"));
}

TEST(DiskFaultEndToEnd, AColorSaveToAFullDiskIsErrorNumber61) {
  TmuxSession t;
  Mount disk(t.dir() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "this test needs the right to mount a tmpfs";
  std::ofstream(t.dir() / "disk" / "QUORBIT.CFG", std::ios::binary) << ConfigRecord();
  ASSERT_TRUE(t.start(80, 25, {}, false, TestPath("QUORBIT_BINARY"), "disk"));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  // The record must take new room: the disk has none left.
  fs::remove(t.dir() / "disk" / "QUORBIT.CFG");
  disk.fill();
  ASSERT_TRUE(ChangeTextColorAndSave(t)) << t.lastScreen();
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForText("Error Number 61 has occurred. Program Ends.")) << t.lastScreen();
}

// The same full disk where the tests may not mount: the test build's disk
// reports ENOSPC, as the host does, while its marker says "full".
TEST(DiskFaultEndToEnd, AColorSaveToAFullDiskOfTheTestBuildIsErrorNumber61) {
  TmuxSession t;
  WriteConfig(t);
  const fs::path marker = t.dir() / "disk-fails";
  ASSERT_TRUE(t.start(80, 25, "QUORBIT_FAULT_MARKER=" + Quote(marker.string()), false,
                      TestPath("QUORBIT_FAULTY_BINARY")));
  ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  // Whole at once: the program must never see the marker without its word.
  std::ofstream(t.dir() / "marker.tmp") << "full";
  fs::rename(t.dir() / "marker.tmp", marker);
  ASSERT_TRUE(ChangeTextColorAndSave(t)) << t.lastScreen();
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForText("Error Number 61 has occurred. Program Ends.")) << t.lastScreen();
}

// The disk of the test build fails while the marker file exists: a colour
// change meets it when it is saved.
class FaultyDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    marker_ = t.dir() / "disk-fails";
    WriteConfig(t);
    before_ = FileText(config());
    ASSERT_TRUE(t.start(80, 25, "QUORBIT_FAULT_MARKER=" + Quote(marker_.string()), false,
                        TestPath("QUORBIT_FAULTY_BINARY")));
    ASSERT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
    t.keys("Space");
    ASSERT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
    std::ofstream(marker_) << "out";
    ASSERT_TRUE(ChangeTextColorAndSave(t)) << t.lastScreen();
    ASSERT_TRUE(t.waitForText("Write fault. Abort, Retry, or Ignore?")) << t.lastScreen();
  }
  void repair() { fs::remove(marker_); }
  fs::path config() const { return t.dir() / "QUORBIT.CFG"; }

  TmuxSession t;
  fs::path marker_;
  std::string before_;
};

TEST_F(FaultyDisk, RetrySavesTheNewColorsOnceTheFaultIsGone) {
  // Still failing: asked again, and the file is as it was.
  t.keys("r");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.waitForText("Write fault. Abort, Retry, or Ignore?")) << t.lastScreen();
  EXPECT_EQ(FileText(config()), before_);
  repair();
  t.keys("r");
  // The question stays on the message line with its answer; the save is done.
  ASSERT_TRUE(t.waitFor([&](const std::string&) { return FileText(config()) == BrownTextRecord(); }))
      << t.lastScreen();
  // The program goes on (after the second the save waits for): the menus
  // still open.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  t.keys("M-c");
  EXPECT_TRUE(t.waitForText("Calculate base")) << t.lastScreen();
}

TEST_F(FaultyDisk, IgnoreGoesOnWithoutTheSave) {
  t.keys("i");
  ASSERT_TRUE(t.waitForText("Abort, Retry, or Ignore? I")) << t.lastScreen();
  repair();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  t.keys("M-c");
  EXPECT_TRUE(t.waitForText("Calculate base")) << t.lastScreen();
  EXPECT_EQ(FileText(config()), before_);
}

TEST_F(FaultyDisk, AbortEndsTheProgram) {
  t.keys("a");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
  EXPECT_TRUE(t.waitForText("Write fault. Abort, Retry, or Ignore? A")) << t.lastScreen();
  repair();
  EXPECT_EQ(FileText(config()), before_);
}

}  // namespace
}  // namespace quorbit::e2e
