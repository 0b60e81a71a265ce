/*
 * Plays scripted keys and clicks into the colour dialog on a simulated machine, then checks the
 * screen cells, the colours in the context and the changed answer. Input is queued through
 * script() before Run() plays it. Outcome::OutOfScript means the dialog was still open when the
 * input ran out, so its screen can be read afterwards; Outcome::Returned means it closed. The
 * parameterised suites share one fixture, whose helpers turn a column number and a colour into
 * screen positions.
 */
#include "tools/color_scheme.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"

namespace quorbit::test {
namespace {

// The sample text between the bytes 0x10 and 0x11, the arrowheads of code page 437. It is six
// characters long, just what Sample() reads.
const std::string kMarked = "\x10Text\x11";

// T, B, W, C.
using Four = std::array<int, 4>;
// The order must match the Four literals and the t, b, w, c binding in the edit test.
Four Colors(const ColorScheme& c) {
  return {c.textColor, c.backgroundColor, c.windowColor, c.cursorColor};
}

// Column of sample k (1 Text ... 4 Cursor); colour i stands on row 6 + i.
int SampleColumn(int k) { return 10 * k + 15; }

class ColorSchemeTest : public ToolScenario {
 protected:
  // The base is built before changed gets its -1, so the lambda may only run later, from Run(). It
  // holds this and passes the member by reference, which lets the tests read the answer
  // afterwards.
  ColorSchemeTest() : ToolScenario([this](Context& ctx) { RunColorScheme(ctx, changed); }) {}
  // Both end columns are included: k = 1 reads columns 25 to 30, k = 4 reads 55 to 60.
  std::string Sample(int k, int i) {
    return RowText(m.pc.video, 6 + i, SampleColumn(k), SampleColumn(k) + 5);
  }
  // The colour whose sample in column k carries the markers.
  int Marked(int k) {
    // Stays -1 when no sample in the column is marked.
    int found = -1;
    for (int i = 0; i < 8; ++i)
      if (Sample(k, i) == kMarked) {
        // The check does not stop the scan, so with two markers the lower one is returned and the
        // test is already failed.
        EXPECT_EQ(found, -1) << "two markers in column " << k;
        found = i;
      }
    return found;
  }
  // Reads the live screen, so it has to be called while the question is up, from a then() step.
  bool Asking() {
    return RowText(m.pc.video, 12).find("Exit and Do Not Save?") != std::string::npos;
  }

