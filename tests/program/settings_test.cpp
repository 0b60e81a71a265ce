// The two settings commands through the dispatcher: the colour scheme and
// the file it is saved to, and the messages after leaving either dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program/dispatcher.h"
#include "program/startup.h"
#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace quorbit::test {
namespace {

constexpr int kRight = 1;

// The program on its desktop, started in dir from a record whose first
// twelve bytes (date and lines) are not the installation's.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    original = ConfigBytes(43, 7, 1, 1, 4);
    const std::string date = "07-04-1999";
    std::copy(date.begin(), date.end(), original.begin());
    dir.write("QUORBIT.CFG", original);
    FindStartPath(m.ctx);
    EXPECT_EQ(m.run([&] {
      LoadConfig(m.ctx);
      ReadMenus(m.ctx);
      DrawDesktop(m.ctx, 3, 0xB0);
    }),
              Outcome::Returned);
  }
  Outcome Command(const std::string& command) {
    return m.run([&] { RunCommand(m.ctx, command); });
  }
  std::vector<std::uint8_t> Expected(int t, int b, int w, int c) {
    std::vector<std::uint8_t> bytes = original;
    const int colors[] = {t, b, w, c};
    for (int i = 0; i < 4; ++i) {
      bytes[12 + 2 * i] = static_cast<std::uint8_t>(colors[i]);
      bytes[13 + 2 * i] = 0;
    }
    return bytes;
  }
  bool Says(const std::string& text) {
    return RowText(m.pc.video, m.ctx.screenLines / 2).find(text) != std::string::npos;
  }

  WorkDir dir;
  Machine m;
  std::vector<std::uint8_t> original;
};

// Ok writes the record with the new colours behind the date and lines as
// they were read; each save closes the file; a change of the current
// directory does not move it.
TEST_F(Settings, OkSavesTheColoursIntoTheStartDirectory) {
  m.device.scan(pc::kScanUp).key(9).key(13);  // text 6, Ok
  m.device.key(' ');  // ends both settling waits
  ASSERT_EQ(Command("color scheme"), Outcome::Returned);
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_EQ(dir.read("QUORBIT.CFG"), Expected(6, 1, 1, 4));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  EXPECT_FALSE(m.ctx.configChanged);
  // Repainted in the new colours: white became brown on blue.
  EXPECT_EQ(AttrAt(m.pc.video, 1, 40), 0x16) << ScreenDump(m.pc.video);

  WorkDir elsewhere;  // now the current directory
  m.device.scan(pc::kScanRight).scan(pc::kScanDown).key('o');  // background 2
  m.device.key(' ');
  ASSERT_EQ(Command("Color scheme"), Outcome::Returned);
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_EQ(dir.read("QUORBIT.CFG"), Expected(6, 2, 1, 4));
  EXPECT_FALSE(elsewhere.exists("QUORBIT.CFG"));
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  EXPECT_EQ(m.ctx.configRecord[10], 43);
}

struct LeaveCase {
  const char* name;
  std::string command;
  std::function<void(ScriptedDevice&)> leave;
  std::string message;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class SettingsUnchanged : public Settings, public ::testing::WithParamInterface<LeaveCase> {};

// Leaving without a change says so, and the message stays, also while and
// after the right button that left the dialog is let go, until a key.
TEST_P(SettingsUnchanged, SaysSoUntilAKey) {
  const std::string desktop = ScreenDump(m.pc.video);
  GetParam().leave(m.device);
  bool said = false;
  m.device.elapse(3000).then([&] { said = Says(GetParam().message); }).key('x');
  ASSERT_EQ(Command(GetParam().command), Outcome::Returned);
  EXPECT_TRUE(said) << ScreenDump(m.pc.video);
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_EQ(ScreenDump(m.pc.video), desktop);
  EXPECT_EQ(dir.read("QUORBIT.CFG"), original);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  EXPECT_EQ(m.ctx.helpContext, 11);
}

const std::string kColors = "Color Scheme unchanged. Hit any key or button to continue.";
const std::string kSpeed = "No change made, hit any key or button";

INSTANTIATE_TEST_SUITE_P(
    Ways, SettingsUnchanged,
    ::testing::Values(
        LeaveCase{"ColorsEscape", "color scheme",
                  [](ScriptedDevice& s) { s.scan(pc::kScanUp).key(27); }, kColors},
        LeaveCase{"ColorsCancelYes", "color scheme",
                  [](ScriptedDevice& s) { s.scan(pc::kScanUp).key(13).key('y'); }, kColors},
        LeaveCase{"ColorsRightClick", "color scheme",
                  [](ScriptedDevice& s) {
                    s.scan(pc::kScanUp).mouseMove(40, 10).press(kRight).elapse(1500).release(kRight);
                  },
                  kColors},
        LeaveCase{"ColorsRightClickInTheQuestion", "color scheme",
                  [](ScriptedDevice& s) {
                    s.key('c').mouseMove(40, 10).press(kRight).elapse(1500).release(kRight);
                  },
                  kColors},
        LeaveCase{"SpeedEscape", "mouse speed", [](ScriptedDevice& s) { s.key(27); }, kSpeed},
        LeaveCase{"SpeedRightClick", "mouse speed",
                  [](ScriptedDevice& s) {
                    s.mouseMove(60, 30).press(kRight).elapse(1500).release(kRight);
                  },
                  kSpeed}),
    [](const ::testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quorbit::test
