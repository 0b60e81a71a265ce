// The DOS command line and the DOS shell on the scripted device: the prompt,
// what is handed to the command interpreter, the screen DOS is given, and
// the screen, cursor and colours the program gets back.
#include "program/dos_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "program/dispatcher.h"
#include "program/error_trap.h"
#include "program/startup.h"
#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"
#include "tools/tool_screens.h"
#include "ui/events.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit::test {
namespace {

const std::string kUnderscores(40, '_');

// The desktop's state on a screen of the given height, with a busy screen
// whose every cell differs from its neighbours.
struct Dos {
  explicit Dos(int lines = 25) {
    m.useDefaults();
    m.ctx.screenLines = lines;
    m.pc.video.setLines(lines);
    ReadMenus(m.ctx);
    m.ctx.helpFileName = "QUORBIT.HYP";
    PaintBackdrop(m);
    m.pc.console.setColor(m.ctx.colors.textColor, m.ctx.colors.backgroundColor);
    MouseCursor(m.ctx, 1);
  }
  // The row of the prompt's text: the box is five rows high and centred.
  int promptRow() const { return RoundDiv(m.ctx.screenLines - 5, 2) + 2; }
  Outcome commandLine() {
    return m.run([&] { RunCommand(m.ctx, "dos-command line"); });
  }
  Outcome shell() {
    return m.run([&] { RunCommand(m.ctx, "dos-shell"); });
  }
  Machine m;
};

std::string LinesName(const ::testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + "Lines";
}

// ------------------------------------------------------------ the prompt

class Prompt : public ::testing::TestWithParam<int> {};

TEST_P(Prompt, IsACentredBoxWithAFieldOfFortyUnderscores) {
  Dos d(GetParam());
  Machine& m = d.m;
  const int row = d.promptRow();
  bool seen = false;
  m.device
      .then([&] {
        seen = true;
        const auto& v = m.pc.video;
        // "Enter DOS-Command: " and the field behind it, 61 columns in all,
        // in a single frame from column 8 to 72.
        EXPECT_EQ(RowText(v, row, 10, 68), "Enter DOS-Command: " + kUnderscores) << ScreenDump(v);
        EXPECT_EQ(CharAt(v, row - 2, 8), 0xDA);
        EXPECT_EQ(CharAt(v, row + 2, 72), 0xD9);
        EXPECT_EQ(AttrAt(v, row, 10), 0x71);  // the box: background on text colour
        EXPECT_EQ(AttrAt(v, row, 29), 0x17);  // the field: text on background colour
        EXPECT_TRUE(v.cursorVisible());
        EXPECT_EQ(v.cursorRow() + 1, row);
        EXPECT_EQ(v.cursorColumn() + 1, 29);
        EXPECT_EQ(m.ctx.helpContext, 2);
      })
      .keys("dir")
      .then([&] { EXPECT_EQ(RowText(m.pc.video, row, 29, 68), "dir" + kUnderscores.substr(3)); })
      .key(27);
  EXPECT_EQ(d.commandLine(), Outcome::Returned);
  EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Lines, Prompt, ::testing::Values(25, 43, 50), LinesName);

struct NothingCase {
  const char* name;
  std::function<void(ScriptedDevice&)> input;
};

TEST(DosCommandLine, EscTheRightButtonOrAnEmptyFieldRunNothing) {
  const NothingCase cases[] = {
      {"Esc after typing", [](ScriptedDevice& s) { s.keys("dir").key(27); }},
      {"the right button after typing",
       [](ScriptedDevice& s) { s.keys("dir").mouseMove(40, 3).press(1); }},
      {"Enter on an empty field", [](ScriptedDevice& s) { s.key(13); }},
      {"Enter on blanks only", [](ScriptedDevice& s) { s.keys("   ").key(13); }},
  };
  for (const NothingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dos d;
    Machine& m = d.m;
    const auto before = Cells(m);
    const int shown = m.pc.mouse.counter();
    c.input(m.device);
    EXPECT_EQ(d.commandLine(), Outcome::Returned);
    EXPECT_TRUE(m.device.commands().empty());
    EXPECT_EQ(FirstDifference(Cells(m), before), "");
    EXPECT_EQ(m.pc.mouse.counter(), shown);
    EXPECT_EQ(m.ctx.helpContext, 11);
  }
}

TEST(DosCommandLine, StartsEmptyEveryTimeAndKeepsTheTextWhileItIsAsked) {
  Dos d;
  Machine& m = d.m;
  const int row = d.promptRow();
  std::vector<std::string> fields;
  auto field = [&] { fields.push_back(RowText(m.pc.video, row, 29, 68)); };
  // First time: typed, then Esc. Second time: empty again; Tab ends the
  // entry without leaving the prompt, which asks again with the text kept
  // (and the cursor at its start).
  m.device.keys("abc").key(27);
  EXPECT_EQ(d.commandLine(), Outcome::Returned);
  m.device.then(field).keys("echo").key(9).then(field).scan(pc::kScanEnd).keys(" hi").key(13);
  EXPECT_EQ(d.commandLine(), Outcome::Returned);
  EXPECT_EQ(fields, (std::vector<std::string>{kUnderscores, "echo" + kUnderscores.substr(4)}));
  EXPECT_EQ(m.device.commands(), (std::vector<std::string>{"echo hi", "pause"}));
}

TEST(DosCommandLine, IsReachedByItsHotKey) {
  Dos d;
  Machine& m = d.m;
  m.device.keys("ver").key(13);
  EXPECT_EQ(m.run([&] { RunCommand(m.ctx, "?l"); }), Outcome::Returned);
  EXPECT_EQ(m.device.commands(), (std::vector<std::string>{"ver", "pause"}));
}

// The help entry opens the document; a fault waiting in the DOS seam is met
// by it, inside help's own error handling, and never reaches the trap.
TEST(DosCommandLine, F1AtThePromptOpensHelpAtTopic2) {
  WorkDir dir;
  Dos d;
  Machine& m = d.m;
  std::vector<int> trapped;
  m.pc.errors.install([&](const pc::PcError& e) {
    trapped.push_back(e.number);
    return pc::ErrorAction::Ignore;
  });
  const auto before = Cells(m);
  std::vector<int> contexts;
  m.device
      .then([&] {
        contexts.push_back(m.ctx.helpContext);
        m.pc.dos.injectFault({.deviceErrorCode = 2});
      })
      .scan(pc::kScanF1)
      .then([&] {
        contexts.push_back(m.ctx.helpContext);
        // The fault is gone: help met it.
        m.pc.dos.attributes(dir.path());
      })
      .keys("x")
      .then([&] { EXPECT_EQ(RowText(m.pc.video, d.promptRow(), 29, 31), "x__"); })
      .key(27);
  EXPECT_EQ(d.commandLine(), Outcome::Returned);
  EXPECT_EQ(contexts, (std::vector<int>{2, 2}));
  EXPECT_TRUE(trapped.empty()) << trapped.front();
  EXPECT_EQ(m.ctx.helpContext, 11);
  EXPECT_TRUE(m.device.commands().empty());
  // Help kept its own copy of the screen, the prompt's included: the
  // command's copy brings back the screen from before the prompt.
  EXPECT_EQ(FirstDifference(Cells(m), before), "");
}

// ------------------------------------------------------------ a command

class Command : public ::testing::TestWithParam<int> {};

TEST_P(Command, RunsOnAClearedWhiteOnBlackScreenThenPausesThenTheScreenIsBack) {
  Dos d(GetParam());
  Machine& m = d.m;
  const int lines = GetParam();
  auto& v = m.pc.video;
  // The desktop's hidden cursor somewhere, in a shape of its own.
  v.setCursorPosition(7, 33);
  v.setCursorVisible(false);
  v.setCursorShape(2, 5);
  m.pc.console.setColor(3, 5);
  const auto before = Cells(m);
  const int shown = m.pc.mouse.counter();

  std::vector<std::string> screens;
  m.device.onCommand([&](const std::string& line) {
    std::string problems;
    for (int r = 1; r <= lines; ++r)
      for (int c = 1; c <= 80; ++c)
        if (CharAt(v, r, c) != ' ' || AttrAt(v, r, c) != 0x07) problems = "not cleared";
    if (v.cursorRow() != 0 || v.cursorColumn() != 0) problems += " cursor not home";
    if (m.pc.mouse.cursorShown()) problems += " mouse shown";
    screens.push_back(line + ":" + problems);
    // What the command prints lands on the program's screen.
    m.pc.console.print("output of " + line);
  });
  m.device.keys("dir /w").key(13);
  EXPECT_EQ(d.commandLine(), Outcome::Returned);

  EXPECT_EQ(m.device.commands(), (std::vector<std::string>{"dir /w", "pause"}));
  EXPECT_EQ(screens.front(), "dir /w:");
  EXPECT_EQ(FirstDifference(Cells(m), before), "") << ScreenDump(v);
  EXPECT_EQ(v.lines(), lines);
  EXPECT_EQ(v.cursorRow(), 7);
  EXPECT_EQ(v.cursorColumn(), 33);
  EXPECT_FALSE(v.cursorVisible());
  EXPECT_EQ(v.cursorStart(), 2);
  EXPECT_EQ(v.cursorEnd(), 5);
  // The program's colours: text on background.
  EXPECT_EQ(m.pc.console.attribute(), 0x17);
  EXPECT_EQ(m.pc.mouse.counter(), shown);
  EXPECT_EQ(m.ctx.helpContext, 11);
}

INSTANTIATE_TEST_SUITE_P(Lines, Command, ::testing::Values(25, 43, 50), LinesName);

// ------------------------------------------------------------ the shell

class Shell : public ::testing::TestWithParam<int> {};

TEST_P(Shell, ShowsItsTwoLinesRunsInteractivelyAndBringsBackTheDesktopAndItsWindows) {
  const int lines = GetParam();
  Dos d(lines);
  Machine& m = d.m;
  auto& v = m.pc.video;
  DrawDesktop(m.ctx, 3, 0xB0);
  ASSERT_EQ(OpenWindow(m.ctx, 1, "Tool", 20, 5, 30, 8, 0, 0), 1);
  DrawWindow(m.ctx, 1, 0);
  MouseCursor(m.ctx, 1);
  v.setCursorVisible(false);
  const auto before = Cells(m);

  std::vector<std::string> header;
  int hidden = 1;
  m.device.onCommand([&](const std::string&) {
    header = {RowText(v, 1), RowText(v, 2), RowText(v, 3)};
    hidden = m.pc.mouse.counter();
    EXPECT_EQ(AttrAt(v, 1, 1), 0x07);
    EXPECT_EQ(v.cursorRow() + 1, 3);
    EXPECT_EQ(v.cursorColumn() + 1, 1);
    // A MODE command in the shell sets the adapter to 25 lines.
    v.setLines(25);
  });
  EXPECT_EQ(d.shell(), Outcome::Returned);

  EXPECT_EQ(m.device.commands(), std::vector<std::string>{""});
  const std::string blank(80, ' ');
  EXPECT_EQ(header, (std::vector<std::string>{
                        "*** type EXIT to return ***" + std::string(53, ' '),
                        "573,440 bytes of lower memory free" + std::string(46, ' '), blank}));
  EXPECT_EQ(hidden, -2);  // hidden twice
  EXPECT_EQ(v.lines(), lines);
  EXPECT_EQ(FirstDifference(Cells(m), before), "") << ScreenDump(v);
  EXPECT_EQ(m.pc.mouse.maxY(), (lines - 1) * 8);
  EXPECT_TRUE(m.pc.mouse.cursorShown());
  EXPECT_FALSE(v.cursorVisible());
  EXPECT_EQ(m.pc.console.attribute(), 0x17);
}

INSTANTIATE_TEST_SUITE_P(Lines, Shell, ::testing::Values(25, 43, 50), LinesName);

TEST(DosShell, ACdInItStaysButTheConfigurationStillGoesToTheStartDirectory) {
  WorkDir start;
  start.write("QUORBIT.CFG", ConfigBytes(25));
  std::filesystem::create_directory(start.file("sub"));
  Dos d;
  Machine& m = d.m;
  FindStartPath(m.ctx);
  m.ctx.configRecord = EncodeConfigRecord({"01-02-2026", 25, {7, 1, 1, 4}});
  m.device.onCommand([&](const std::string&) { ASSERT_EQ(::chdir("sub"), 0); });
  EXPECT_EQ(m.run([&] { RunCommand(m.ctx, "DOS-SHELL"); }), Outcome::Returned);
  EXPECT_EQ(GetCurrentDirectory(m.ctx), start.file("sub"));

  // The dispatcher's steps after new colours.
  m.ctx.colors = {2, 0, 3, 6};
  m.device.key(' ').key(' ');  // ends the two settling waits
  EXPECT_EQ(m.run([&] {
    ColorSchemeStep(m.ctx, 1);
    SaveConfig(m.ctx);
  }),
            Outcome::Returned);
  EXPECT_EQ(start.read("QUORBIT.CFG"), ConfigBytes(25, 2, 0, 3, 6));
  EXPECT_FALSE(std::filesystem::exists(start.file("sub/QUORBIT.CFG")));
}

// ------------------------------------------------------------ failures

struct StartFailure {
  const char* name;
  int status;  // what the interpreter reports
  std::string message;
};
void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.name; }

