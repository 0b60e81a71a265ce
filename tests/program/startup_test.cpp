// Start-up: the configuration record, the start directory, the video check,
// the mouse driver and the installation dialog, on the scripted device.
#include "program/startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "program/error_trap.h"
#include "program/program.h"
#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"

namespace quorbit::test {
namespace {

const std::vector<std::uint8_t> kDefaultTail = {0x19, 0, 7, 0, 1, 0, 1, 0, 4, 0};

std::vector<std::uint8_t> Tail(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 10) return {};
  return {bytes.begin() + 10, bytes.end()};
}

// ---------------------------------------------------------------- record

TEST(ConfigRecord, EncodesTheInstallationDefaultsInFileLayout) {
  ConfigBuffer buffer = EncodeConfigRecord({"12-23-2026", 25, {7, 1, 1, 4}});
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 10), "12-23-2026");
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 10, buffer.end()), kDefaultTail);
}

TEST(ConfigRecord, DecodesSignedLittleEndianWords) {
  ConfigBuffer buffer{};
  std::vector<std::uint8_t> bytes = ConfigBytes(50, 3, 0, 6, 2);
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  buffer[12] = 0xFF;  // textColor -1: not validated, passed on as it is
  buffer[13] = 0xFF;
  buffer[18] = 0x02;
  buffer[19] = 0x01;  // cursorColor 258, the high byte counts
  ConfigRecord record = DecodeConfigRecord(buffer);
  EXPECT_EQ(record.installDate, "01-02-2026");
  EXPECT_EQ(record.screenLines, 50);
  EXPECT_EQ(record.colors.textColor, -1);
  EXPECT_EQ(record.colors.backgroundColor, 0);
  EXPECT_EQ(record.colors.windowColor, 6);
  EXPECT_EQ(record.colors.cursorColor, 258);
  EXPECT_EQ(EncodeConfigRecord(record), buffer);
}

TEST(ConfigRecord, PuttingTheColorsLeavesDateAndLinesAlone) {
  ConfigBuffer buffer = EncodeConfigRecord({"07-04-1999", 43, {7, 1, 1, 4}});
  const ConfigBuffer before = buffer;
  PutConfigColors(buffer, {2, 5, 3, 6});
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 12, before.begin()));
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 12, buffer.end()),
            (std::vector<std::uint8_t>{2, 0, 5, 0, 3, 0, 6, 0}));
}

// ---------------------------------------------------------- directories

TEST(StartPath, IsTheWorkingDirectoryWithoutTrailingSlash) {
  WorkDir dir;
  Machine m;
  FindStartPath(m.ctx);
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(m.ctx.startPath, cwd);
  EXPECT_EQ(m.ctx.configPath, cwd + "/QUORBIT.CFG");
}

TEST(StartPath, IsEmptyAtTheRoot) {
  WorkDir dir;  // brings the working directory back afterwards
  ASSERT_EQ(::chdir("/"), 0);
  Machine m;
  EXPECT_EQ(GetCurrentDrive(m.ctx), "");
  EXPECT_EQ(GetCurrentDirectory(m.ctx), "/");
  FindStartPath(m.ctx);
  EXPECT_EQ(m.ctx.startPath, "");
  EXPECT_EQ(m.ctx.configPath, "/QUORBIT.CFG");
}

TEST(FileExists, FindsAFileAndNothingElse) {
  WorkDir dir;
  dir.write("QUORBIT.CFG", {});
  Machine m;
  EXPECT_TRUE(FileExists(m.ctx, dir.file("QUORBIT.CFG")));
  EXPECT_FALSE(FileExists(m.ctx, dir.file("QUORBIT.HYP")));
  EXPECT_FALSE(FileExists(m.ctx, dir.file("missing/QUORBIT.CFG")));
  // Its transfer area lived only as long as the call.
  EXPECT_EQ(m.ctx.transferArea, nullptr);
}

// ------------------------------------------------------ video and mouse

