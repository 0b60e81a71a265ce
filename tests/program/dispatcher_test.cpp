// The dispatcher: the command table, hot keys, the wait for Alt, help, the
// quit question, and saving the configuration.
#include "program/dispatcher.h"

#include <unistd.h>

#include <cerrno>

#include <filesystem>

#include <gtest/gtest.h>

#include "program/error_trap.h"
#include "program/startup.h"
#include "support/harness.h"
#include "support/help_documents.h"
#include "support/screen_reader.h"
#include "ui/events.h"
#include "ui/menus.h"
#include "ui/windows.h"
#include "support/work_dir.h"

namespace quorbit::test {
namespace {

// A machine on the desktop's state: defaults, the menus read.
struct Desk {
  Desk() {
    m.useDefaults();
    ReadMenus(m.ctx);
    m.ctx.helpFileName = "QUORBIT.HYP";
  }
  Machine m;
};

struct DispatchCase {
  std::string command;
  std::string field;  // commandField afterwards, trimmed
  bool recognised;    // false: hotKeyField "?" and no wait for Alt
};

// Commands whose actions are not connected yet, hot keys and spelling.
// Each runs with Alt held; a recognised command waits until it is released.
TEST(RunCommand, LooksCommandsAndHotKeysUp) {
  const DispatchCase cases[] = {
      {"?z", "z", false},                 // no item's hot key
      {"?", "?", false},
      {" calendar", " calendar", false},  // blanks are not trimmed here
      {"calendar ", "calendar", false},
      {"General", "General", false},      // a menu title is no command
      {"", "", false},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE("command \"" + c.command + "\"");
    Desk d;
    Machine& m = d.m;
    m.pc.keyboard.setShiftFlags(8);
    m.ctx.currentEvent.kindField = 3;
    m.ctx.currentEvent.hotKeyField = ' ';
    m.ctx.dosCommand = "dir";
    m.ctx.lastKey = "x";
    m.device.shift(0);  // Alt released
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, c.command); }), Outcome::Returned);
    EXPECT_EQ(CommandText(m.ctx), c.field);
    EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, c.recognised ? ' ' : '?');
    // Only a recognised command waits for Alt and clears the kind.
    EXPECT_EQ(m.device.scriptDone(), c.recognised);
    EXPECT_EQ(+m.ctx.currentEvent.kindField, c.recognised ? 0 : 3);
    EXPECT_EQ(m.ctx.dosCommand, "");
    EXPECT_EQ(m.ctx.lastKey, "");
    EXPECT_TRUE(m.pc.mouse.cursorShown());
  }
}

struct ToolCommandCase {
  std::string command;
  int topic;          // the help topic while the tool is open
  std::string close;  // the keys that close it (and the message that follows)
};

// Hot keys and names in any case reach the tools, which run with Alt held
// from the hot key; afterwards the dispatcher has waited for Alt.
TEST(RunCommand, HotKeysAndNamesReachTheTools) {
  const ToolCommandCase cases[] = {
      {"?a", 6, "\x1b"},  // the only item with hot key A
      {"?A", 6, "\x1b"},
      {"?c", 9, "\x1b "},  // menus are searched from the last
      {"?s", 7, "\x1b"},
      {"?m", 10, "\x1b "},
      {"CALENDAR", 1, "\x1b"},
      {"calendar", 1, "\x1b"},
      {"Scan Codes", 7, "\x1b"},
      {"color scheme", 9, "\x1b "},
      {"Mouse speed", 10, "\x1b "},
      {"?l", 2, "\x1b"},  // the DOS command line's prompt, left with Esc
      {"dos-command line", 2, "\x1b"},
  };
  for (const ToolCommandCase& c : cases) {
    SCOPED_TRACE("command \"" + c.command + "\"");
    Desk d;
    Machine& m = d.m;
    m.pc.keyboard.setShiftFlags(8);
    const std::string before = ScreenDump(m.pc.video);
    int topic = 0;
    m.device.shift(0).then([&] { topic = m.ctx.helpContext; }).keys(c.close);
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, c.command); }), Outcome::Returned);
    EXPECT_EQ(topic, c.topic);
    EXPECT_EQ(m.ctx.helpContext, 11);
    EXPECT_TRUE(m.device.scriptDone());
    EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
    EXPECT_EQ(ScreenDump(m.pc.video), before);
    EXPECT_TRUE(m.pc.mouse.cursorShown());
  }
}