class CannotStart : public ::testing::TestWithParam<StartFailure> {};

TEST_P(CannotStart, TheInterpreterIsAFatalErrorOfItsNumber) {
  for (const char* command : {"dos-command line", "dos-shell"}) {
    SCOPED_TRACE(command);
    Dos d;
    Machine& m = d.m;
    InstallErrorTrap(m.ctx);
    m.device.commandStatus(GetParam().status).keys("dir").key(13);
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, command); }), Outcome::Ended);
    EXPECT_EQ(m.device.commands().size(), 1u);
    const std::string& message = GetParam().message;
    EXPECT_EQ(RowText(m.pc.video, 24, 1, static_cast<int>(message.size())), message)
        << ScreenDump(m.pc.video);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DosCommands, CannotStart,
    ::testing::Values(
        StartFailure{"NoMemory", -ENOMEM, "Out of memory. Remove TSR's, drivers, or change DOS buffer's"},
        StartFailure{"NoProcessLeft", -EAGAIN, "Out of memory. Remove TSR's, drivers, or change DOS buffer's"},
        StartFailure{"NoShell", -ENOENT, "Error Number  5 has occurred. Program Ends."},
        StartFailure{"NotExecutable", -EACCES, "Error Number  5 has occurred. Program Ends."}),
    [](const ::testing::TestParamInfo<StartFailure>& failure) { return std::string(failure.param.name); });