TEST(CheckVideo, RefusesMonochromeBeforeTouchingAnyFile) {
  WorkDir dir;
  Machine m(ScriptedDevice::Options{.color = false});
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 5, 5, 71),
            "Sorry, Hercules and/or monochrome video not supported, Program ends")
      << ScreenDump(m.pc.video);
  EXPECT_EQ(AttrAt(m.pc.video, 5, 5), 0x17);
  EXPECT_EQ(AttrAt(m.pc.video, 1, 1), 0x17);  // cleared in white on blue
  EXPECT_EQ(m.pc.video.cursorRow(), 5);      // behind the line break: row 6
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CheckVideo, SwitchesAColorAdapterToBrightBackgrounds) {
  Machine m;
  ASSERT_TRUE(m.pc.video.blinking());
  CheckVideo(m.ctx);
  EXPECT_EQ(m.ctx.displayCode, m.pc.video.displayCode());
  EXPECT_FALSE(m.pc.video.blinking());
}

TEST(InitMouse, SetsUpTheInvertingTextCursor) {
  Machine m;
  InitMouse(m.ctx);
  EXPECT_TRUE(m.ctx.mousePresent);
  EXPECT_EQ(m.pc.mouse.screenMask(), 0xFFFF);
  EXPECT_EQ(m.pc.mouse.cursorMask(), 0xFF00);
}

TEST(InitMouse, WithoutADriverTheMouseIsAbsent) {
  Machine m(ScriptedDevice::Options{.mouse = false});
  InitMouse(m.ctx);
  EXPECT_FALSE(m.ctx.mousePresent);
}

// --------------------------------------------------------- installation

// The installation's question is on the screen: its frame and title.
void ExpectInstallationFrame(Machine& m) {
  const auto& v = m.pc.video;
  EXPECT_EQ(CharAt(v, 3, 2), 0xD5) << ScreenDump(v);
  EXPECT_EQ(CharAt(v, 3, 79), 0xB8);
  EXPECT_EQ(CharAt(v, 22, 2), 0xD4);
  EXPECT_EQ(CharAt(v, 22, 79), 0xBE);
  EXPECT_EQ(CharAt(v, 10, 2), 0xB3);
  EXPECT_EQ(AttrAt(v, 22, 40), 0x17);
  EXPECT_EQ(RowText(v, 3, 29, 52), "  Quorbit Installation  ");
  EXPECT_EQ(AttrAt(v, 3, 31), 0x74);  // red on white
  EXPECT_NE(ScreenDump(v).find("Install Quorbit?"), std::string::npos) << ScreenDump(v);
}

// Runs the program through a first start: the installation's question is
// asked (true when it was) and answered Yes, its message and the banner are
// dismissed, and the desktop then waits.
bool InstallsWithYes(Machine& m) {
  bool asked = false;
  m.device.then([&] {
        asked = true;
        ExpectInstallationFrame(m);
      })
      .key('\r')
      .key(' ')
      .key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  return asked;
}

const char* const kPanel[] = {"Video Display Lines   = 25   ", "Text Color            = White",
                              "Background Color      = Blue ", "Window Color          = Blue ",
                              "Cursor Color          = Red  "};

TEST(Installation, YesShowsTheDefaultsAndWritesTheRecord) {
  WorkDir dir;
  Machine m;
  bool asked = false, continued = false;
  m.device.then([&] {
        asked = true;
        ExpectInstallationFrame(m);
      })
      .key('\r')
      .then([&] {
        continued = true;
        const auto& v = m.pc.video;
        EXPECT_EQ(RowText(v, 11, 27, 40), "Default Values") << ScreenDump(v);
        EXPECT_EQ(AttrAt(v, 11, 27), 0x74);
        for (int i = 0; i < 5; ++i) {
          EXPECT_EQ(RowText(v, 12 + i, 27, 55), kPanel[i]);
          EXPECT_EQ(AttrAt(v, 12 + i, 27), 0x71);  // blue on white
        }
        EXPECT_EQ(CharAt(v, 11, 24), 0xDA);  // the panel's single frame
        EXPECT_EQ(CharAt(v, 17, 58), 0xD9);
        EXPECT_EQ(RowText(v, 7, 22, 60), "Hit any key or mouse button to Continue");
        // The record is on disk before the user continues.
        EXPECT_EQ(Tail(dir.read("QUORBIT.CFG")), kDefaultTail);
      })
      .key(' ')   // continue
      .key(' ');  // the banner
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(continued);

  const std::vector<std::uint8_t> file = dir.read("QUORBIT.CFG");
  ASSERT_EQ(file.size(), 20u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 10), "12-23-2026");
  EXPECT_EQ(Tail(file), kDefaultTail);
  // Read back from the file: the desktop in white on blue.
  EXPECT_EQ(m.ctx.screenLines, 25);
  EXPECT_EQ(m.ctx.colors.textColor, 7);
  EXPECT_EQ(m.ctx.colors.cursorColor, 4);
  EXPECT_EQ(RowText(m.pc.video, 1, 1, 7), "General");
  EXPECT_EQ(AttrAt(m.pc.video, 1, 1), 0x17);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