TEST(RunCommand, EveryMenuItemIsACommand) {
  Desk probe;
  const MenuTable& menus = probe.m.ctx.menus;
  int items = 0;
  for (int menu = 1; menu <= menus.menuCount; ++menu) {
    // A bottom-bar title is a command by itself.
    int first = menus.menuText[menu][1].empty() ? 0 : 1;
    for (int item = first; item <= kMaxItems && !menus.menuText[menu][item].empty(); ++item) {
      const std::string label = menus.menuText[menu][item];
      SCOPED_TRACE(label);
      ++items;
      Desk d;
      Machine& m = d.m;
      // Whatever opens is cancelled: the quit question by Esc, the tools by
      // Esc, help has no document here and shows nothing.
      m.device.key(27).key(27).key(27);
      EXPECT_EQ(m.run([&] { RunCommand(m.ctx, label); }), Outcome::Returned);
      EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
      EXPECT_EQ(m.ctx.helpContext, 11);
    }
  }
  EXPECT_EQ(items, 13);
}

TEST(RunCommand, ReachesTheCalculatorAndTheByteCoder) {
  for (std::string command : {"calculate base", "Byte coder"}) {
    SCOPED_TRACE(command);
    Desk d;
    Machine& m = d.m;
    const std::string before = ScreenDump(m.pc.video);
    bool open = false;
    m.device.then([&] { open = m.ctx.windows.windows[1].state > 0; }).key(27);
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, command); }), Outcome::Returned);
    EXPECT_TRUE(open) << "the tool's window was not on the screen";
    EXPECT_EQ(m.ctx.windows.windows[1].state, 0);
    EXPECT_EQ(ScreenDump(m.pc.video), before);
  }
}

TEST(RunCommand, QuitAsksAndNoReturns) {
  for (std::string command : {"quit", "F2 Quit"}) {
    SCOPED_TRACE(command);
    Desk d;
    Machine& m = d.m;
    bool asked = false;
    m.device
        .then([&] {
          asked = RowText(m.pc.video, 12, 29, 52) == "Would you like to Quit ?";
          EXPECT_EQ(m.ctx.helpContext, 4);
        })
        .key('\t')
        .key('\r');
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, command); }), Outcome::Returned);
    EXPECT_TRUE(asked) << ScreenDump(m.pc.video);
    EXPECT_EQ(m.ctx.helpContext, 11);
  }
}

// A change of colours in the record buffer is written out after whatever
// command ran, to the start directory.
TEST(RunCommand, SavesAChangedConfigurationAfterTheCommand) {
  WorkDir dir;
  dir.write("QUORBIT.CFG", ConfigBytes(25));
  Desk d;
  Machine& m = d.m;
  FindStartPath(m.ctx);
  m.ctx.configRecord = EncodeConfigRecord({"01-02-2026", 25, {2, 3, 4, 5}});
  m.ctx.configChanged = true;
  m.device.key(27).key(' ');  // closes the calendar, ends the settling wait
  EXPECT_EQ(m.run([&] { RunCommand(m.ctx, "calendar"); }), Outcome::Returned);
  EXPECT_FALSE(m.ctx.configChanged);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(25, 2, 3, 4, 5));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

// ------------------------------------------------------------------ help

TEST(RunHelpCommand, OpensTheEntryTopicAndLeavesTheScreen) {
  for (std::string command : {"help", "F1 Help"}) {
    SCOPED_TRACE(command);
    Desk d;
    Machine& m = d.m;
    m.ctx.screenLines = 50;
    m.pc.video.setLines(50);
    m.ctx.helpContext = 5;  // as a tool leaves it
    m.pc.console.locate(3, 3);
    m.pc.console.print("kept");
    const std::string before = ScreenDump(m.pc.video);
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, command); }), Outcome::Returned);
    EXPECT_EQ(m.ctx.helpContext, 11);
    // Without a document, only the message line says that there is none.
    const std::string now = ScreenDump(m.pc.video);
    EXPECT_EQ(now.substr(0, 49 * 81), before.substr(0, 49 * 81));
    EXPECT_EQ(now.substr(49 * 81, 49), "Help is not available: QUORBIT.HYP was not found.");
    EXPECT_EQ(m.pc.mouse.maxY(), 49 * 8);  // the mouse limited to the 50 rows
    EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
  }
}

