/*
 * Plays scripted keys, scans, clicks and pauses to the message, question, alert, entry field and
 * prompt boxes on a simulated machine, then checks the screen, results and key state they leave.
 * The script is queued on the device first and runs while the box waits inside run; a then() step
 * looks at the screen at its place in the script, with the box still up. Most drawing tests paint
 * a backdrop and copy page 0 beforehand, so they can tell shadow, box and untouched cells apart.
 * Loops over inputs that must not affect each other build a new Machine for each round.
 */
#include "ui/boxes.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace quorbit::test {
namespace {

// Colours 7, 1, 1, 4: boxes are reversed, attribute T x 16 + B; the hot
// colour of their labels is B + 8 on T.
constexpr std::uint8_t kBox = 0x71, kBoxHot = 0x79;
// Script time at the end, so that the box can look at the buttons once more
// after the last input before the script runs out.
constexpr int kSettle = 10000;

// GoogleTest builds a new fixture for each test, so nothing in m carries over from one test to the
// next. Within one test it does: beeps, screen and leftover input add up across the rounds of a
// loop that shares m.
class BoxesTest : public ::testing::Test {
 protected:
  // The expected attributes kBox and kBoxHot rest on the colours set by these defaults, so each
  // Machine built inside a test body needs the same call.
  BoxesTest() {
    m.useDefaults();
  }
  // Returns a copy, not a view, so a page taken before the box is drawn can still be compared
  // after it has gone. Cells lie row by row, 80 to a row: row r, column c, both from 1, is at (r -
  // 1) * 80 + (c - 1).
  std::vector<std::uint16_t> Page() const {
    return {m.pc.video.page(0), m.pc.video.page(0) + pc::kPageCells};
  }
  const pc::Video& video() const { return m.pc.video; }
  Machine m;
};

// The text has 16 characters and the box is four columns wider, 20 in all. With column and row 0
// the box is centred: its left column is 39 - 16 / 2 = 31, which makes 50 the right one.
TEST_F(BoxesTest, ShowMessageCentredWaitsAndRestores) {
  PaintBackdrop(m);
  const auto before = Page();
  std::vector<std::uint16_t> shown;
  // The copy is taken before 'q' is delivered, while the box is still waiting. The key then ends
  // the wait, and the page must be back as it was.
  m.device.then([&] { shown = Page(); }).key('q').elapse(kSettle);
  ASSERT_EQ(m.run([&] { ShowMessage(m.ctx, "Number too large", 2, 0, 0); }), Outcome::Returned);
  EXPECT_EQ(Page(), before);
  EXPECT_TRUE(m.ctx.lastKey.empty());

  // The box as it stood while waiting: columns 31 to 50, rows 10 to 14.
  auto at = [&](int r, int c) { return shown[(r - 1) * 80 + (c - 1)]; };
  // Collects the raw character bytes, so that frame characters compare equal to the \x escapes in
  // the expected strings.
  auto text = [&](int r, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(pc::CellChar(at(r, c)));
    return s;
  };
  EXPECT_EQ(text(10, 31, 50), "\xDA" + std::string(18, '\xC4') + "\xBF");
  EXPECT_EQ(text(11, 31, 50), "\xB3" + std::string(18, ' ') + "\xB3");
  EXPECT_EQ(text(12, 31, 50), "\xB3 Number too large \xB3");
  EXPECT_EQ(text(14, 31, 50), "\xC0" + std::string(18, '\xC4') + "\xD9");
  for (int r = 10; r <= 14; ++r)
    for (int c = 31; c <= 50; ++c) EXPECT_EQ(pc::CellAttr(at(r, c)), kBox) << r << "," << c;
  // The shadow: column 51 from row 11 to 15, row 15 from column 32.
  for (int r = 11; r <= 15; ++r) {
    // A shadow keeps the character under it and its foreground colour; masking with 15 drops the
    // background to black. Index 50 within a row is column 51.
    EXPECT_EQ(pc::CellChar(at(r, 51)), pc::CellChar(before[(r - 1) * 80 + 50]));
    EXPECT_EQ(pc::CellAttr(at(r, 51)), pc::CellAttr(before[(r - 1) * 80 + 50]) & 15);
  }
  EXPECT_EQ(pc::CellAttr(at(15, 32)), pc::CellAttr(before[14 * 80 + 31]) & 15);
  // These two cells touch the shadow's ends without belonging to it: below the box's first column,
  // and one row below the shadow's corner. They catch a shadow drawn one cell too far.
  EXPECT_EQ(at(15, 31), before[14 * 80 + 30]);
  EXPECT_EQ(at(16, 51), before[15 * 80 + 50]);
}

// Each kind of input alone has to end the wait, also a click far from the box and with the other
// button. None of them may stay behind in lastKey, where the caller would take it for a new key.
TEST_F(BoxesTest, ShowMessageEndsOnAKeyAScanOrAButton) {
  const std::function<void(ScriptedDevice&)> inputs[] = {
      [](ScriptedDevice& d) { d.key('\r'); },
      [](ScriptedDevice& d) { d.scan(pc::kScanF1); },
      [](ScriptedDevice& d) { d.click(5, 5, 1); },
      [](ScriptedDevice& d) { d.press(0).elapse(500).release(0); },
  };
  // A new machine for each input keeps a key or button of one round from ending the box of the
  // next.
  for (const auto& input : inputs) {
    Machine mm;
    mm.useDefaults();
    input(mm.device);
    mm.device.elapse(kSettle);
    EXPECT_EQ(mm.run([&] { ShowMessage(mm.ctx, "Hit any key", 2, 0, 0); }), Outcome::Returned);
    EXPECT_TRUE(mm.ctx.lastKey.empty());
    // The button was waited for: it is up when the box is gone.
    EXPECT_EQ(mm.pc.mouse.buttons(), 0);
  }
}

TEST_F(BoxesTest, ShowMessageTwoLinesAndPlacement) {
  struct Case {
    const char* text;
    int column, row;
    // For two lines w is the position of "|" if that is at least half the length, otherwise the
    // length less that position. In the first case w is therefore 9 although "Line one" has 8
    // characters, and the box runs from column 34 to 46.
    int width;  // text width w: the box covers column .. column + w + 3
    int wantColumn, wantRow;
  };
  const Case cases[] = {
      // "|" at position 9 of 15: at least half, w = 9.
      {"Line one|second", 0, 0, 9, 34, 10},  // 39 - 4.5 = 34.5 -> 34
      // "|" at position 3 of 14: w = 14 - 3.
      {"ab|longer part", 0, 0, 11, 34, 10},  // 39 - 5.5 = 33.5 -> 34
      {"Hit any key or mouse button to Continue", 20, 5, 39, 20, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    PaintBackdrop(m);
    const auto before = Page();
    m.device.elapse(kSettle);  // the box still looks at the mouse buttons
    ASSERT_EQ(m.run([&] { ShowMessage(m.ctx, k.text, 0, k.column, k.row); }), Outcome::Returned);
    const std::string t = k.text;
    const auto bar = t.find('|');
    // A second line of text adds one row: from row 10 the box ends at row 14 with one line and at
    // row 15 with two.
    const int height = bar == std::string::npos ? 5 : 6;
    const int right = k.wantColumn + k.width + 3;
    const int bottom = k.wantRow + height - 1;
    EXPECT_EQ(CharAt(video(), k.wantRow, k.wantColumn), 0xDA) << ScreenDump(video());
    EXPECT_EQ(CharAt(video(), k.wantRow, right), 0xBF);
    EXPECT_EQ(CharAt(video(), bottom, right), 0xD9);
    // Shadow under the box from its second column, right of it from its second row.
    EXPECT_EQ(AttrAt(video(), bottom + 1, k.wantColumn + 1),
              pc::CellAttr(before[bottom * 80 + k.wantColumn]) & 15);
    // The cell below the box's first column gets no shadow. cell() takes column and row counted
    // from 0, unlike CharAt and AttrAt, so bottom here already means the row below the box.
    EXPECT_EQ(video().cell(0, k.wantColumn - 1, bottom), before[bottom * 80 + k.wantColumn - 1]);
    EXPECT_EQ(AttrAt(video(), k.wantRow + 1, right + 1),
              pc::CellAttr(before[k.wantRow * 80 + right]) & 15);
    EXPECT_EQ(AttrAt(video(), bottom, right), kBox);
    // Without a "|" bar is npos, and substr then gives the whole text.
    const std::string first = t.substr(0, bar);
    EXPECT_EQ(RowText(video(), k.wantRow + 2, k.wantColumn + 2,
                      k.wantColumn + 1 + static_cast<int>(first.size())),
              first);
    if (bar != std::string::npos) {
      const std::string second = t.substr(bar + 1);
      EXPECT_EQ(RowText(video(), k.wantRow + 3, k.wantColumn + 2,
                        k.wantColumn + 1 + static_cast<int>(second.size())),
                second);
    }
    // Wait 0 leaves the box up; the screen under it is in the spare page.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), video().page(1)));
    m.pc.video.copyPage(1, 0);
  }
}

// The quit question on 25 lines.
class QuitQuestionTest : public BoxesTest {
 protected:
  // The result starts at -1, which is none of the answers 0, 1 and 2, so a run that ends before
  // AskYesNo returns can't pass for an answer. focus goes in as the button to start on and comes
  // back as the one focused last.
  int Ask(int& focus) {
    int result = -1;
    outcome = m.run([&] { result = AskYesNo(m.ctx, "Would you like to Quit ?", focus); });
    return result;
  }
  Outcome outcome = Outcome::Returned;
};

// The question has 24 characters, so the left edge is 39 - 12 = 27 and the right one 27 + 24 + 3 =
// 54. Enter returns the number of the focused button, here 1 for Yes.
TEST_F(QuitQuestionTest, BoxGeometry) {
  PaintBackdrop(m);
  const auto before = Page();
  std::vector<std::uint16_t> shown;
  m.device.then([&] { shown = Page(); }).key('\r').elapse(kSettle);
  int focus = 1;
  EXPECT_EQ(Ask(focus), 1);
  EXPECT_EQ(outcome, Outcome::Returned);
  EXPECT_EQ(Page(), before);
  ASSERT_FALSE(shown.empty());
  auto ch = [&](int r, int c) { return pc::CellChar(shown[(r - 1) * 80 + (c - 1)]); };
  auto attr = [&](int r, int c) { return pc::CellAttr(shown[(r - 1) * 80 + (c - 1)]); };
  auto text = [&](int r, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(ch(r, c));
    return s;
  };
  // The frame over columns 27 to 54, rows 10 to 16.
  EXPECT_EQ(text(10, 27, 54), "\xDA" + std::string(26, '\xC4') + "\xBF");
  EXPECT_EQ(text(16, 27, 54), "\xC0" + std::string(26, '\xC4') + "\xD9");
  // The sides are plain bars except on the separator's row, where they are tees; row 14 is checked
  // exactly below.
  for (int r = 11; r <= 15; ++r) {
    EXPECT_TRUE(ch(r, 27) == 0xB3 || ch(r, 27) == 0xC3) << r;
    EXPECT_TRUE(ch(r, 54) == 0xB3 || ch(r, 54) == 0xB4) << r;
  }
  // Just the background is compared, because the hot characters of the buttons have another
  // foreground than the rest of the box.
  for (int r = 10; r <= 16; ++r)
    for (int c = 27; c <= 54; ++c)
      EXPECT_EQ(attr(r, c) & 0xF0, 0x70) << r << "," << c;
  // The question at column 29 of row 12, the separator on row 14.
  EXPECT_EQ(text(12, 28, 53), " Would you like to Quit ? ");
  EXPECT_EQ(text(14, 27, 54), "\xC3" + std::string(26, '\xC4') + "\xB4");
  // < Yes > from column 32, < No > from column 44, Yes focused.
  EXPECT_EQ(text(15, 28, 53), "    < Yes >     < No >    ");
  const std::string yesHot = "h.h...h";  // brackets and the Y
  for (int i = 0; i < 7; ++i) EXPECT_EQ(attr(15, 32 + i), yesHot[i] == 'h' ? kBoxHot : kBox) << i;
  // The letter N is hot whether or not its button has the focus; the brackets are hot on the
  // focused button alone.
  const std::string noHot = "..h...";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(attr(15, 44 + i), noHot[i] == 'h' ? kBoxHot : kBox) << i;
  EXPECT_EQ(attr(12, 29), kBox);
  // The shadow: column 55 from row 11 to 17, row 17 from column 29 to 54.
  for (int r = 11; r <= 17; ++r) EXPECT_EQ(attr(r, 55), pc::CellAttr(before[(r - 1) * 80 + 54]) & 15) << r;
  for (int c = 29; c <= 54; ++c) EXPECT_EQ(attr(17, c), pc::CellAttr(before[16 * 80 + c - 1]) & 15) << c;
  // The shadow's row starts at column 29 here, so column 28 of row 17 must be untouched, and so
  // must the cell below the shadow's corner.
  EXPECT_EQ(shown[16 * 80 + 27], before[16 * 80 + 27]);
  EXPECT_EQ(shown[17 * 80 + 54], before[17 * 80 + 54]);
}

// The result is 1 for Yes, 2 for No and 0 for Esc. Enter takes the focused button, while a letter
// or a click answers at once and leaves focus where it was: 'N' with Yes focused gives result 2
// and focus 1. Tab moves the focus and wraps from No to Yes. A focus of 0 on entry counts as 1.
TEST_F(QuitQuestionTest, Keys) {
  struct Case {
    const char* name;
    std::function<void(ScriptedDevice&)> input;
    int focus;
    int result, focusAfter, beeps;
  };
  // Keys without a meaning beep and the box goes on waiting, so those cases need a further key to
  // end it. Clicks differ by place: the outer brackets at columns 32 and 49 beep, as does a click
  // outside the box, but the blanks at columns 41 and 30 are ignored silently.
  const Case cases[] = {
      {"Enter", [](auto& d) { d.key('\r'); }, 1, 1, 1, 0},
      {"Enter on No", [](auto& d) { d.key('\r'); }, 2, 2, 2, 0},
      {"N", [](auto& d) { d.key('N'); }, 1, 2, 1, 0},
      {"n", [](auto& d) { d.key('n'); }, 1, 2, 1, 0},
      {"y", [](auto& d) { d.key('y'); }, 2, 1, 2, 0},
      {"Esc", [](auto& d) { d.key('\x1b'); }, 1, 0, 1, 0},
      {"Tab Enter", [](auto& d) { d.key('\t').key('\r'); }, 1, 2, 2, 0},
      {"Tab Tab Enter", [](auto& d) { d.key('\t').key('\t').key('\r'); }, 1, 1, 1, 0},
      {"arrow beeps", [](auto& d) { d.scan(pc::kScanRight).key('x').key('\r'); }, 1, 1, 1, 2},
      {"click Yes", [](auto& d) { d.click(34, 15); }, 2, 1, 2, 0},
      {"click No", [](auto& d) { d.click(47, 15); }, 1, 2, 1, 0},
      {"click bracket beeps", [](auto& d) { d.click(32, 15).click(49, 15).key('\x1b'); }, 1, 0, 1, 2},
      {"click between", [](auto& d) { d.click(41, 15).click(30, 15).key('\r'); }, 1, 1, 1, 0},
      {"click elsewhere", [](auto& d) { d.click(5, 5).key('\r'); }, 1, 1, 1, 1},
      {"focus out of range", [](auto& d) { d.key('\r'); }, 0, 1, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Machine mm;
    mm.useDefaults();
    k.input(mm.device);
    mm.device.elapse(kSettle);
    int focus = k.focus;
    int result = -1;
    EXPECT_EQ(mm.run([&] { result = AskYesNo(mm.ctx, "Would you like to Quit ?", focus); }),
              Outcome::Returned);
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(focus, k.focusAfter);
    EXPECT_EQ(mm.device.beeps(), k.beeps);
    EXPECT_TRUE(mm.ctx.lastKey.empty());
  }
}

// The attributes are read between Tab and Esc, when the No button must have taken over the hot
// brackets. Esc cancels with 0 but doesn't undo the move, so focus comes back as 2.
TEST_F(QuitQuestionTest, TabRedrawsTheFocus) {
  std::string noAttrs;
  m.device.key('\t').then([&] {
    for (int c = 44; c <= 49; ++c) noAttrs += AttrAt(video(), 15, c) == kBoxHot ? 'h' : '.';
  });
  m.device.key('\x1b').elapse(kSettle);
  int focus = 1;
  EXPECT_EQ(Ask(focus), 0);
  EXPECT_EQ(noAttrs, "h.h..h");
  EXPECT_EQ(focus, 2);
}

// The button is pressed and not released in the script. Unlike ShowMessage, the question returns
// without waiting for the release, and mouseButtons still holds 2, the bit of button 1.
TEST_F(QuitQuestionTest, RightClickCancelsWithTheButtonStillDown) {
  PaintBackdrop(m);
  const auto before = Page();
  m.device.mouseMove(40, 12).press(1).elapse(kSettle);
  int focus = 1;
  EXPECT_EQ(Ask(focus), 0);
  EXPECT_EQ(outcome, Outcome::Returned);
  EXPECT_EQ(m.ctx.mouseButtons, 2);
  EXPECT_EQ(Page(), before);
}

// The same formula gives the 25-line box its row 10: 12.5 - 3 = 9.5, rounded to the even 10. The
// context's line count and the video's have to be set together.
TEST_F(QuitQuestionTest, PlacementFollowsTheLineCount) {
  struct Case {
    int lines, top;
  };
  // screenLines / 2 - 3, halves to even: 18.5 -> 18, 22.
  for (const Case& k : {Case{43, 18}, Case{50, 22}}) {
    SCOPED_TRACE(k.lines);
    Machine mm;
    mm.useDefaults();
    mm.ctx.screenLines = k.lines;
    mm.pc.video.setLines(k.lines);
    int top = 0;
    mm.device.then([&] {
      // The frame's left column stays 27 whatever the line count, so the first corner found going
      // down that column gives the box's top row.
      for (int r = 1; r <= k.lines && top == 0; ++r)
        if (CharAt(mm.pc.video, r, 27) == 0xDA) top = r;
    });
    mm.device.key('\r').elapse(kSettle);
    int focus = 1;
    int result = -1;
    EXPECT_EQ(mm.run([&] { result = AskYesNo(mm.ctx, "Would you like to Quit ?", focus); }),
              Outcome::Returned);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(top, k.top);
  }
}

// The "&" marks the hot letter and isn't drawn: " &Cancel " shows as "< Cancel >". Here 'c'
// chooses the second button while focus stays on the third. rows counts from 0, so rows[7] is
// screen row 8, and substr(22, 36) covers columns 23 to 58.
TEST_F(BoxesTest, AlertBoxWithSeveralLinesAndButtons) {
  PaintBackdrop(m);
  const auto before = Page();
  std::vector<std::string> rows;
  m.device.then([&] {
    for (int r = 1; r <= 25; ++r) rows.push_back(RowText(video(), r));
  });
  m.device.key('c').elapse(kSettle);
  int focus = 3;
  int result = -1;
  ASSERT_EQ(m.run([&] {
              AlertBox(m.ctx, "[Disk full|Try again later][ &Ok | &Cancel |Help]", focus, result);
            }),
            Outcome::Returned);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(focus, 3);
  EXPECT_EQ(Page(), before);
  // Buttons 9 + 13 + 9 = 31 >= 15, so s = 32; c = 23; n = 2, r = 8.5 -> 8.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[7].substr(22, 36), "\xDA" + std::string(34, '\xC4') + "\xBF");
  EXPECT_EQ(rows[14].substr(22, 36), "\xC0" + std::string(34, '\xC4') + "\xD9");
  // Lines centred on column 41 - length / 2: 36.5 -> 36 and 33.5 -> 34.
  EXPECT_EQ(rows[9].substr(35, 9), "Disk full");
  EXPECT_EQ(rows[10].substr(33, 15), "Try again later");
  EXPECT_EQ(rows[12].substr(22, 36), "\xC3" + std::string(34, '\xC4') + "\xB4");
  // x = 23 + (32 - 31 - 3) / 2 + 1 = 23: buttons from column 25, 36 and 51.
  EXPECT_EQ(rows[13].substr(22, 36), "\xB3 < Ok >     < Cancel >     <Help> \xB3");
}

// Two Tabs carry the focus from button 1 to button 3, and Enter returns that number. F1 brings no
// beep, unlike the arrow key in the quit question's table.
TEST_F(BoxesTest, AlertBoxButtonWithoutHotLetter) {
  // The third button has no hot letter: only Tab and Enter reach it, and the
  // NUL left by help in lastKey chooses nothing.
  m.device.scan(pc::kScanF1).key('\t').key('\t').key('\r').elapse(kSettle);
  int focus = 1;
  int result = -1;
  ASSERT_EQ(m.run([&] { AlertBox(m.ctx, "[Question][ &Ok | &Cancel |Help]", focus, result); }),
            Outcome::Returned);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(m.device.beeps(), 0);
}

// A layout not of the form "[" text lines "][" buttons "]": a beep, and the
// screen and the result as they were.
TEST_F(BoxesTest, AlertBoxWithAMalformedLayoutOnlyBeeps) {
  // The layouts lack the first bracket, the last bracket or the button part. No input is scripted,
  // so Returned also shows that the box didn't wait for any.
  for (const char* layout : {"Question][ &Yes ]", "[Question][ &Yes ", "[Question only]", ""}) {
    SCOPED_TRACE(layout);
    PaintBackdrop(m);
    const auto before = Page();
    // The machine is shared by all rounds and its beep count keeps growing, so the check is on the
    // increase.
    const int beeps = m.device.beeps();
    int focus = 1;
    int result = 7;
    EXPECT_EQ(m.run([&] { AlertBox(m.ctx, layout, focus, result); }), Outcome::Returned);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(m.device.beeps(), beeps + 1);
    EXPECT_EQ(Page(), before);
  }
}

// The entry field: width 10 at row 3, column 5, text colour on background.
struct EditCase {
  const char* name;
  const char* text;
  // Counted from 0 at the first character. Values beyond the text or below 0 are allowed and are
  // brought into range: 9 on "ab" becomes 2, and -4 becomes 0.
  int cursor;
  std::function<void(ScriptedDevice&)> input;
  const char* want;
  int cursorAfter;
  // A std::string, because F1 leaves a single NUL here, which a C string couldn't tell from an
  // empty one. Empty means that a scan code ended the editing, and endScan holds it.
  std::string endKey;  // lastKey when editing ended
  int endScan;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditFieldTest : public BoxesTest, public ::testing::WithParamInterface<EditCase> {};

// The script is queued before run, and text and cursor are changed in place by EditField. Both are
// checked together with the key that ended it, since the caller decides by lastKey and lastScan
// what to do next.
TEST_P(EditFieldTest, Keys) {
  const EditCase& k = GetParam();
  k.input(m.device);
  m.device.elapse(kSettle);
  std::string text = k.text;
  int cursor = k.cursor;
  ASSERT_EQ(m.run([&] { EditField(m.ctx, text, 10, 5, 3, 0, cursor, 7, 1, 3); }),
            Outcome::Returned);
  EXPECT_EQ(text, k.want);
  EXPECT_EQ(cursor, k.cursorAfter);
  EXPECT_EQ(m.ctx.lastKey, k.endKey);
  EXPECT_EQ(m.ctx.lastScan, k.endScan);
}

const std::string kEnter = "\r";

// Typing overwrites until Ins is pressed. End on a full field stops at offset 9, the last cell, so
// 'X' replaces the '9' and the cursor stays there. Trailing spaces are cut from the text but the
// cursor isn't pulled back: "ab" and two spaces end as "ab" with cursor 4. Ctrl-U brings back the
// text as it was on entry and sets the cursor to 0. A click at column 8 is offset 3, since the
// field starts at column 5.
INSTANTIATE_TEST_SUITE_P(
    Editing, EditFieldTest,
    ::testing::Values(
        EditCase{"OverwriteAtStart", "abc", 0, [](auto& d) { d.key('X').key('\r'); }, "Xbc", 1, kEnter, 0},
        EditCase{"InsertAtStart", "abc", 0,
                 [](auto& d) { d.scan(pc::kScanInsert).key('X').key('\r'); },
                 "Xabc", 1, kEnter, 0},
        EditCase{"InsTogglesBack", "abc", 0,
                 [](auto& d) { d.scan(pc::kScanInsert).scan(pc::kScanInsert).key('X').key('\r'); },
                 "Xbc", 1, kEnter, 0},
        EditCase{"EndAppends", "abc", 0,
                 [](auto& d) { d.scan(pc::kScanEnd).key('d').key('\r'); },
                 "abcd", 4, kEnter, 0},
        EditCase{"CtrlRightAppends", "abc", 0,
                 [](auto& d) { d.scan(pc::kScanCtrlRight).key('d').key('\r'); },
                 "abcd", 4, kEnter, 0},
        EditCase{"HomeAndCtrlLeft", "abc", 3,
                 [](auto& d) {
                   // Home goes to 0 and '1' makes "1bc"; End moves to 3, Ctrl-Left back to 0, and
                   // '2' then replaces the '1', leaving the cursor at 1.
                   d.scan(pc::kScanHome).key('1').scan(pc::kScanEnd).scan(pc::kScanCtrlLeft).key('2').key('\r');
                 },
                 "2bc", 1, kEnter, 0},
        EditCase{"LeftStopsAtZero", "abc", 1,
                 [](auto& d) { d.scan(pc::kScanLeft).scan(pc::kScanLeft).key('Z').key('\r'); },
                 "Zbc", 1, kEnter, 0},
        EditCase{"RightStopsAtEnd", "ab", 1,
                 [](auto& d) {
                   // From offset 1 the first Right reaches 2, the end of "ab", and the other two
                   // do nothing, so 'c' is appended.
                   d.scan(pc::kScanRight).scan(pc::kScanRight).scan(pc::kScanRight).key('c').key('\r');
                 },
                 "abc", 3, kEnter, 0},
        EditCase{"DelAtCursor", "abc", 1,
                 [](auto& d) { d.scan(pc::kScanDelete).key('\r'); },
                 "ac", 1, kEnter, 0},
        EditCase{"DelAtEndNothing", "abc", 3,
                 [](auto& d) { d.scan(pc::kScanDelete).key('\r'); },
                 "abc", 3, kEnter, 0},
        EditCase{"Backspace", "abc", 2, [](auto& d) { d.key('\b').key('\r'); }, "ac", 1, kEnter, 0},
        EditCase{"BackspaceAtZero", "abc", 0, [](auto& d) { d.key('\b').key('\r'); }, "abc", 0, kEnter, 0},
        EditCase{"CtrlYEmpties", "abc", 2, [](auto& d) { d.key(25).key('q').key('\r'); }, "q", 1, kEnter, 0},
        EditCase{"CtrlURestores", "abc", 3, [](auto& d) { d.key(25).keys("xyz").key(21).key('\r'); }, "abc", 0, kEnter, 0},
        EditCase{"CtrlKLIgnored", "abc", 1, [](auto& d) { d.key(11).key(12).key('Q').key('\r'); }, "aQc", 2, kEnter, 0},
        EditCase{"TrailingSpacesGo", "abc   ", 0, [](auto& d) { d.key('\r'); }, "abc", 0, kEnter, 0},
        EditCase{"TypedSpacesGo", "ab", 2, [](auto& d) { d.keys("  ").key('\r'); }, "ab", 4, kEnter, 0},
        EditCase{"CursorClamped", "ab", 9, [](auto& d) { d.key('c').key('\r'); }, "abc", 3, kEnter, 0},
        EditCase{"NegativeCursor", "ab", -4, [](auto& d) { d.key('X').key('\r'); }, "Xb", 1, kEnter, 0},
        EditCase{"CursorKeptBelowWidth", "0123456789", 0,
                 [](auto& d) { d.scan(pc::kScanEnd).key('X').key('\r'); },
                 "012345678X", 9, kEnter, 0},
        EditCase{"Tab", "abc", 0, [](auto& d) { d.key('\t'); }, "abc", 0, "\t", 0},
        EditCase{"Esc", "abc", 0, [](auto& d) { d.key('\x1b'); }, "abc", 0, "\x1b", 0},
        EditCase{"CtrlC", "abc", 0, [](auto& d) { d.key(3); }, "abc", 0, "\x03", 0},
        EditCase{"LineFeed", "abc", 0, [](auto& d) { d.key(10); }, "abc", 0, "\n", 0},
        EditCase{"CtrlP", "abc", 0, [](auto& d) { d.key(16); }, "abc", 0, "\x10", 0},
        EditCase{"ShiftTab", "abc", 1,
                 [](auto& d) { d.scan(pc::kScanShiftTab); },
                 "abc", 1, "", pc::kScanShiftTab},
        EditCase{"UpEnds", "abc", 1, [](auto& d) { d.scan(pc::kScanUp); }, "abc", 1, "", pc::kScanUp},
        EditCase{"F1HelpEnds", "abc", 1,
                 [](auto& d) { d.scan(pc::kScanF1); },
                 "abc", 1, std::string(1, '\0'), 0},
        EditCase{"ClickInsideMovesCursor", "abcdef", 0, [](auto& d) { d.click(8, 3).key('X').key('\r'); }, "abcXef", 4, kEnter, 0},
        EditCase{"ClickBeyondTextStopsAtEnd", "ab", 0, [](auto& d) { d.click(12, 3).key('X').key('\r'); }, "abX", 3, kEnter, 0},
        EditCase{"RightClickIsEsc", "abc", 0, [](auto& d) { d.mouseMove(7, 3).press(1).release(1); }, "abc", 0, "\x1b", 0}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

// The text fills all 40 cells. Overwriting from offset 5 replaces '5' and '6'; in insert mode
// there is no room, so the typed characters are dropped rather than pushing the last ones out.
TEST_F(BoxesTest, FullFieldOverwritesButDoesNotInsert) {
  const std::string full = "0123456789012345678901234567890123456789";
  struct Case {
    bool insert;
    const char* want;
  };
  for (const Case& k : {Case{false, "01234ab789012345678901234567890123456789"},
                        Case{true, "0123456789012345678901234567890123456789"}}) {
    Machine mm;
    mm.useDefaults();
    if (k.insert) mm.device.scan(pc::kScanInsert);
    mm.device.keys("ab").key('\r').elapse(kSettle);
    std::string text = full;
    int cursor = 5;
    ASSERT_EQ(mm.run([&] { EditField(mm.ctx, text, 40, 10, 8, 0, cursor, 7, 1, 3); }),
              Outcome::Returned);
    EXPECT_EQ(text, k.want) << (k.insert ? "insert" : "overwrite");
  }
}

TEST_F(BoxesTest, ClickOutsideTheFieldEndsEditingForTheCaller) {
  // The field covers columns 5 to 14 of row 3. The clicks lie just left of it, just right of it
  // and one row below, so an edge that is off by one shows up.
  for (auto [column, row] : {std::pair{4, 3}, std::pair{15, 3}, std::pair{6, 4}}) {
    Machine mm;
    mm.useDefaults();
    mm.device.mouseMove(column, row).press(0).elapse(kSettle);
    std::string text = "abc";
    int cursor = 1;
    ASSERT_EQ(mm.run([&] { EditField(mm.ctx, text, 10, 5, 3, 0, cursor, 7, 1, 3); }),
              Outcome::Returned);
    // The press is left in mouseButtons and mouseColumn for the caller, who can then act on what
    // was clicked. Text and cursor stay as they were.
    EXPECT_EQ(mm.ctx.mouseButtons, 1) << column << "," << row;
    EXPECT_EQ(mm.ctx.mouseColumn, column);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(cursor, 1);
  }
}

TEST_F(BoxesTest, FieldDisplayCursorShapeAndColumnZero) {
  struct Seen {
    std::string field;
    int cursorColumn = 0;
    bool visible = false;
    int shapeStart = 0;
    std::uint8_t attr = 0;
  };
  std::vector<Seen> seen;
  // Runs three times: before any input, after Ins, and after the typed '!'. It records the live
  // cursor, whose place and shape are gone once editing has ended.
  auto look = [&] {
    seen.push_back({RowText(video(), 7, 21, 30), m.pc.console.column(), video().cursorVisible(),
                    video().cursorStart(), AttrAt(video(), 7, 21)});
  };
  m.device.then(look).scan(pc::kScanInsert).then(look).key('!').then(look).key('\r').elapse(kSettle);
  // Has to come before the run, because column and row 0 make EditField start where the console's
  // cursor stands.
  m.pc.console.locate(7, 21);
  std::string text = "ab";
  int cursor = 1;
  ASSERT_EQ(m.run([&] { EditField(m.ctx, text, 10, 0, 0, 0, cursor, 0, 3, 3); }), Outcome::Returned);
  ASSERT_EQ(seen.size(), 3u);
  // The field starts at the cursor: column 21 of row 7.
  EXPECT_EQ(seen[0].field, "ab________");
  // Column 21 plus the offset 1. After '!' is inserted the offset is 2, hence column 23 further
  // down.
  EXPECT_EQ(seen[0].cursorColumn, 22);
  EXPECT_TRUE(seen[0].visible);
  EXPECT_EQ(seen[0].shapeStart, 5);  // overwrite
  EXPECT_EQ(seen[0].attr, 0x30);
  EXPECT_EQ(seen[1].shapeStart, 1);  // insert
  EXPECT_EQ(seen[2].field, "a!b_______");
  EXPECT_EQ(seen[2].cursorColumn, 23);
  EXPECT_EQ(text, "a!b");
  // Afterwards: the ordinary underline, hidden.
  EXPECT_FALSE(video().cursorVisible());
  EXPECT_EQ(video().cursorStart(), 6);
  EXPECT_EQ(video().cursorEnd(), 7);
}

// The box is sized for 19 characters of prompt, 40 of field and 2 more, 61 in all. Its left edge
// is 39 - 30.5 = 8.5, rounded to 8, and the field starts at 8 + 2 + 19 = 29.
TEST_F(BoxesTest, PromptLineForTheDosCommand) {
  PaintBackdrop(m);
  const auto before = Page();
  std::string box, field;
  m.device.then([&] {
    box = RowText(video(), 12, 8, 72);
    field = RowText(video(), 12, 29, 68);
  });
  m.device.keys("dir").key('\r').elapse(kSettle);
  std::string text;
  std::string result;
  ASSERT_EQ(m.run([&] { result = PromptLine(m.ctx, "Enter DOS-Command: ", 40, 0, text); }),
            Outcome::Returned);
  // The entry comes back twice, as the return value and in text. Enter stays in lastKey, unlike
  // after the message and question boxes, which leave it empty.
  EXPECT_EQ(result, "dir");
  EXPECT_EQ(text, "dir");
  EXPECT_EQ(m.ctx.lastKey, "\r");
  EXPECT_EQ(Page(), before);
  // Box columns 8 to 72 (61 characters of text), the field right behind the prompt.
  EXPECT_EQ(box, "\xB3 Enter DOS-Command: " + std::string(40, '_') + std::string(3, ' ') + "\xB3");
  EXPECT_EQ(field, std::string(40, '_'));
}

TEST_F(BoxesTest, PromptLineStartsFromTheGivenText) {
  // End puts the cursor behind "dir", so the typed characters are appended. The space in front of
  // "/w" survives because it isn't at the end of the text.
  m.device.scan(pc::kScanEnd).keys(" /w").key('\r').elapse(kSettle);
  std::string text = "dir";
  std::string result;
  ASSERT_EQ(m.run([&] { result = PromptLine(m.ctx, "Enter DOS-Command: ", 40, 0, text); }),
            Outcome::Returned);
  EXPECT_EQ(result, "dir /w");
}

}  // namespace
}  // namespace quorbit::test