TEST(Installation, EscInstallsWithoutThePanel) {
  WorkDir dir;
  Machine m;
  bool continued = false;
  m.device.key(27)
      .then([&] {
        continued = true;
        const auto& v = m.pc.video;
        EXPECT_EQ(RowText(v, 7, 22, 60), "Hit any key or mouse button to Continue")
            << ScreenDump(v);
        EXPECT_EQ(ScreenDump(v).find("Default Values"), std::string::npos);
        EXPECT_EQ(ScreenDump(v).find("Text Color"), std::string::npos);
      })
      .key(' ')
      .key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_TRUE(continued);
  EXPECT_EQ(dir.read("QUORBIT.CFG").size(), 20u);
  EXPECT_EQ(Tail(dir.read("QUORBIT.CFG")), kDefaultTail);
}

// The question ends on the right button's press; the message after it
// still waits for an input of its own.
TEST(Installation, RightButtonInstallsAndTheMessageWaitsForItsOwnInput) {
  WorkDir dir;
  Machine m;
  std::string screen;
  m.device.mouseMove(5, 5)
      .press(1)
      .release(1)
      .then([&] { screen = ScreenDump(m.pc.video); })
      .key(' ')
      .key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_NE(screen.find("Hit any key or mouse button to Continue"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Default Values"), std::string::npos);
  EXPECT_EQ(screen.find("Quorbit, Version 1.0"), std::string::npos);
  EXPECT_EQ(Tail(dir.read("QUORBIT.CFG")), kDefaultTail);
}

TEST(Installation, NoLeavesNoFileAndTheNextStartAsksAgain) {
  WorkDir dir;
  {
    Machine m;
    m.device.key('\t').key('\r');  // No
    EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::Ended);
    const auto& v = m.pc.video;
    EXPECT_EQ(RowText(v, 10, 32, 47), "Leaving Install,") << ScreenDump(v);
    EXPECT_EQ(RowText(v, 11, 32, 48), "returning to DOS,");
    EXPECT_EQ(RowText(v, 12, 32, 56), "Quorbit IS NOT INSTALLED!");
    EXPECT_EQ(AttrAt(v, 12, 32), 0x07);
    EXPECT_EQ(RowText(v, 3, 1, 80), std::string(80, ' '));  // the rest cleared
    EXPECT_FALSE(dir.exists("QUORBIT.CFG"));
    EXPECT_EQ(m.pc.dos.openFiles(), 0);
  }
  Machine again;
  bool asked = false;
  again.device.then([&] {
    asked = true;
    ExpectInstallationFrame(again);
  });
  EXPECT_EQ(again.run([&] { RunProgram(again.ctx); }), Outcome::OutOfScript);
  EXPECT_TRUE(asked);
}

// The help file name is set only after the installation: F1 at the question
// finds no document and shows nothing.
TEST(Installation, F1AtTheQuestionOpensNoHelp) {
  WorkDir dir;
  Machine m;
  std::string before;
  bool checked = false;
  m.device.then([&] { before = ScreenDump(m.pc.video); })
      .scan(pc::kScanF1)
      .then([&] {
        checked = true;
        EXPECT_EQ(m.ctx.helpFileName, "");
        EXPECT_EQ(ScreenDump(m.pc.video), before);
      })
      .key('\r')
      .key(' ')
      .key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_TRUE(checked);
  EXPECT_EQ(Tail(dir.read("QUORBIT.CFG")), kDefaultTail);
  EXPECT_EQ(m.ctx.helpFileName, "QUORBIT.HYP");
}

// A file that is not exactly one record long is damaged: the installation
// runs again and leaves one record behind.
TEST(Installation, RunsAgainForADamagedFile) {
  for (std::size_t length : {0u, 19u, 21u, 40u}) {
    SCOPED_TRACE("file of " + std::to_string(length) + " bytes");
    WorkDir dir;
    std::vector<std::uint8_t> bytes = ConfigBytes(50, 2, 3, 4, 5);
    bytes.resize(length, 'x');
    dir.write("QUORBIT.CFG", bytes);
    Machine m;
    EXPECT_TRUE(InstallsWithYes(m));
    EXPECT_EQ(dir.read("QUORBIT.CFG").size(), 20u);
    EXPECT_EQ(Tail(dir.read("QUORBIT.CFG")), kDefaultTail);
    EXPECT_EQ(m.ctx.screenLines, 25);
  }
}

TEST(Installation, AValidFileSkipsItAndIsNotWritten) {
  WorkDir dir;
  const std::vector<std::uint8_t> bytes = ConfigBytes(43, 6, 0, 2, 3);
  dir.write("QUORBIT.CFG", bytes);
  Machine m;
  m.device.key(' ');  // the banner, the first thing that waits
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.screenLines, 43);
  EXPECT_EQ(m.ctx.colors.textColor, 6);
  EXPECT_EQ(m.ctx.colors.backgroundColor, 0);
  EXPECT_EQ(m.ctx.colors.windowColor, 2);
  EXPECT_EQ(m.ctx.colors.cursorColor, 3);
  EXPECT_EQ(m.pc.video.lines(), 43);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), bytes);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), m.ctx.configRecord.begin()));
}