TEST(RunHelpCommand, ShowsTheEntryTopicWhateverTheToolSet) {
  WorkDir dir;
  dir.write("QUORBIT.HYP", ContextTopicsDocument().bytes());
  for (std::string command : {"help", "F1 Help"}) {
    SCOPED_TRACE(command);
    Desk d;
    Machine& m = d.m;
    m.ctx.helpContext = 5;
    const std::string before = ScreenDump(m.pc.video);
    bool shown = false;
    m.device.then([&] { shown = ShowsContextTopic(m.pc.video, 11) && m.ctx.helpContext == 11; }).key(27);
    EXPECT_EQ(m.run([&] { RunCommand(m.ctx, command); }), Outcome::Returned);
    EXPECT_TRUE(shown);
    EXPECT_EQ(m.ctx.helpContext, 11);
    EXPECT_EQ(ScreenDump(m.pc.video), before);
  }
}

// ------------------------------------------------------------------ quit

struct QuitCase {
  int displayCode;
  bool blinkingAfter;
};

TEST(ConfirmQuit, YesRestoresTheScreenForDos) {
  const QuitCase cases[] = {{2, true}, {4, true}, {8, true}, {0, false}, {1, false}};
  for (const QuitCase& c : cases) {
    SCOPED_TRACE("display code " + std::to_string(c.displayCode));
    Desk d;
    Machine& m = d.m;
    m.ctx.screenLines = 50;
    m.pc.video.setLines(50);
    m.pc.video.setBlinking(false);
    m.ctx.displayCode = c.displayCode;
    m.pc.console.setColor(7, 1);
    m.pc.console.clear();
    m.pc.mouse.show();
    m.device.key('\r');
    EXPECT_EQ(m.run([&] { ConfirmQuit(m.ctx); }), Outcome::Ended);
    EXPECT_EQ(m.pc.video.lines(), 25);
    EXPECT_EQ(m.pc.video.blinking(), c.blinkingAfter);
    EXPECT_FALSE(m.pc.mouse.cursorShown());
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(RowText(m.pc.video, row), std::string(80, ' '));
      EXPECT_EQ(AttrAt(m.pc.video, row, 40), 0x07);
    }
  }
}

TEST(ConfirmQuit, ClosesFilesThatAreStillOpen) {
  WorkDir dir;
  Desk d;
  Machine& m = d.m;
  m.pc.dos.open(dir.file("open.dat"), pc::OpenMode::Write);
  ASSERT_EQ(m.pc.dos.openFiles(), 1);
  m.device.key('\r');
  EXPECT_EQ(m.run([&] { ConfirmQuit(m.ctx); }), Outcome::Ended);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

TEST(ConfirmQuit, NoOrEscReturnsWithTheDesktopContext) {
  for (std::string answer : {"\t\r", "\x1b", "N"}) {
    Desk d;
    Machine& m = d.m;
    m.ctx.helpContext = 7;
    const std::string before = ScreenDump(m.pc.video);
    m.device.keys(answer);
    EXPECT_EQ(m.run([&] { ConfirmQuit(m.ctx); }), Outcome::Returned);
    EXPECT_EQ(m.ctx.helpContext, 11);
    EXPECT_EQ(ScreenDump(m.pc.video), before);
  }
}

// --------------------------------------------------------- configuration

class SavingConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("QUORBIT.CFG", ConfigBytes(43));
    FindStartPath(m.ctx);
    m.useDefaults();
    m.ctx.configRecord = EncodeConfigRecord({"01-02-2026", 43, {7, 1, 1, 4}});
  }
  WorkDir dir;
  Machine m;
};

TEST_F(SavingConfig, ColorsGoIntoTheRecordAndTheFile) {
  m.ctx.colors = {6, 0, 2, 3};
  m.device.key(' ');  // ends both settling waits
  EXPECT_EQ(m.run([&] {
    ColorSchemeStep(m.ctx, 1);
    EXPECT_TRUE(m.ctx.configChanged);
    SaveConfig(m.ctx);
  }),
            Outcome::Returned);
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_FALSE(m.ctx.configChanged);
  // Date and lines as read at start-up, the new colours behind them.
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(43, 6, 0, 2, 3));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

