// The error trap as the user meets it: the two bottom rows after a fatal
// error, the device-error prompt and what each answer does.
#include "program/error_trap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"

namespace quorbit::test {
namespace {

const std::string kBlank(80, ' ');

// The text must fit in 80 characters: the subtraction is unsigned, so a longer one would wrap to a
// huge count instead of giving no padding.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Marks every cell of the screen, so a test sees what the trap drew over.
void FillScreen(Machine& m) {
  m.pc.console.setColor(2, 0);
  for (int row = 1; row <= m.pc.video.lines(); ++row) {
    m.pc.console.locate(row, 1);
    // The dots stop at column 79, which is why the checks for untouched rows read columns 1 to 79
    // and not a full row.
    m.pc.console.print(std::string(79, '.'));
  }
}

// The table pins the number's format: it is set right-aligned in two places, so 5 becomes " 5",
// and 12345, which does not fit, is printed whole behind a percent sign. Errors 6, 7, 11, 21 and
// 51 have sentences of their own without a number.
TEST(ErrorTrap, FatalMessages) {
  struct Case {
    int number;
    std::string message;
  } cases[] = {
      {5, "Error Number  5 has occurred. Program Ends."},
      {70, "Error Number 70 has occurred. Program Ends."},
      {53, "Error Number 53 has occurred. Program Ends."},
      {12345, "Error Number %12345 has occurred. Program Ends."},
      {6, "Overflow. Program ends"},
      {7, "Out of memory. Remove TSR's, drivers, or change DOS buffer's"},
      {11, "Division by zero. Program ends"},
      {21, "Unknown error. Program ends"},
      {51, "Internal error. Program ends"},
  };
  for (const Case& c : cases) {
    // A new machine for each case, because the run ends the program and leaves its message on the
    // screen.
    Machine m;
    m.useDefaults();
    FillScreen(m);
    InstallErrorTrap(m.ctx);
    EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(c.number)); }), Outcome::Ended) << c.number;
    EXPECT_EQ(FatalMessage(c.number), c.message);
    EXPECT_EQ(RowText(m.pc.video, 24), Padded(c.message)) << ScreenDump(m.pc.video);
    EXPECT_EQ(RowText(m.pc.video, 25), kBlank);
    EXPECT_EQ(RowText(m.pc.video, 23, 1, 79), std::string(79, '.'));  // the rest stays
    // Both ends of the rows are checked, so a colour that covered just the text would fail. The
    // background is the high hex digit: 0x41 is 4 * 16 + 1, cursorColor behind windowColor, and
    // 0x17 is 1 * 16 + 7, windowColor behind textColor.
    for (int column : {1, 80}) {
      EXPECT_EQ(AttrAt(m.pc.video, 24, column), 0x41) << c.number;  // blue on red
      EXPECT_EQ(AttrAt(m.pc.video, 25, column), 0x17) << c.number;  // white on blue
    }
  }
}

TEST(ErrorTrap, AFailureInsideTheProgramEndsItAndClosesItsFiles) {
  Machine m;
  m.useDefaults();
  InstallErrorTrap(m.ctx);
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("quorbit-trap-" + std::to_string(::getpid()) + ".tmp"))
                               .string();
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before the program opens it.
  std::ofstream(file) << "x";
  bool after = false;
  EXPECT_EQ(m.run([&] {
    // The handle is dropped on purpose: nothing in the test closes this file, so the count of 0
    // open files below has to come from the way the program ends.
    m.pc.dos.open(file, pc::OpenMode::Read);
    m.pc.console.setColor(40, 1);  // a colour out of range: error 5
    after = true;
  }),
            Outcome::Ended);
  std::filesystem::remove(file);
  EXPECT_FALSE(after);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  EXPECT_EQ(RowText(m.pc.video, 24), Padded("Error Number  5 has occurred. Program Ends."));
}

TEST(ErrorTrap, SettingsStillZeroAreRepairedAndStayRepaired) {
  Machine m;  // before the configuration is loaded: lines and colours 0
  InstallErrorTrap(m.ctx);
  EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(64)); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 24), Padded("Error Number 64 has occurred. Program Ends."));
  EXPECT_EQ(AttrAt(m.pc.video, 24, 1), 0x41);
  EXPECT_EQ(AttrAt(m.pc.video, 25, 1), 0x17);
  // The repaired values must be written back to the context, not just used for drawing, so that
  // later code finds usable settings.
  EXPECT_EQ(m.ctx.screenLines, 25);
  EXPECT_EQ(m.ctx.colors.textColor, 7);
  EXPECT_EQ(m.ctx.colors.backgroundColor, 1);
  EXPECT_EQ(m.ctx.colors.windowColor, 1);
  EXPECT_EQ(m.ctx.colors.cursorColor, 4);
}