  // Neither 0 nor 1, the answers expected of the dialog, so a run that never sets it is noticed.
  int changed = -1;
};

TEST_F(ColorSchemeTest, OpensWithTheDefaultMarkersAndCancelFocused) {
  // Nothing is scripted, so the screen is the opening one, untouched by input.
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  const pc::Video& v = m.pc.video;
  EXPECT_EQ(m.ctx.helpContext, 9);
  // The window over columns 8-73, rows 2-23, and the grey panel inside it.
  EXPECT_EQ(CharAt(v, 2, 8), 0xDA);
  EXPECT_EQ(CharAt(v, 23, 73), 0xD9);
  EXPECT_NE(RowText(v, 2).find("< Select Colors >"), std::string::npos);
  EXPECT_EQ(CharAt(v, 3, 9), 0xDA);
  EXPECT_EQ(CharAt(v, 22, 72), 0xD9);
  EXPECT_EQ(AttrAt(v, 3, 9), 0x07);
  EXPECT_EQ(AttrAt(v, 14, 70), 0x07);
  // Header and selection mark over the Text column.
  EXPECT_EQ(RowText(v, 4, 25, 60), " Text  Background   Window    Cursor");
  // All 40 columns are compared, so the mark must stand over Text and nowhere else.
  EXPECT_EQ(RowText(v, 5, 25, 64), "######" + std::string(34, ' '));
  EXPECT_EQ(RowText(v, 15, 10, 19), "Sample:   ");
  EXPECT_EQ(RowText(v, 6, 10, 24), "Color Num. 0 : ");
  EXPECT_EQ(RowText(v, 13, 10, 24), "Color Num. 7 : ");
  EXPECT_EQ(AttrAt(v, 9, 10), 0x07);
  // The markers of 7, 1, 1, 4.
  EXPECT_EQ(Marked(1), 7);
  EXPECT_EQ(Marked(2), 1);
  EXPECT_EQ(Marked(3), 1);
  EXPECT_EQ(Marked(4), 4);
  EXPECT_EQ(Sample(1, 0), " Text ");
  // The buttons in their double frame, Cancel focused.
  EXPECT_EQ(CharAt(v, 19, 33), 0xC9);
  EXPECT_EQ(CharAt(v, 21, 50), 0xBC);
  EXPECT_EQ(RowText(v, 20, 34, 49), "< Ok >< Cancel >");
  EXPECT_EQ(AttrAt(v, 20, 34), 0x17);
  // The low four bits are the foreground: 0x17 is colour 7 on 1, 0x1F the bright 15 on 1. Columns
  // 40 and 49 are the two ends of the Cancel button.
  EXPECT_EQ(AttrAt(v, 20, 40), 0x1F);
  EXPECT_EQ(AttrAt(v, 20, 49), 0x1F);
}

TEST_F(ColorSchemeTest, SamplesShowTheirCombinations) {
  // With the defaults, background and window are both 1, and a mix-up of the two would not show.
  m.ctx.colors = {6, 1, 3, 4};  // T, B, W and C told apart
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  const pc::Video& v = m.pc.video;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE("colour " + std::to_string(i));
    // An attribute is background * 16 + foreground, so colour 5 on background 1 gives 0x15.
    EXPECT_EQ(AttrAt(v, 6 + i, SampleColumn(1)), 0x10 + i);      // i on B
    EXPECT_EQ(AttrAt(v, 6 + i, SampleColumn(2)), i * 16 + 6);    // T on i
    EXPECT_EQ(AttrAt(v, 6 + i, SampleColumn(3) + 5), i * 16 + 6);
    EXPECT_EQ(AttrAt(v, 6 + i, SampleColumn(4)), i * 16 + 1);    // B on i
  }
  struct Line {
    int row, column;
    std::string text;
    int attribute;
  };
  // The two bright ones add 8 to the foreground: 0x3E is text 6 + 8 on window 3, and 0x69 is
  // background colour 1 + 8 on text colour 6.
  const Line lines[] = {
      {15, 25, " Text normal,   ", 0x16}, {15, 41, " Text Cursor ", 0x41},
      {16, 25, " Window normal, ", 0x36}, {16, 41, " Window Cursor  ", 0x43},
      {17, 25, " Highlight,     ", 0x3E}, {17, 41, " Menu Shortcut  ", 0x69},
  };
  for (const Line& l : lines) {
    EXPECT_EQ(RowText(v, l.row, l.column, l.column + static_cast<int>(l.text.size()) - 1), l.text);
    // Each text starts with a blank, so column + 1 is its first letter.
    EXPECT_EQ(AttrAt(v, l.row, l.column + 1), l.attribute) << l.text;
  }
  EXPECT_EQ(AttrAt(v, 4, 25), 0x36);  // the header in T on W
  EXPECT_EQ(AttrAt(v, 15, 10), 0x36);
}

struct EditCase {
  const char* name;
  std::function<void(ScriptedDevice&)> edit;  // followed by Ok
  Four kept;
};
// Without this, GoogleTest would print a case as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class ColorSchemeEdits : public ColorSchemeTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ColorSchemeEdits, OkKeepsTheColoursAndRepaints) {
  GetParam().edit(script());
  // Tab moves the focus from Cancel to Ok and Enter presses it, so an edit must leave the focus on
  // Cancel.
  script().key(9).key(13);  // Ok
  EXPECT_EQ(Run(), Outcome::Returned);
  // Ok answers 1 even in the case "Nothing", where no colour was touched.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Colors(m.ctx.colors), GetParam().kept);
  EXPECT_EQ(m.ctx.helpContext, 11);
  EXPECT_EQ(m.ctx.windows.windows[1].state, 0);
  // The desktop repainted in them: the menu bar and the frame.
  const auto [t, b, w, c] = GetParam().kept;
  EXPECT_EQ(AttrAt(m.pc.video, 1, 40), b * 16 + t) << ScreenDump(m.pc.video);
  EXPECT_EQ(AttrAt(m.pc.video, 10, 40), w * 16 + t);
  EXPECT_EQ(CharAt(m.pc.video, 10, 40), 0xB0);
  EXPECT_TRUE(m.pc.mouse.cursorShown());
}