TEST_F(SavingConfig, UnchangedColorsAreSaidAndNotSaved) {
  bool shown = false;
  m.device
      .then([&] {
        const std::string text = "Color Scheme unchanged. Hit any key or button to continue.";
        shown = RowText(m.pc.video, 12, 12, 11 + static_cast<int>(text.size())) == text;
      })
      .key(' ');
  EXPECT_EQ(m.run([&] { ColorSchemeStep(m.ctx, 0); }), Outcome::Returned);
  EXPECT_TRUE(shown) << ScreenDump(m.pc.video);
  EXPECT_FALSE(m.ctx.configChanged);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(43));
}

TEST_F(SavingConfig, GoesToTheStartDirectoryAfterAChangeOfDirectory) {
  WorkDir elsewhere;  // now the current directory
  m.ctx.configRecord = EncodeConfigRecord({"01-02-2026", 43, {5, 6, 7, 2}});
  for (int i = 0; i < 3; ++i) {
    m.device.key(' ');
    EXPECT_EQ(m.run([&] { SaveConfig(m.ctx); }), Outcome::Returned);
    EXPECT_EQ(m.pc.dos.openFiles(), 0);
  }
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(43, 5, 6, 7, 2));
  EXPECT_FALSE(elsewhere.exists("QUORBIT.CFG"));
}

// A failing save goes to the error trap: a read-only file system ends the
// program with its error number; a device error can be retried.
TEST_F(SavingConfig, AWriteProtectedDiskIsAFatalError) {
  InstallErrorTrap(m.ctx);
  m.pc.dos.injectFault({.errnoValue = EROFS});
  EXPECT_EQ(m.run([&] { SaveConfig(m.ctx); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 43), "Error Number 70 has occurred. Program Ends.")
      << ScreenDump(m.pc.video);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(43));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

TEST_F(SavingConfig, RetryAfterADeviceErrorSavesTheRecord) {
  InstallErrorTrap(m.ctx);
  m.ctx.configRecord = EncodeConfigRecord({"01-02-2026", 43, {1, 2, 3, 4}});
  m.pc.dos.injectFault({.errnoValue = EIO});
  bool asked = false;
  m.device
      .then([&] {
        asked = RowText(m.pc.video, 25).find("Abort, Retry, or Ignore? ") != std::string::npos;
      })
      .key('r')
      .key(' ');  // the settling wait
  EXPECT_EQ(m.run([&] { SaveConfig(m.ctx); }), Outcome::Returned);
  EXPECT_TRUE(asked) << ScreenDump(m.pc.video);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(43, 1, 2, 3, 4));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  EXPECT_FALSE(m.ctx.configChanged);
}

// Ignore skips the failed open, and with it the rest of the save.
TEST_F(SavingConfig, IgnoreAfterADeviceErrorSkipsTheSave) {
  InstallErrorTrap(m.ctx);
  m.ctx.configRecord = EncodeConfigRecord({"01-02-2026", 43, {1, 2, 3, 4}});
  m.pc.dos.injectFault({.errnoValue = EIO});
  m.device.key('i').key(' ');
  EXPECT_EQ(m.run([&] { SaveConfig(m.ctx); }), Outcome::Returned);
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_NE(RowText(m.pc.video, 25).find("Abort, Retry, or Ignore? I"), std::string::npos)
      << ScreenDump(m.pc.video);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), ConfigBytes(43));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

// The settling wait ends at the first key, which it leaves for what comes
// next (the next command's Alt chord, typed while the file was saved), or
// after one second of the machine's clock.
TEST_F(SavingConfig, SettlesForASecondOrUntilAKey) {
  m.device.elapse(300).key('k');
  EXPECT_EQ(m.run([&] { SettleWait(m.ctx); }), Outcome::Returned);
  EXPECT_EQ(m.pc.keyboard.read(), "k") << "the key that ended the wait is not the wait's";
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_LT(m.device.monotonicMs(), 1000);

  Machine idle;
  idle.device.elapse(5000);
  const std::int64_t start = idle.device.monotonicMs();
  EXPECT_EQ(idle.run([&] { SettleWait(idle.ctx); }), Outcome::Returned);
  const std::int64_t waited = idle.device.monotonicMs() - start;
  EXPECT_GE(waited, 1000);
  EXPECT_LT(waited, 1100);
}

}  // namespace
}  // namespace quorbit::test