TEST(ErrorTrap, ABlackColorIsReplacedOnlyWhereItIsZero) {
  Machine m;
  m.ctx.screenLines = 25;
  // The order is text, background, window, cursor. The two zeros are replaced by 7 and 4, while 2
  // and 3 must survive.
  m.ctx.colors = {0, 2, 3, 0};  // the user chose black text and black cursor
  InstallErrorTrap(m.ctx);
  // A device error is enough to trigger the repair; it does not take a fatal one.
  m.pc.dos.injectFault({.deviceErrorCode = 12, .deviceName = "A:"});
  // Input is queued before the run, since the prompt takes its answer from the script while the
  // program is running.
  m.device.key('i');
  EXPECT_EQ(m.run([&] { m.pc.dos.findFirst("/tmp/*", 0x27); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.colors.textColor, 7);
  EXPECT_EQ(m.ctx.colors.backgroundColor, 2);
  EXPECT_EQ(m.ctx.colors.windowColor, 3);
  EXPECT_EQ(m.ctx.colors.cursorColor, 4);

  // A later fatal error uses the repaired values: 3 on 4, then 7 on 3.
  EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(62)); }), Outcome::Ended);
  // In numbers, 4 * 16 + 3 is 0x43 and 3 * 16 + 7 is 0x37. The background colour 2 appears in
  // neither row.
  EXPECT_EQ(AttrAt(m.pc.video, 24, 1), 0x43);
  EXPECT_EQ(AttrAt(m.pc.video, 25, 1), 0x37);
}

TEST(ErrorTrap, ColorsOutOfRangeAreReplacedSoTheMessageIsShown) {
  // A damaged configuration: colours no console takes, found only when
  // something is drawn with them.
  struct Case {
    ColorScheme colors;
    // The first four rows damage one field at a time, so a repair that reset the whole scheme
    // would show in the fourth, where window colour 2 has to stay. The last row damages all four
    // fields, with a negative text colour and a background of 8.
    ColorScheme repaired;
  } cases[] = {
      {{99, 1, 1, 4}, {7, 1, 1, 4}},
      {{7, 99, 1, 4}, {7, 1, 1, 4}},
      {{7, 1, 99, 4}, {7, 1, 1, 4}},
      {{7, 1, 2, 99}, {7, 1, 2, 4}},
      {{-3, 8, 40, 16}, {7, 1, 1, 4}},
  };
  for (const Case& c : cases) {
    Machine m;
    m.ctx.screenLines = 25;
    m.ctx.colors = c.colors;
    InstallErrorTrap(m.ctx);
    EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(5)); }), Outcome::Ended);
    EXPECT_EQ(RowText(m.pc.video, 24), Padded("Error Number  5 has occurred. Program Ends."))
        << ScreenDump(m.pc.video);
    const ColorScheme& r = m.ctx.colors;
    EXPECT_EQ(r.textColor, c.repaired.textColor);
    EXPECT_EQ(r.backgroundColor, c.repaired.backgroundColor);
    EXPECT_EQ(r.windowColor, c.repaired.windowColor);
    EXPECT_EQ(r.cursorColor, c.repaired.cursorColor);
    // The expected attributes are computed from the repaired scheme. For {7, 1, 2, 4} they are 4 *
    // 16 + 2 = 0x42 and 2 * 16 + 7 = 0x27.
    EXPECT_EQ(AttrAt(m.pc.video, 24, 1), r.cursorColor * 16 + r.windowColor);
    EXPECT_EQ(AttrAt(m.pc.video, 25, 1), r.windowColor * 16 + r.textColor);
  }
}

TEST(ErrorTrap, AReportThatWentWellLeavesTheTrapReady) {
  Machine m;
  m.useDefaults();
  // This colour is out of range, so the first report has to repair the scheme as well as ask its
  // question.
  m.ctx.colors.windowColor = 40;
  InstallErrorTrap(m.ctx);
  m.device.key('r');
  // Starts as End so that the Retry checked below can only have come from raise.
  pc::ErrorAction action = pc::ErrorAction::End;
  EXPECT_EQ(m.run([&] { action = m.pc.errors.raise(pc::PcError(57, 11, "A:")); }),
            Outcome::Returned);
  EXPECT_EQ(action, pc::ErrorAction::Retry);
  EXPECT_EQ(m.ctx.colors.windowColor, 1);
  // The second error shows that the trap still works after a report that returned to its caller.
  EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(70)); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 24), Padded("Error Number 70 has occurred. Program Ends."));
}