// The last argument turns the case names into test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Edits, ColorSchemeEdits,
    ::testing::Values(
        EditCase{"Nothing", [](ScriptedDevice&) {}, {7, 1, 1, 4}},
        EditCase{"UpOnText", [](ScriptedDevice& s) { s.scan(pc::kScanUp); }, {6, 1, 1, 4}},
        EditCase{"DownOnSevenGivesZero", [](ScriptedDevice& s) { s.scan(pc::kScanDown); }, {0, 1, 1, 4}},
        // Background 1, 0, then 7: up from 0 wraps; the text then moves off 7.
        EditCase{"UpOnZeroGivesSeven",
                 [](ScriptedDevice& s) { s.scan(pc::kScanRight).scan(pc::kScanUp).scan(pc::kScanUp); },
                 {0, 7, 1, 4}},
        EditCase{"LeftFromTextSelectsCursor",
                 [](ScriptedDevice& s) { s.scan(pc::kScanLeft).scan(pc::kScanDown); },
                 {7, 1, 1, 5}},
        EditCase{"RightWrapsToText",
                 [](ScriptedDevice& s) {
                   // Four steps pass Background, Window and Cursor and come back to Text; the Up
                   // then shows it by taking 7 to 6.
                   for (int i = 0; i < 4; ++i) s.scan(pc::kScanRight);
                   s.scan(pc::kScanUp);
                 },
                 {6, 1, 1, 4}},
        EditCase{"WindowColumn",
                 [](ScriptedDevice& s) { s.scan(pc::kScanRight).scan(pc::kScanRight).scan(pc::kScanDown); },
                 {7, 1, 2, 4}},
        // T = B = W = 1: the text takes the next colour that is neither.
        EditCase{"TextLikeBackgroundAndWindow",
                 [](ScriptedDevice& s) {
                   // Six steps up from 7 reach 1.
                   for (int i = 0; i < 6; ++i) s.scan(pc::kScanUp);
                 },
                 {2, 1, 1, 4}},
        EditCase{"TextLikeTheWindow",
                 [](ScriptedDevice& s) {
                   // The window goes first, so that text 2 clashes with the window alone while the
                   // background stays 1.
                   s.click(SampleColumn(3), 6 + 2);  // window 2
                   s.click(SampleColumn(1) + 5, 6 + 2);  // text 2
                 },
                 {3, 1, 2, 4}},
        EditCase{"ClicksOnEveryColumn",
                 [](ScriptedDevice& s) {
                   // The row less 6 is the colour: 7, 3, 0 and 6 for the four columns in turn.
                   s.click(25, 13).click(37, 9).click(50, 6).click(55, 12);
                 },
                 {7, 3, 0, 6}},
        // Beside the grid and on its other rows nothing changes.
        EditCase{"ClicksOutsideTheGrid",
                 [](ScriptedDevice& s) {
                   // These columns lie just beside the samples, which cover 25-30, 35-40, 45-50
                   // and 55-60.
                   for (int column : {24, 31, 34, 41, 51, 61}) s.click(column, 9);
                   // Rows 5 and 14 border the grid, whose rows are 6 to 13; the last click is on a
                   // row's label.
                   s.click(25, 5).click(35, 14).click(45, 15).click(55, 17).click(12, 8);
                 },
                 {7, 1, 1, 4}},
        EditCase{"OtherKeysChangeNothing",
                 [](ScriptedDevice& s) { s.keys("x1 ").scan(pc::kScanHome).scan(pc::kScanF2).key(8); },
                 {7, 1, 1, 4}}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

TEST_F(ColorSchemeTest, MarkersAndSelectionFollowTheKeys) {
  script().scan(pc::kScanRight).scan(pc::kScanDown).scan(pc::kScanDown);  // background 3
  std::string mark;
  int marked = -1;
  int textSample = 0;
  script().then([&] {
    mark = RowText(m.pc.video, 5, 25, 64);
    marked = Marked(2);
    textSample = AttrAt(m.pc.video, 6 + 7, SampleColumn(1));
  });
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // Ten blanks from column 25 put the mark at column 35, where the Background samples start.
  EXPECT_EQ(mark, std::string(10, ' ') + "######" + std::string(24, ' '));
  EXPECT_EQ(marked, 3);
  EXPECT_EQ(textSample, 0x37);  // the live colours: text 7 on the new background
  // The edit is in the context while the dialog is still open, before any Ok.
  EXPECT_EQ(m.ctx.colors.backgroundColor, 3);
}

class ColorSchemeOk : public ColorSchemeTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ColorSchemeOk, ConfirmsAtOnce) {
  // Makes a change first, so that the kept text colour 6 differs from the default 7.
  script().scan(pc::kScanUp);
  GetParam().play(script());
  EXPECT_EQ(Run(), Outcome::Returned);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Colors(m.ctx.colors), (Four{6, 1, 1, 4}));
}

// The letters work while Cancel has the focus. The clicks hit the first and last column of "< Ok
// >", 34 and 39.
INSTANTIATE_TEST_SUITE_P(
    Presses, ColorSchemeOk,
    ::testing::Values(ScriptCase{"o", [](ScriptedDevice& s) { s.key('o'); }},
                      ScriptCase{"O", [](ScriptedDevice& s) { s.key('O'); }},
                      ScriptCase{"TabEnter", [](ScriptedDevice& s) { s.key(9).key(13); }},
                      ScriptCase{"ClickOkLeft", [](ScriptedDevice& s) { s.click(34, 20); }},
                      ScriptCase{"ClickOkRight", [](ScriptedDevice& s) { s.click(39, 20); }}),
    CaseName);

TEST_F(ColorSchemeTest, EnterAtTheStartAsksTheCancelQuestion) {
  script().key(13);
  bool asked = false;
  // Looks once Enter has been played, while the question is still open.
  script().then([&] { asked = Asking(); });
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_TRUE(asked) << ScreenDump(m.pc.video);
}

// The right button that closes the dialog is let go before the dialog
// returns, so that it cannot answer what the caller shows next.
TEST_F(ColorSchemeTest, ARightClickIsLetGoBeforeReturning) {
  bool waited = false;
  // The step between press and release runs only if the dialog goes on reading input after the
  // press.
  script().mouseMove(40, 10).press(kRightButton).then([&] { waited = true; }).release(kRightButton);
  EXPECT_EQ(Run(), Outcome::Returned);
  EXPECT_TRUE(waited);
  // The release was taken from the script too, not left for the caller.
  EXPECT_TRUE(m.device.scriptDone());
  EXPECT_EQ(m.ctx.mouseButtons, 0);
}

}  // namespace
}  // namespace quorbit::test
