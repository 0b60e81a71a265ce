#include "tools/scan_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"

namespace quorbit::test {
namespace {

constexpr int kTextRow = 12, kTextColumn = 29;
const std::string kPrompt = "  Enter a function key ";

class ScanCodesTest : public ToolScenario {
 protected:
  ScanCodesTest() : ToolScenario(RunScanCodes) { m.ctx.helpFileName = "QUORBIT.HYP"; }
  // The display's line of text up to its frame: room for a three-digit code.
  std::string Shown() { return RowText(m.pc.video, kTextRow, kTextColumn, kTextColumn + 24); }
  static std::string Result(int scan) {
    std::string text = "The key scan code is  " + std::to_string(scan);
    return text + std::string(25 - text.size(), ' ');
  }
  static std::string Prompt() { return kPrompt + "  "; }
  bool Asking() { return RowText(m.pc.video, 12).find("Exit Scan Codes?") != std::string::npos; }

  // Whether the help entry was called: it meets the one file fault put in
  // its way and keeps it to itself; without it the fault is still there for
  // the next file operation, which the program's trap then hears of.
  void ArmHelpProbe() { m.pc.dos.injectFault({.errnoValue = EIO}); }
  bool HelpWasCalled() {
    bool heard = false;
    m.pc.errors.install([&](const pc::PcError&) {
      heard = true;
      return pc::ErrorAction::Ignore;
    });
    m.pc.dos.findFirst("QUORBIT.HYP", 0x27);
    m.pc.errors.install(nullptr);
    return !heard;
  }
};

TEST_F(ScanCodesTest, OpensWithThePromptAndQuitAsTheDefault) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.helpContext, 7);
  const pc::Video& v = m.pc.video;
  // The window over columns 20-60 and rows 8-19.
  EXPECT_EQ(CharAt(v, 8, 20), 0xDA);
  EXPECT_EQ(CharAt(v, 19, 60), 0xD9);
  EXPECT_NE(RowText(v, 8).find("< Scan Codes >"), std::string::npos);
  // The display in reversed colours, framed over columns 27-54, rows 10-14.
  EXPECT_EQ(CharAt(v, 10, 27), 0xDA);
  EXPECT_EQ(CharAt(v, 14, 54), 0xD9);
  EXPECT_EQ(Shown(), Prompt()) << ScreenDump(v);
  EXPECT_EQ(AttrAt(v, kTextRow, kTextColumn), 0x71);
  EXPECT_EQ(AttrAt(v, 11, 28), 0x71);
  // Its shadow: right of it and below it, on black.
  EXPECT_EQ(AttrAt(v, 12, 55) & 0xF0, 0);
  EXPECT_EQ(AttrAt(v, 15, 40) & 0xF0, 0);
  // The button bar, a double frame over columns 32-49 and rows 16-18, with
  // Quit focused (its brackets hot) and Help.
  EXPECT_EQ(CharAt(v, 16, 32), 0xC9);
  EXPECT_EQ(CharAt(v, 18, 49), 0xBC);
  EXPECT_EQ(RowText(v, 17, 33, 48), "< Quit >< Help >");
  EXPECT_EQ(AttrAt(v, 17, 33), 0x1F);
  EXPECT_EQ(AttrAt(v, 17, 41), 0x17);
  EXPECT_EQ(AttrAt(v, 17, 43), 0x1F);  // H
  // The bottom bar's "F1 Help  F2 Quit" is blanked in blue on blue.
  EXPECT_EQ(RowText(v, 24, 1, 16), std::string(16, ' '));
  EXPECT_EQ(AttrAt(v, 24, 1), 0x11);
  EXPECT_EQ(m.pc.video.cell(0, 16, 23), before[23 * 80 + 16]);
}