// Start-up only reads the file: one that refuses writing is read all the
// same; the refusal meets the first save, not the start.
TEST(StartUp, AReadOnlyConfigurationIsReadAsItIs) {
  WorkDir dir;
  const std::vector<std::uint8_t> bytes = ConfigBytes(43, 6, 1, 2, 3);
  dir.write("QUORBIT.CFG", bytes);
  ASSERT_EQ(::chmod("QUORBIT.CFG", 0444), 0);
  Machine m;
  m.device.key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.screenLines, 43);
  EXPECT_EQ(m.ctx.colors.textColor, 6);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), bytes);
}

// A QUORBIT.CFG that someone else planted as a link in a directory others
// may write to is never written through: the installation it brings on
// ends with the access error, and the file it points at stays as it was.
TEST(StartUp, AConfigurationLinkPlantedByAnotherUserIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link of another user needs root";
  const struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  WorkDir dir;
  std::filesystem::create_directory(dir.file("home"));
  const std::vector<std::uint8_t> notes = {'m', 'y', ' ', 'n', 'o', 't', 'e', 's', '\n'};
  dir.write("home/notes.txt", notes);
  std::filesystem::create_directory(dir.file("shared"));
  ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
  std::filesystem::create_symlink(dir.file("home/notes.txt"), dir.file("shared/QUORBIT.CFG"));
  ASSERT_EQ(::lchown(dir.file("shared/QUORBIT.CFG").c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
  std::filesystem::current_path(dir.file("shared"));

  Machine m;
  m.device.key('\r');  // Yes, install
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 43), "Error Number 75 has occurred. Program Ends.")
      << ScreenDump(m.pc.video);
  EXPECT_EQ(dir.read("home/notes.txt"), notes);
}

