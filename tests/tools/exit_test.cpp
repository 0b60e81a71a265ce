// How each tool is left, in one table: Esc or the right button leave at
// once; the tool's Quit key or button asks its question, whose Yes leaves
// and whose No or Esc keep the tool open as it was. A tool that leaves puts
// the screen back as it found it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"
#include "tools/ascii_lists.h"
#include "tools/byte_coder.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "tools/color_scheme.h"
#include "tools/scan_codes.h"

namespace quorbit::test {
namespace {

// Columns first..last of a row, trailing spaces removed.
std::string Field(const pc::Video& v, int row, int first, int last) {
  std::string s = RowText(v, row, first, last);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::array<int, 4> Colors(const ColorScheme& c) {
  return {c.textColor, c.backgroundColor, c.windowColor, c.cursorColor};
}

// What a run of a tool leaves to look at.
struct ToolRun {
  const Machine& m;
  int changed;  // the colour scheme's answer whether the colours changed
};

// A tool as its ways out see it.
struct Tool {
  const char* name;
  std::function<void(Context&, int& changed)> open;
  // What is done in the tool before the answer, so that there is something
  // for No to keep.
  std::function<void(ScriptedDevice&)> lead;
  int topic;             // the help context while it is open
  const char* question;  // on row 12 while it asks; nullptr: it asks nothing
  // What it shows when the answer kept it open; what it leaves besides the
  // screen it found.
  std::function<void(const ToolRun&)> expectStillOpen;
  std::function<void(const ToolRun&)> expectLeft;
};

const Tool kByteCoder{
    "ByteCoder",
    [](Context& ctx, int&) { RunByteCoder(ctx); },
    [](ScriptedDevice& s) { s.keys("1"); },
    8,
    "Exit Byte Coder?",
    [](const ToolRun& r) {
      const pc::Video& v = r.m.pc.video;
      EXPECT_EQ(RowText(v, 13, 28, 35), "00000010");  // the bit field
      for (int row : {7, 10, 13}) EXPECT_EQ(Field(v, row, 52, 59), "2") << "value on row " << row;
    },
    nullptr};

const Tool kCalculator{
    "Calculator",
    [](Context& ctx, int&) { RunCalculator(ctx); },
    [](ScriptedDevice& s) { s.keys("12"); },
    5,
    "Exit Calculator ?",
    [](const ToolRun& r) {
      // The number still shown in binary, octal, decimal and hexadecimal.
      const pc::Video& v = r.m.pc.video;
      EXPECT_EQ(Field(v, 8, 34, 53), "1100");
      EXPECT_EQ(Field(v, 11, 34, 53), "14");
      EXPECT_EQ(Field(v, 14, 34, 53), "12");
      EXPECT_EQ(Field(v, 17, 34, 53), "C") << ScreenDump(v);
    },
    nullptr};

const Tool kCalendar{
    "Calendar",
    [](Context& ctx, int&) { ShowCalendar(ctx); },
    [](ScriptedDevice&) {},
    1,
    nullptr,
    [](const ToolRun& r) { EXPECT_EQ(RowText(r.m.pc.video, 2, 34, 48), "December   2026"); },
    // The key that closed it is gone with it.
    [](const ToolRun& r) { EXPECT_EQ(r.m.ctx.lastKey, ""); }};

const Tool kScanCodes{
    "ScanCodes",
    [](Context& ctx, int&) { RunScanCodes(ctx); },
    [](ScriptedDevice& s) { s.scan(pc::kScanF5); },
    7,
    "Exit Scan Codes?",
    // Back in the dialog with the prompt.
    [](const ToolRun& r) {
      EXPECT_EQ(RowText(r.m.pc.video, 12, 29, 53), "  Enter a function key   ");
    },
    nullptr};

const Tool kColorScheme{
    "ColorScheme",
    [](Context& ctx, int& changed) { RunColorScheme(ctx, changed); },
    // Up, and Right Down: text 6, background 2.
    [](ScriptedDevice& s) { s.scan(pc::kScanUp).scan(pc::kScanRight).scan(pc::kScanDown); },
    9,
    "Exit and Do Not Save?",
    // The colours as they were edited.
    [](const ToolRun& r) { EXPECT_EQ(Colors(r.m.ctx.colors), (std::array{6, 2, 1, 4})); },
    // The starting colours back, and no change to save.
    [](const ToolRun& r) {
      EXPECT_EQ(r.changed, 0);
      EXPECT_EQ(Colors(r.m.ctx.colors), (std::array{7, 1, 1, 4}));
    }};

const Tool kAsciiLists{
    "AsciiLists",
    [](Context& ctx, int&) { ShowAsciiLists(ctx); },
    [](ScriptedDevice&) {},
    6,
    nullptr,
    nullptr,
    nullptr};

// One way of answering a tool after its lead, and whether the tool then
// returns or is still open waiting.
struct ExitCase {
  const Tool* tool;
  const char* name;
  std::function<void(ScriptedDevice&)> answer;
  Outcome outcome;
  int lines = 25;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.tool->name << " " << c.name; }

class ToolExit : public ToolScenario, public ::testing::WithParamInterface<ExitCase> {
 protected:
  ToolExit() : ToolScenario([this](Context& ctx) { GetParam().tool->open(ctx, changed); }) {}
  int changed = -1;
};

TEST_P(ToolExit, LeavesOrStaysAndPutsTheScreenBack) {
  const ExitCase& c = GetParam();
  UseLines(c.lines);
  c.tool->lead(script());
  c.answer(script());
  EXPECT_EQ(Run(), c.outcome);
  const ToolRun run{m, changed};
  if (c.outcome == Outcome::Returned) {
    EXPECT_EQ(FirstDifference(before, Cells(m)), "") << ScreenDump(m.pc.video);
    EXPECT_EQ(m.ctx.helpContext, 11);
    EXPECT_EQ(m.ctx.windows.windows[1].state, 0);
    EXPECT_TRUE(m.pc.mouse.cursorShown());
    if (c.tool->expectLeft) c.tool->expectLeft(run);
  } else {
    EXPECT_EQ(m.ctx.helpContext, c.tool->topic);
    if (c.tool->question) {
      EXPECT_EQ(RowText(m.pc.video, 12).find(c.tool->question), std::string::npos)
          << ScreenDump(m.pc.video);
    }
    if (c.tool->expectStillOpen) c.tool->expectStillOpen(run);
  }
}

using S = ScriptedDevice;
constexpr Outcome kLeaves = Outcome::Returned, kStays = Outcome::OutOfScript;

INSTANTIATE_TEST_SUITE_P(
    Answers, ToolExit,
    ::testing::Values(
        ExitCase{&kByteCoder, "Escape", [](S& s) { s.key(27); }, kLeaves},
        ExitCase{&kByteCoder, "RightClick", [](S& s) { s.click(30, 13, kRightButton); }, kLeaves},
        ExitCase{&kByteCoder, "QYes", [](S& s) { s.keys("QY"); }, kLeaves},
        ExitCase{&kByteCoder, "qEnter", [](S& s) { s.keys("q").key(13); }, kLeaves},
        ExitCase{&kByteCoder, "ClickQThenYes", [](S& s) { s.click(39, 13).keys("y"); }, kLeaves},
        ExitCase{&kByteCoder, "QRightClick",
                 [](S& s) { s.keys("Q").mouseMove(40, 20).press(kRightButton); }, kLeaves},
        ExitCase{&kByteCoder, "QNo", [](S& s) { s.keys("Qn"); }, kStays},
        ExitCase{&kByteCoder, "QEscape", [](S& s) { s.keys("Q").key(27); }, kStays},
        ExitCase{&kByteCoder, "QTabEnter", [](S& s) { s.keys("Q").key(9).key(13); }, kStays},

        ExitCase{&kCalculator, "Escape", [](S& s) { s.key(27); }, kLeaves},
        ExitCase{&kCalculator, "RightClick", [](S& s) { s.click(40, 12, kRightButton); }, kLeaves},
        ExitCase{&kCalculator, "QYes", [](S& s) { s.keys("Qy"); }, kLeaves},
        ExitCase{&kCalculator, "QEnter", [](S& s) { s.keys("q").key(13); }, kLeaves},
        ExitCase{&kCalculator, "QRightClick",
                 [](S& s) { s.keys("q").mouseMove(40, 20).press(kRightButton); }, kLeaves},
        ExitCase{&kCalculator, "QNo", [](S& s) { s.keys("QN"); }, kStays},
        ExitCase{&kCalculator, "QEscape", [](S& s) { s.keys("Q").key(27); }, kStays},
        ExitCase{&kCalculator, "QTabEnter", [](S& s) { s.keys("Q").key(9).key(13); }, kStays},

        // The calendar asks nothing: only Esc and the right button leave.
        ExitCase{&kCalendar, "Escape", [](S& s) { s.key(27); }, kLeaves},
        ExitCase{&kCalendar, "RightClick", [](S& s) { s.click(40, 10, kRightButton); }, kLeaves},
        ExitCase{&kCalendar, "KeysThenEscape",
                 [](S& s) { s.keys("q \r").scan(pc::kScanPageDown).key(27); }, kLeaves},
        ExitCase{&kCalendar, "OtherKeysStay",
                 [](S& s) { s.keys("qx\r\t").scan(pc::kScanUp).scan(pc::kScanF2); }, kStays},
        ExitCase{&kCalendar, "LeftClickStays", [](S& s) { s.click(40, 10).click(1, 1); }, kStays},
        ExitCase{&kCalendar, "F1Stays", [](S& s) { s.scan(pc::kScanF1); }, kStays},

        ExitCase{&kScanCodes, "Escape", [](S& s) { s.key(27); }, kLeaves},
        ExitCase{&kScanCodes, "RightClick", [](S& s) { s.click(40, 12, kRightButton); }, kLeaves},
        ExitCase{&kScanCodes, "RightClickOutside", [](S& s) { s.click(5, 3, kRightButton); }, kLeaves},
        ExitCase{&kScanCodes, "QYes", [](S& s) { s.keys("Qy"); }, kLeaves},
        ExitCase{&kScanCodes, "EnterEnter", [](S& s) { s.key(13).key(13); }, kLeaves},
        ExitCase{&kScanCodes, "ClickQuitThenYes", [](S& s) { s.click(36, 17).keys("Y"); }, kLeaves},
        ExitCase{&kScanCodes, "QRightClick",
                 [](S& s) { s.keys("Q").mouseMove(40, 20).press(kRightButton); }, kLeaves},
        ExitCase{&kScanCodes, "QNo", [](S& s) { s.keys("Qn"); }, kStays},
        ExitCase{&kScanCodes, "QEscape", [](S& s) { s.keys("Q").key(27); }, kStays},

        // The colour scheme's question is its Cancel button's.
        ExitCase{&kColorScheme, "Escape", [](S& s) { s.key(27); }, kLeaves},
        ExitCase{&kColorScheme, "RightClick", [](S& s) { s.click(40, 10, kRightButton); }, kLeaves},
        ExitCase{&kColorScheme, "EnterYes", [](S& s) { s.key(13).key('y'); }, kLeaves},
        ExitCase{&kColorScheme, "cEnter", [](S& s) { s.key('c').key(13); }, kLeaves},
        ExitCase{&kColorScheme, "ClickCancelYes", [](S& s) { s.click(45, 20).key('Y'); }, kLeaves},
        ExitCase{&kColorScheme, "CRightClick",
                 [](S& s) { s.key('C').mouseMove(40, 20).press(kRightButton).release(kRightButton); },
                 kLeaves},
        ExitCase{&kColorScheme, "CNo", [](S& s) { s.keys("Cn"); }, kStays},
        ExitCase{&kColorScheme, "CEscape", [](S& s) { s.key('C').key(27); }, kStays},
        ExitCase{&kColorScheme, "TabTabEnterNo", [](S& s) { s.key(9).key(9).key(13).key('n'); }, kStays},

        // The lists ask nothing either, from either page and on every
        // height, their prompt on the last line put back too.
        ExitCase{&kAsciiLists, "EscapeOnPage1", [](S& s) { s.key(27); }, kLeaves},
        ExitCase{&kAsciiLists, "EscapeOnPage2", [](S& s) { s.scan(pc::kScanPageDown).key(27); }, kLeaves},
        ExitCase{&kAsciiLists, "RightClickOnPage1", [](S& s) { s.click(40, 10, kRightButton); }, kLeaves},
        ExitCase{&kAsciiLists, "RightClickOnPage2",
                 [](S& s) { s.click(40, 10).click(3, 3, kRightButton); }, kLeaves},
        ExitCase{&kAsciiLists, "EscapeAfterTurningBack",
                 [](S& s) { s.scan(pc::kScanPageDown).scan(pc::kScanPageUp).key(27); }, kLeaves},
        ExitCase{&kAsciiLists, "EscapeOn50Lines", [](S& s) { s.scan(pc::kScanPageDown).key(27); }, kLeaves,
                 50},
        ExitCase{&kAsciiLists, "RightClickOn43Lines", [](S& s) { s.click(1, 43, kRightButton); }, kLeaves,
                 43}),
    [](const ::testing::TestParamInfo<ExitCase>& i) {
      return std::string(i.param.tool->name) + "_" + i.param.name;
    });

}  // namespace
}  // namespace quorbit::test