TEST(DosCommandLine, ACommandThatFailsIsTheInterpretersBusiness) {
  Dos d;
  Machine& m = d.m;
  InstallErrorTrap(m.ctx);
  const auto before = Cells(m);
  m.device.commandStatus(127).keys("nosuchcommand").key(13);
  EXPECT_EQ(d.commandLine(), Outcome::Returned);
  EXPECT_EQ(m.device.commands(), (std::vector<std::string>{"nosuchcommand", "pause"}));
  EXPECT_EQ(FirstDifference(Cells(m), before), "");
}

// ------------------------------------------------------------ memory line

TEST(FreeMemoryLine, SevenPositionsWithACommaBetweenThousandsAndHundreds) {
  const struct {
    long bytes;
    std::string line;
  } cases[] = {
      {573440, "573,440 bytes of lower memory free"},
      {512016, "512,016 bytes of lower memory free"},
      {9800, "  9,800 bytes of lower memory free"},
      {1000, "  1,000 bytes of lower memory free"},
      {999, "    999 bytes of lower memory free"},
      {0, "      0 bytes of lower memory free"},
      {1048576, "%1,048,576 bytes of lower memory free"},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeMemoryLine(c.bytes), c.line) << c.bytes;
}

}  // namespace
}  // namespace quorbit::test