TEST(ErrorTrap, FiftyLineScreen) {
  Machine m;
  m.useDefaults();
  m.ctx.screenLines = 50;
  // The adapter must be switched before FillScreen, which takes its number of rows from it.
  m.pc.video.setLines(50);
  FillScreen(m);
  InstallErrorTrap(m.ctx);
  EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(6)); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 49), Padded("Overflow. Program ends"));
  EXPECT_EQ(AttrAt(m.pc.video, 49, 80), 0x41);
  EXPECT_EQ(RowText(m.pc.video, 50), kBlank);
  EXPECT_EQ(AttrAt(m.pc.video, 50, 1), 0x17);
  EXPECT_EQ(RowText(m.pc.video, 48, 1, 79), std::string(79, '.'));
  // Row 24 would hold the message on a 25-line screen; its dots prove that the position follows
  // the line count.
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 79), std::string(79, '.'));
}

TEST(ErrorTrap, ALineCountNotYetShownUsesTheScreensBottomRows) {
  // The configuration says 50 lines but the adapter still shows 25.
  Machine m;
  m.useDefaults();
  m.ctx.screenLines = 50;
  InstallErrorTrap(m.ctx);
  EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(53)); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 24), Padded("Error Number 53 has occurred. Program Ends."));
  // The setting is not zero, so it is kept even though the message was placed by the 25 rows
  // actually shown.
  EXPECT_EQ(m.ctx.screenLines, 50);
}

TEST(ErrorTrap, DeviceErrorMessages) {
  const char* expected[16] = {"Write-protect error", "Unkown Unit",        "Drive not ready",
                              "Unknown command",     "Date error (CRC)",   "Bad request structure length",
                              "Seek error",          "Unknown media type", "Sector not found",
                              "Printer out of paper", "Write fault",       "Read fault",
                              "General failure",     "Reserved",           "Reserved",
                              "Invalid disk change"};
  // The device code is the index into the table, from 0 to 15; 13 and 14 share one text. The tests
  // below use 8, 10 and 11.
  for (int code = 0; code < 16; ++code) EXPECT_EQ(DeviceErrorMessage(code), expected[code]);
}

// A file to read, a read fault on its disk, and the trap installed.
class DevicePrompt : public ::testing::Test {
 protected:
  DevicePrompt() {
    // Tests run in parallel processes: each gets a file of its own.
    file_ = (std::filesystem::temp_directory_path() /
             ("quorbit-prompt-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp"))
                .string();
    std::ofstream(file_) << "contents";
    m_.useDefaults();
    InstallErrorTrap(m_.ctx);
    // Opened before a test injects its fault, so that the fault meets the read and not this open.
    handle_ = m_.pc.dos.open(file_, pc::OpenMode::Read);
    prompt_ = pc::DeviceNameOf(file_) + " Read fault. Abort, Retry, or Ignore? ";
  }
  ~DevicePrompt() override {
    // The tests leave the handle open, so it is closed here before the file is removed.
    m_.pc.dos.closeAll();
    std::filesystem::remove(file_);
  }
  Outcome readFile() {
    return m_.run([&] { got_ = m_.pc.dos.read(handle_, buffer_, 8); });
  }
  // The prompt as it stands, waiting for its answer.
  void expectWaiting() {
    EXPECT_EQ(RowText(m_.pc.video, 25), Padded(prompt_)) << ScreenDump(m_.pc.video);
    // The cursor stands right behind the prompt's trailing blank. With a device name of "A:" the
    // prompt has 40 characters and the cursor would be in column 41.
    EXPECT_EQ(m_.pc.console.column(), static_cast<int>(prompt_.size()) + 1);
    EXPECT_EQ(m_.pc.console.row(), 25);
  }

  Machine m_;
  std::string file_;
  int handle_ = 0;
  std::string prompt_;
  // Eight characters without a terminator, different from the file's "contents", so a read that
  // was skipped can be told from one that took place. Strings built from it need the explicit
  // length.
  char buffer_[8] = {'u', 'n', 't', 'o', 'u', 'c', 'h', 'd'};
  // Neither result a test expects, 8 after a read or 0 after Ignore, so a read that never returned
  // is noticed.
  long got_ = -1;
};

TEST_F(DevicePrompt, OtherKeysAreIgnoredAndRetryReadsAgain) {
  m_.pc.dos.injectFault({.deviceErrorCode = 11});
  // Four keys that are no answer come first; the check then finds the prompt unchanged and without
  // an echo. The lower-case r is accepted and echoed as a capital.
  m_.device.keys("x7\r").scan(pc::kScanF1).then([&] { expectWaiting(); }).key('r');
  EXPECT_EQ(readFile(), Outcome::Returned);
  EXPECT_EQ(got_, 8);
  EXPECT_EQ(std::string(buffer_, 8), "contents");
  EXPECT_EQ(RowText(m_.pc.video, 25), Padded(prompt_ + "R"));
  EXPECT_EQ(AttrAt(m_.pc.video, 24, 1), 0x07);  // the row above is not touched
}

