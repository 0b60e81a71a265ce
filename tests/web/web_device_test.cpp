// The whole program on the browser's device, natively: a scripted page
// plays the browser's events (several at once, as a browser may report
// them before the program polls), and the screen is read from the PC's
// video memory and from the device's picture.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/context.h"
#include "core/program.h"
#include "fake_page.h"
#include "pc/pc.h"
#include "readable_face.h"
#include "support/screen_reader.h"
#include "support/test_paths.h"
#include "support/work_dir.h"
#include "web/screen_text.h"
#include "web/web_device.h"

namespace quorbit {
namespace {

using test::FakePage;
using test::RowText;
using test::ScreenDump;
using test::TestPath;
using Kind = web::PageEvent::Kind;

struct PageProgram {
  PageProgram() { dir.write("QUORBIT.CFG", test::ConfigBytes(25)); }
  void run() {
    try {
      RunProgram(ctx);
    } catch (const test::PageScriptDone&) {
    }
  }
  // The program's rows 1 to 25 as they are now.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int r = 1; r <= machine.video.lines(); ++r) out.push_back(RowText(machine.video, r));
    return out;
  }

  test::WorkDir dir;
  test::ReadableFaces faces;
  FakePage page;
  web::WebDevice device{page, faces.tall, faces.low};
  pc::Pc machine{device};
  Context ctx{machine};
};

// The attribute bytes of a row, as two hexadecimal digits each.
std::string AttributeRow(const pc::Video& video, int row) {
  std::string out;
  char text[3];
  for (int c = 1; c <= 80; ++c) {
    std::snprintf(text, sizeof text, "%02X", test::AttrAt(video, row, c));
    out += text;
  }
  return out;
}

TEST(WebDevice, ALoneAltPressedAndReleasedAtOnceOpensTheMenuBarAsF10Does) {
  std::vector<std::string> desktop, afterAlt, afterF10;
  {
    PageProgram p;
    p.page.press("Space", " ").after(200).then([&] { desktop = p.rows(); });
    // Both reported before the program polls once.
    p.page.after(100).keyDown("AltLeft", "Alt").keyUp("AltLeft").after(300).then([&] { afterAlt = p.rows(); });
    p.run();
  }
  {
    PageProgram p;
    p.page.press("Space", " ").after(300).press("F10", "F10").after(300).then([&] { afterF10 = p.rows(); });
    p.run();
  }
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(afterAlt, desktop) << "the lone Alt was not seen";
  EXPECT_EQ(afterAlt, afterF10);
}

TEST(WebDevice, AltAndCReportedTogetherThenEnterAnd255ShowTheNumberInFourBases) {
  PageProgram p;
  std::string screen;
  p.page.press("Space", " ").after(300);
  p.page.keyDown("AltLeft", "Alt").keyDown("KeyC", "c").keyUp("KeyC").keyUp("AltLeft");
  p.page.after(300).press("Enter", "Enter").after(300).type("255").after(300).then(
      [&] { screen = ScreenDump(p.machine.video); });
  p.run();
  for (const char* shown : {"11111111", "377", "255", "FF"}) EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;
}

TEST(WebDevice, TheDosCommandLineSaysThereIsNoInterpreterAndAKeyBringsTheScreenBack) {
  PageProgram p;
  std::vector<std::string> desktop, during, after;
  std::string said, pause, desktopPicture, afterPicture;
  p.page.press("Space", " ").after(300).then([&] {
    desktop = p.rows();
    desktopPicture = test::PictureRow(p.device.painter(), 0, 1);
  });
  p.page.keyDown("AltLeft", "Alt").press("KeyG", "g").keyUp("AltLeft").after(300).press("KeyL", "l").after(300);
  p.page.press("KeyD", "d").press("KeyI", "i").press("KeyR", "r").press("Enter", "Enter").after(300).then([&] {
    during = p.rows();
    said = test::PictureRow(p.device.painter(), 0, 0);
    pause = test::PictureRow(p.device.painter(), 1, 0);
  });
  p.page.press("Space", " ").after(300).then([&] {
    after = p.rows();
    afterPicture = test::PictureRow(p.device.painter(), 0, 1);
  });
  p.run();
  EXPECT_EQ(said.substr(0, sizeof web::kNoInterpreterForCommand - 1), web::kNoInterpreterForCommand);
  EXPECT_EQ(pause.substr(0, sizeof web::kPressAnyKey - 1), web::kPressAnyKey);
  ASSERT_FALSE(desktop.empty());
  // As before, but for the clock: the menu bar drawn again has it only
  // from its next second.
  ASSERT_EQ(after.size(), desktop.size());
  after[0].resize(66);
  desktop[0].resize(66);
  EXPECT_EQ(after, desktop);
  EXPECT_EQ(afterPicture.substr(0, 66), desktopPicture.substr(0, 66));
}

TEST(WebDevice, TheDesktopIsTheOneThePagesBrowserTestHolds) {
  std::ifstream in(TestPath("QUORBIT_DESKTOP_GOLDEN"));
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);) golden.push_back(line);
  ASSERT_EQ(golden.size(), 51u) << TestPath("QUORBIT_DESKTOP_GOLDEN");
  PageProgram p;
  bool checked = false;
  p.page.press("Space", " ").after(300).then([&] {
    checked = true;
    const pc::Video& v = p.machine.video;
    for (int r = 1; r <= 25; ++r) {
      // The clock's columns are the time of the run.
      const std::size_t textEnd = r == 1 ? web::RowUtf8(v, 0).find(':') - 2 : std::string::npos;
      EXPECT_EQ(web::RowUtf8(v, r - 1).substr(0, textEnd), golden[r - 1].substr(0, textEnd)) << "row " << r;
      EXPECT_EQ(AttributeRow(v, r), golden[25 + r]) << "row " << r;
    }
  });
  p.run();
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace quorbit
