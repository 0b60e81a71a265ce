// The whole program on the browser's device, natively: a scripted page
// plays the browser's events (several at once, as a browser may report
// them before the program polls), and the screen is read from the PC's
// video memory and from the device's picture.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "shared/context.h"
#include "program/program.h"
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

// Where the calculator's help shows its text: 20 rows of a longer topic.
constexpr int kHelpTop = 4, kHelpBottom = 23, kHelpLeft = 60, kHelpRight = 79;

TEST(WebDevice, TheWheelOverHelpScrollsItThreeLinesANotch) {
  PageProgram p;
  std::filesystem::copy_file(TestPath("QUORBIT_HELP_DOCUMENT"), p.dir.file("QUORBIT.HYP"));
  auto text = [&] {
    std::vector<std::string> rows;
    for (int r = kHelpTop; r <= kHelpBottom; ++r) rows.push_back(RowText(p.machine.video, r, kHelpLeft, kHelpRight));
    return rows;
  };
  std::vector<std::string> first;
  p.page.press("Space", " ").after(300).keyDown("AltLeft", "Alt").press("KeyC", "c").keyUp("AltLeft");
  p.page.after(300).press("Enter", "Enter").after(300).press("F1", "F1").after(300).then([&] { first = text(); });
  struct Turn {
    std::vector<int> notches;  // reported together
    int lines;                 // the topic's lines scrolled off the top since F1
  };
  const Turn turns[] = {{{1}, 3}, {{1, 1}, 9}, {{-1}, 6}};
  std::size_t checked = 0;
  for (const Turn& turn : turns) {
    for (int n : turn.notches) p.page.wheel(kHelpLeft * 8, kHelpTop * 16, n);
    p.page.after(300).then([&, turn] {
      ASSERT_EQ(first.size(), 20u);
      const std::vector<std::string> moved(first.begin() + turn.lines, first.end());
      std::vector<std::string> now = text();
      now.resize(moved.size());
      EXPECT_EQ(now, moved) << turn.lines << " lines down";
      ++checked;
    });
  }
  p.run();
  EXPECT_EQ(checked, std::size(turns));
  ASSERT_EQ(first.size(), 20u);
  EXPECT_NE(first[0].find("Calculate Base"), std::string::npos) << first[0];
}

// What the mouse driver tells a program that polls it as help does (the
// presses, the state, the wheel) and reads no key, after the page reported
// its events all at once: a left press as "press", notches as "W" and their
// count, until the page has nothing more.
TEST(WebDevice, TheWheelKeepsItsPlaceAmongTheClicksAndTheMousePassesKeysWaitingForRoom) {
  struct Case {
    const char* name;
    std::function<void(FakePage&)> events;
    const char* seen;
  };
  auto click = [](FakePage& page) { page.pointer(Kind::ButtonDown, 80, 160).pointer(Kind::ButtonUp, 80, 160); };
  const Case cases[] = {
      {"turns either way add up", [](FakePage& page) { page.wheel(8, 16, 1).wheel(8, 16, 2).wheel(8, 16, -1); },
       "W2 "},
      {"after a click, the wheel after it",
       [&](FakePage& page) {
         page.wheel(8, 16, -1);
         click(page);
         page.wheel(8, 16, 1);
       },
       "W-1 press W1 "},
      {"past more keys than the BIOS buffer holds, the click before the wheel",
       [&](FakePage& page) {
         page.type("12345678901234567890");
         click(page);
         page.wheel(8, 16, -2);
       },
       "press W-2 "},
  };
  for (const Case& c : cases) {
    PageProgram p;
    c.events(p.page);
    std::string seen;
    try {
      for (;;) {
        if (p.machine.mouse.pressInfo(0).count > 0) seen += "press ";
        p.machine.mouse.status();
        if (const int steps = p.machine.mouse.wheelSteps(); steps != 0) seen += "W" + std::to_string(steps) + " ";
      }
    } catch (const test::PageScriptDone&) {
    }
    EXPECT_EQ(seen, c.seen) << c.name;
  }
}

}  // namespace
}  // namespace quorbit