struct KeyCase {
  const char* name;
  std::function<void(ScriptedDevice&)> press;
  int scan;  // what the display shows; 0 for the prompt
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ScanCodesKeys : public ScanCodesTest, public ::testing::WithParamInterface<KeyCase> {};

// F1 and F2 are keys like any other here; an ordinary key puts the prompt
// back after a code.
TEST_P(ScanCodesKeys, ShowTheirCodeOrThePrompt) {
  ArmHelpProbe();
  script().scan(pc::kScanDown);  // first, so that the prompt has to come back
  GetParam().press(script());
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(Shown(), GetParam().scan ? Result(GetParam().scan) : Prompt()) << ScreenDump(m.pc.video);
  EXPECT_EQ(AttrAt(m.pc.video, kTextRow, kTextColumn + 1), 0x71);
  EXPECT_FALSE(Asking());
  EXPECT_FALSE(HelpWasCalled());
  EXPECT_EQ(m.ctx.helpContext, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScanCodesKeys,
    ::testing::Values(
        KeyCase{"F1", [](ScriptedDevice& s) { s.scan(pc::kScanF1); }, 59},
        KeyCase{"F2", [](ScriptedDevice& s) { s.scan(pc::kScanF2); }, 60},
        KeyCase{"F10", [](ScriptedDevice& s) { s.scan(pc::kScanF10); }, 68},
        KeyCase{"Up", [](ScriptedDevice& s) { s.scan(pc::kScanUp); }, 72},
        KeyCase{"AltF10", [](ScriptedDevice& s) { s.scan(pc::kScanAltF10); }, 113},
        KeyCase{"AltQ", [](ScriptedDevice& s) { s.altKey('q'); }, 16},
        KeyCase{"AltH", [](ScriptedDevice& s) { s.altKey('h'); }, 35},
        KeyCase{"LetterX", [](ScriptedDevice& s) { s.key('x'); }, 0},
        KeyCase{"Digit7", [](ScriptedDevice& s) { s.key('7'); }, 0},
        KeyCase{"Space", [](ScriptedDevice& s) { s.key(' '); }, 0},
        KeyCase{"Tab", [](ScriptedDevice& s) { s.key(9); }, 0},
        KeyCase{"ClickBesideTheButtons", [](ScriptedDevice& s) { s.click(31, 17); }, 0},
        KeyCase{"ClickOnTheDisplay", [](ScriptedDevice& s) { s.click(40, 12); }, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

struct PressCase {
  const char* name;
  std::function<void(ScriptedDevice&)> press;
  bool help;  // true: help; false: the exit question
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class ScanCodesButtons : public ScanCodesTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ScanCodesButtons, OpenHelpOrAskTheQuestion) {
  ArmHelpProbe();
  m.pc.mouse.setVerticalRange(0, 176);  // not the screen's 25 rows
  GetParam().press(script());
  bool asked = false;
  int context = 0;
  std::string shown;
  script().then([&] {
    asked = Asking();
    context = m.ctx.helpContext;
    shown = Shown();
  });
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(HelpWasCalled(), GetParam().help);
  EXPECT_EQ(asked, !GetParam().help) << ScreenDump(m.pc.video);
  EXPECT_EQ(context, 7);
  if (GetParam().help) {
    // Help at this tool's topic, the screen back, the prompt again; the
    // mouse range is left as help left it, not limited to the screen's rows
    // again as after F1.
    EXPECT_EQ(shown, Prompt());
    EXPECT_NE(m.pc.mouse.maxY(), (25 - 1) * 8);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ScanCodesButtons,
    ::testing::Values(
        PressCase{"Q", [](ScriptedDevice& s) { s.key('Q'); }, false},
        PressCase{"q", [](ScriptedDevice& s) { s.key('q'); }, false},
        PressCase{"H", [](ScriptedDevice& s) { s.key('H'); }, true},
        PressCase{"h", [](ScriptedDevice& s) { s.key('h'); }, true},
        PressCase{"Enter", [](ScriptedDevice& s) { s.key(13); }, false},
        PressCase{"TabEnter", [](ScriptedDevice& s) { s.key(9).key(13); }, true},
        PressCase{"TabTabEnter", [](ScriptedDevice& s) { s.key(9).key(9).key(13); }, false},
        PressCase{"ClickQuitLeftEdge", [](ScriptedDevice& s) { s.click(33, 16); }, false},
        PressCase{"ClickQuitRightEdge", [](ScriptedDevice& s) { s.click(40, 18); }, false},
        PressCase{"ClickHelpLeftEdge", [](ScriptedDevice& s) { s.click(41, 17); }, true},
        PressCase{"ClickHelpRightEdge", [](ScriptedDevice& s) { s.click(48, 18); }, true}),
    [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });

TEST_F(ScanCodesTest, TabMovesTheFocusToHelpAndBack) {
  script().key(9);
  std::string once;
  int helpBracket = 0, quitBracket = 0;
  script().then([&] {
    once = RowText(m.pc.video, 17, 33, 48);
    quitBracket = AttrAt(m.pc.video, 17, 33);
    helpBracket = AttrAt(m.pc.video, 17, 41);
  });
  script().key(9);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(once, "< Quit >< Help >");
  EXPECT_EQ(quitBracket, 0x17);
  EXPECT_EQ(helpBracket, 0x1F);
  EXPECT_EQ(AttrAt(m.pc.video, 17, 33), 0x1F);
  EXPECT_EQ(AttrAt(m.pc.video, 17, 41), 0x17);
}

}  // namespace
}  // namespace quorbit::test
