/*
 * Checks how dialog definitions are read from text, stored in fixed-size button records and drawn
 * as buttons with hot letters. The reading tests place a reader behind a label with restore;
 * ReadDialog then takes the header and the button lines it announces, and leaves the reader just
 * past them. The drawing tests build records from plain values, draw them into window 1 of a
 * simulated screen and compare characters and colours.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/pc_error.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "ui/screen.h"

namespace quorbit::test {
namespace {

// A header line gives title, button count, width and height; a button line gives label, kind,
// state, column, row, width and height. The last line belongs to no button and is there for
// reading on behind the block.
constexpr std::string_view kLines =
    "ScanCodesDialog:\n"
    "\"Scan Codes\",  2, 41, 12\n"
    "\"&Quit\"  , 2, 0, 13, 9, 6, 1\n"
    "\"&Help\"  , 1, 0, 21, 9, 6, 1\n"
    "\n"
    "OptionsDialog:\n"
    "\"Options\", 3, 30, 10\n"
    "\"HE&X    \",   5, 0, 18, 14, 0, 0\n"
    "\"DECI&MAL\",   5, -1, 18, 11, 0, 0\n"
    "\"Plain, with a comma\", 1, 0, 2, 2,\n"
    "  8, 1\n"
    "\"after\", 7\n";

struct DialogRead {
  std::vector<ButtonRecord> buttons;
  std::string title;
  int width = 0, height = 0;
};

DialogRead Read(Machine& m, DefinitionReader& reader) {
  DialogRead d;
  ReadDialog(m.ctx, reader, d.buttons, d.title, d.width, d.height);
  return d;
}

// Copies the whole field by its size, since a conversion from a C string would stop at the NUL and
// hide the padding behind it.
std::string Label(const ButtonRecord& b) { return std::string(b.label, sizeof b.label); }

TEST(ReadDialog, ReadsTheBlockBehindItsLabel) {
  Machine m;
  DefinitionReader reader(kLines);
  ASSERT_TRUE(reader.restore("ScanCodesDialog"));
  DialogRead d = Read(m, reader);
  EXPECT_EQ(d.title, "Scan Codes");
  EXPECT_EQ(d.width, 41);
  EXPECT_EQ(d.height, 12);
  ASSERT_EQ(d.buttons.size(), 3u);  // indexes 1 and 2
  const ButtonRecord& quit = d.buttons[1];
  EXPECT_EQ(TrimField(Label(quit)), "&Quit");
  EXPECT_EQ(quit.kind, 2);
  EXPECT_EQ(quit.state, 0);
  EXPECT_EQ(quit.column, 13);
  EXPECT_EQ(quit.row, 9);
  EXPECT_EQ(quit.width, 6);
  EXPECT_EQ(quit.height, 1);
  EXPECT_EQ(d.buttons[2].kind, 1);
  EXPECT_EQ(d.buttons[2].column, 21);
  // Behind the last button line the next block begins: the reader goes on
  // from there without another Restore.
  DialogRead next = Read(m, reader);
  EXPECT_EQ(next.title, "Options");
}

TEST(ReadDialog, KeepsSpacesInsideQuotesAndItemsAcrossLines) {
  Machine m;
  DefinitionReader reader(kLines);
  ASSERT_TRUE(reader.restore("OptionsDialog"));
  DialogRead d = Read(m, reader);
  ASSERT_EQ(d.buttons.size(), 4u);
  EXPECT_EQ(TrimField(Label(d.buttons[1])), "HE&X    ");
  EXPECT_EQ(d.buttons[2].state, -1);
  EXPECT_EQ(TrimField(Label(d.buttons[3])), "Plain, with a comma");
  EXPECT_EQ(d.buttons[3].width, 8);
  EXPECT_EQ(d.buttons[3].height, 1);
  std::string text;
  int value = 0;
  ASSERT_TRUE(reader.readText(text));
  EXPECT_EQ(text, "after");
  ASSERT_TRUE(reader.readInteger(value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(reader.atEnd());
}

TEST(ButtonRecord, LabelIsFollowedByNulThenSpaces) {
  ButtonRecord b{};
  SetButtonLabel(b, "HE&X    ");
  const std::string raw = Label(b);
  // The 8 characters, one NUL and 39 spaces make up the 48 of the field. The explicit 9 is needed
  // because a plain literal would end at the NUL.
  EXPECT_EQ(raw.substr(0, 9), std::string("HE&X    \0", 9));
  EXPECT_EQ(raw.substr(9), std::string(39, ' '));

  // 47 characters still get their NUL; 48 and more lose it and come back
  // right-trimmed.
  SetButtonLabel(b, std::string(46, 'a') + " ");
  EXPECT_EQ(TrimField(Label(b)), std::string(46, 'a') + " ");
  // 40 + 7 + 1 characters fill all 48, so no room is left for the NUL.
  SetButtonLabel(b, std::string(40, 'b') + "       c");
  EXPECT_EQ(TrimField(Label(b)), std::string(40, 'b') + "       c");
  // Cut at 48, this leaves three spaces behind the 45 letters; without a NUL to mark the end they
  // are trimmed away.
  SetButtonLabel(b, std::string(45, 'd') + "          ");
  EXPECT_EQ(TrimField(Label(b)), std::string(45, 'd'));
}

// Gives the number of the error raised while reading block D, or 0 if there was none. The result
// of restore is ignored, so a missing label surfaces in the read that follows.
int ErrorOf(Machine& m, std::string_view lines) {
  DefinitionReader reader(lines);
  reader.restore("D");
  try {
    Read(m, reader);
  } catch (const pc::PcError& e) {
    return e.number;
  }
  return 0;
}

TEST(ReadDialog, BrokenDefinitionsAreReportedAsReadErrors) {
  Machine m;
  EXPECT_EQ(ErrorOf(m, "D:\n\"T\", 1, 10, 5\n\"&A\", 8, 0, 2, 2, 1, 1\n"), 0);
  // Out of items: 4.
  EXPECT_EQ(ErrorOf(m, "D:\n\"T\", 2, 10, 5\n\"&A\", 8, 0, 2, 2, 1, 1\n"), 4);
  EXPECT_EQ(ErrorOf(m, "E:\n\"T\", 0, 10, 5\n"), 4);  // no such label
  // An item of the wrong form: 2.
  EXPECT_EQ(ErrorOf(m, "D:\n\"T\", 1, 10, 5\n\"&A\", 8, x, 2, 2, 1, 1\n"), 2);
  EXPECT_EQ(ErrorOf(m, "D:\n\"T\", 1, 10, 5\n&A, 8, 0, 2, 2, 1, 1\n"), 2);
  EXPECT_EQ(ErrorOf(m, "D:\n\"T\" 1, 10, 5\n"), 2);
}

// Button positions are relative to window 1: column 2, row 3 land on screen column 23, row 9. The
// dots have colour 0x07, unlike both button colours, so a cell that was only recoloured shows as
// well.
class DrawButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.useDefaults();
    // A window at column 21, row 6; the screen is filled with dots so that
    // untouched cells show.
    m.ctx.windows.windows[1].column = 21;
    m.ctx.windows.windows[1].row = 6;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) m.pc.video.setCell(0, c, r, pc::MakeCell('.', 0x07));
  }
  void Draw(std::string_view label, int kind, int state, int column, int row, int width = 0,
            int height = 0) {
    ButtonDef def{std::string(label), kind, state, column, row, width, height};
    DrawButton(m.ctx, 1, MakeButtonRecord(def));
  }
  int Attr(int row, int column) { return AttrAt(m.pc.video, row, column); }
  Machine m;
  static constexpr int kText = 0x17;  // text colour on the window colour
  static constexpr int kHot = 0x1F;   // bright text colour on the window colour
};

TEST_F(DrawButtonTest, PushButtonAndFocusedPushButton) {
  Draw("&Ok", kPushButton, 0, 2, 3);  // at column 23, row 9
  EXPECT_EQ(RowText(m.pc.video, 9, 22, 29), ".< Ok >.");
  const std::vector<int> plainHot{kText, kText, kHot, kText, kText, kText};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Attr(9, 23 + i), plainHot[i]) << i;

  Draw("&Ok", kFocusedButton, 0, 2, 5);
  EXPECT_EQ(RowText(m.pc.video, 11, 22, 29), ".< Ok >.");
  // The focus shows in colour alone: the text is the same, but the brackets at indexes 0 and 5 are
  // bright too.
  const std::vector<int> focusedHot{kHot, kText, kHot, kText, kText, kHot};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Attr(11, 23 + i), focusedHot[i]) << i;
}

TEST_F(DrawButtonTest, OptionButtonKeepsTheLabelsTrailingSpaces) {
  Draw("HE&X    ", kOptionButton, 0, 2, 3);
  EXPECT_EQ(RowText(m.pc.video, 9, 22, 34), ".HEX     ( ).");
  EXPECT_EQ(Attr(9, 25), kHot);
  EXPECT_EQ(Attr(9, 24), kText);
  EXPECT_EQ(Attr(9, 33), kText);

  Draw("DECI&MAL", kOptionButton, -1, 2, 4);
  EXPECT_EQ(RowText(m.pc.video, 10, 22, 33), ".DECIMAL (X)");
  EXPECT_EQ(Attr(10, 27), kHot);
  // Window column 21, button column 2, the 8 label characters counting the &, and 1 to step past
  // the bracket give 32. Labels padded to equal length thus have their markers in one column.
  EXPECT_EQ(CharAt(m.pc.video, 10, 21 + 2 + 8 + 1), 'X');  // the marker column
}

TEST_F(DrawButtonTest, KeyButtonIsABoxAroundItsLabel) {
  // Row 3 is the label's row, screen row 9, so the frame begins one row higher, at 8, and ends at
  // 10. Width 1 gives a box of 5 columns, 23 to 27, with the label at 25.
  Draw("&7", kKeyButton, 0, 2, 3, 1, 1);
  EXPECT_EQ(RowText(m.pc.video, 7, 22, 28), ".......");
  EXPECT_EQ(RowText(m.pc.video, 8, 22, 28), ".\xDA\xC4\xC4\xC4\xBF.");
  // The interior is left as it was, apart from the label.
  EXPECT_EQ(RowText(m.pc.video, 9, 22, 28), ".\xB3.7.\xB3.");
  EXPECT_EQ(RowText(m.pc.video, 10, 22, 28), ".\xC0\xC4\xC4\xC4\xD9.");
  EXPECT_EQ(RowText(m.pc.video, 11, 22, 28), ".......");
  EXPECT_EQ(Attr(9, 25), kHot);
  for (int c = 23; c <= 27; ++c) {
    EXPECT_EQ(Attr(8, c), kText) << c;
    EXPECT_EQ(Attr(10, c), kText) << c;
  }
  EXPECT_EQ(Attr(9, 24), 0x07);
}

TEST_F(DrawButtonTest, LabelWithoutHotLetterIsPlainAndGivesNul) {
  std::vector<ButtonRecord> buttons(4);
  buttons[1] = MakeButtonRecord({"&Yes", kPushButton, 0, 2, 2, 7, 1});
  buttons[2] = MakeButtonRecord({"Plain", kPushButton, 0, 2, 3, 9, 1});
  buttons[3] = MakeButtonRecord({"&no", kPushButton, 0, 2, 4, 6, 1});
  const std::string hot = DrawButtons(m.ctx, 1, buttons);
  // Each button keeps its place in the string: the NUL stands for the button without a hot letter,
  // so that N stays third.
  EXPECT_EQ(hot, std::string("Y\0N", 3));
  EXPECT_EQ(RowText(m.pc.video, 9, 23, 31), "< Plain >");
  for (int c = 23; c <= 31; ++c) EXPECT_EQ(Attr(9, c), kText) << c;

  EXPECT_EQ(HotKeyIndex(hot, "y"), 1);
  EXPECT_EQ(HotKeyIndex(hot, "N"), 3);
  EXPECT_EQ(HotKeyIndex(hot, "n"), 3);
  EXPECT_EQ(HotKeyIndex(hot, ""), 0);
  EXPECT_EQ(HotKeyIndex(hot, "P"), 0);
  // A typed NUL must not match that placeholder; GetEvent hands back such a key after F1 in a
  // dialog.
  EXPECT_EQ(HotKeyIndex(hot, std::string(1, '\0')), 0);
}

}  // namespace
}  // namespace quorbit::test