// Other failures of the open are the error trap's as before: a device error
// asks, and Retry opens the file once the fault is gone.
TEST(StartUp, TheConfigurationsOpenStillMeetsTheTrap) {
  WorkDir dir;
  dir.write("QUORBIT.CFG", ConfigBytes(43));
  Machine m;
  m.device.key('r');
  InstallErrorTrap(m.ctx);
  FindStartPath(m.ctx);
  m.pc.dos.injectFault({.deviceErrorCode = 11, .deviceName = "A:"});
  EXPECT_EQ(m.run([&] { LoadConfig(m.ctx); }), Outcome::Returned);
  EXPECT_EQ(RowText(m.pc.video, 25, 1, 41), "A: Read fault. Abort, Retry, or Ignore? R");
  EXPECT_EQ(m.ctx.screenLines, 43);
}

TEST(Installation, BelongsToTheDirectoryCurrentAtStart) {
  WorkDir first;
  first.write("QUORBIT.CFG", ConfigBytes(25));
  {
    WorkDir second;  // now current, and empty
    Machine m;
    EXPECT_TRUE(InstallsWithYes(m));
    EXPECT_EQ(second.read("QUORBIT.CFG").size(), 20u);
  }
  EXPECT_EQ(first.read("QUORBIT.CFG"), ConfigBytes(25));
}

// The host's directory names are no fixed-length fields: blanks at the end
// of one are part of it, and the configuration goes to the directory the
// program started in, not to one of the trimmed name beside it.
TEST(Installation, KeepsTheBlanksAtTheEndOfTheStartDirectory) {
  WorkDir dir;
  std::filesystem::create_directory(dir.file("cfg"));
  std::filesystem::create_directory(dir.file("cfg  "));
  std::filesystem::current_path(dir.file("cfg  "));
  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(cwd.substr(cwd.size() - 5), "cfg  ");
  Machine m;
  EXPECT_EQ(GetCurrentDirectory(m.ctx), cwd);
  EXPECT_TRUE(InstallsWithYes(m));
  EXPECT_EQ(m.ctx.configPath, cwd + "/QUORBIT.CFG");
  EXPECT_EQ(Tail(dir.read("cfg  /QUORBIT.CFG")), kDefaultTail);
  EXPECT_FALSE(dir.exists("cfg/QUORBIT.CFG"));
}

// ------------------------------------------------------------ start-up

TEST(StartUp, CompletesWithoutAMouseDriver) {
  WorkDir dir;
  dir.write("QUORBIT.CFG", ConfigBytes(25));
  Machine m(ScriptedDevice::Options{.mouse = false});
  m.device.key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_FALSE(m.ctx.mousePresent);
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 7), "F1 Help") << ScreenDump(m.pc.video);
}

TEST(StartUp, EndsInTheDesktopStateOfTheMainLoop) {
  WorkDir dir;
  dir.write("QUORBIT.CFG", ConfigBytes(25));
  Machine m;
  m.device.key(' ');
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.helpFileName, "QUORBIT.HYP");
  EXPECT_EQ(m.ctx.helpContext, 11);
  EXPECT_EQ(m.ctx.mouseSpeed, 6);
  EXPECT_EQ(m.ctx.menus.menuCount, 5);
  EXPECT_TRUE(m.pc.mouse.cursorShown());
  EXPECT_FALSE(m.pc.video.cursorVisible());
  EXPECT_FALSE(m.pc.video.blinking());
  EXPECT_EQ(m.ctx.startPath, std::filesystem::current_path().string());
  ASSERT_TRUE(m.ctx.hooks.runCommand);
  ASSERT_TRUE(m.ctx.hooks.confirmQuit);
}

// A line count the adapter cannot show fails when the desktop is set up and
// is reported as a fatal error on the two bottom rows of 25.
TEST(StartUp, AnImpossibleLineCountIsAFatalError) {
  WorkDir dir;
  dir.write("QUORBIT.CFG", ConfigBytes(30));
  Machine m;
  EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::Ended);
  EXPECT_EQ(RowText(m.pc.video, 24, 1, 43), "Error Number  5 has occurred. Program Ends.")
      << ScreenDump(m.pc.video);
}

}  // namespace
}  // namespace quorbit::test