TEST_F(DevicePrompt, RetryWhileTheFaultPersistsAsksAgain) {
  // A persistent fault is met again by each retry until clearFault removes it. The first two
  // answers therefore lead back to the prompt, and the third reads the file.
  m_.pc.dos.injectFault({.deviceErrorCode = 11, .persistent = true});
  m_.device.key('R')
      .then([&] { expectWaiting(); })
      .key('r')
      .then([&] {
        expectWaiting();
        m_.pc.dos.clearFault();
      })
      .key('r');
  EXPECT_EQ(readFile(), Outcome::Returned);
  EXPECT_EQ(got_, 8);
  // An unused key would mean that the prompt was shown fewer than three times.
  EXPECT_TRUE(m_.device.scriptDone());
}

TEST_F(DevicePrompt, IgnoreSkipsTheRead) {
  // Persistent, so reading again after Ignore would bring the prompt back and run out of keys
  // instead of returning 0.
  m_.pc.dos.injectFault({.deviceErrorCode = 11, .persistent = true});
  m_.device.key('I');
  EXPECT_EQ(readFile(), Outcome::Returned);
  EXPECT_EQ(got_, 0);
  EXPECT_EQ(std::string(buffer_, 8), "untouchd");
  EXPECT_EQ(RowText(m_.pc.video, 25), Padded(prompt_ + "I"));
}

TEST_F(DevicePrompt, AbortEndsTheProgram) {
  m_.pc.dos.injectFault({.deviceErrorCode = 11});
  m_.device.key('a');
  EXPECT_EQ(readFile(), Outcome::Ended);
  EXPECT_EQ(RowText(m_.pc.video, 25), Padded(prompt_ + "A"));
  // The fixture's own handle was still open when the prompt appeared, so Abort must have closed
  // it.
  EXPECT_EQ(m_.pc.dos.openFiles(), 0);
}

TEST_F(DevicePrompt, TheMouseIsNoAnswer) {
  m_.pc.dos.injectFault({.deviceErrorCode = 11});
  m_.device.click(10, 25).click(40, 25, 1);
  // The script runs out while the prompt is still waiting, which proves that neither button was
  // taken as an answer.
  EXPECT_EQ(readFile(), Outcome::OutOfScript);
  expectWaiting();
}

TEST(ErrorTrap, WriteFaultOnACharacterDevice) {
  Machine m;
  m.useDefaults();
  InstallErrorTrap(m.ctx);
  // The fault meets the device's open (the only file call a device gets
  // here: it is no file to use).
  m.pc.dos.injectFault({.errnoValue = EIO, .characterDevice = true});
  m.device.key('i');
  int handle = -1;
  EXPECT_EQ(m.run([&] { handle = m.pc.dos.open("/dev/null", pc::OpenMode::Write); }), Outcome::Returned);
  EXPECT_EQ(handle, 0);
  // The device name is padded to eight characters and followed by the prompt's own blank, hence
  // five blanks after NULL. Ignore makes the open return handle 0.
  EXPECT_EQ(RowText(m.pc.video, 25), Padded("NULL     Write fault. Abort, Retry, or Ignore? I"));

  // A printer's own name, as its device header has it.
  m.pc.dos.injectFault({.deviceErrorCode = 10, .deviceName = "LPT1    ", .characterDevice = true});
  m.device.key('a');
  EXPECT_EQ(m.run([&] { m.pc.dos.open("/dev/null", pc::OpenMode::Write); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 25), Padded("LPT1     Write fault. Abort, Retry, or Ignore? A"));
}

TEST(ErrorTrap, PromptInTheCurrentColors) {
  Machine m;
  m.useDefaults();
  InstallErrorTrap(m.ctx);
  // Set after the defaults and unlike any of them: the prompt must use the console's colours, not
  // the scheme's as the fatal message does. Here 5 * 16 + 14 gives 0x5E, over the full row.
  m.pc.console.setColor(14, 5);
  m.device.key('i');
  EXPECT_EQ(m.run([&] { m.pc.errors.raise(pc::PcError(57, 8, "A:")); }), Outcome::Returned);
  EXPECT_EQ(RowText(m.pc.video, 25), Padded("A: Sector not found. Abort, Retry, or Ignore? I"));
  EXPECT_EQ(AttrAt(m.pc.video, 25, 1), 0x5E);
  EXPECT_EQ(AttrAt(m.pc.video, 25, 80), 0x5E);
  EXPECT_FALSE(m.pc.video.cursorVisible());
}

}  // namespace
}  // namespace quorbit::test
