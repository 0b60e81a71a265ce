/*
 * Drives the calculator with scripted keys and mouse actions and checks its screen: the chosen
 * base, the number in four bases, the error box and the exit question. The fixture reads fields,
 * option labels and frames from fixed screen positions, and ExpectFields compares all four values
 * at once. A test queues its input, adds then() steps where a passing state such as a message must
 * be copied, calls Run, and afterwards compares the copies and the final screen. The parameterised
 * suite uses the same fixture for a table of digit entries, good and bad.
 */
#include "tools/calculator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"

namespace quorbit::test {
namespace {

// Rows of the option buttons and their value fields: binary, octal, decimal,
// hexadecimal.
constexpr int kBinaryRow = 8, kOctalRow = 11, kDecimalRow = 14, kHexRow = 17;
// Labels start at column 20 and are 11 characters long, so "( )" fills columns 28 to 30 and the X
// falls on 29.
constexpr int kMarkerColumn = 29;
// The field runs to column 53, giving 20 cells between frame edges at columns 33 and 54.
constexpr int kFieldColumn = 34;

class CalculatorTest : public ToolScenario {
 protected:
  CalculatorTest() : ToolScenario(RunCalculator) {}
  // The value field's text, trailing spaces removed.
  std::string Field(int row) {
    std::string s = RowText(m.pc.video, row, kFieldColumn, 53);
    // A blank field yields npos, and npos + 1 is 0, so everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  std::string Option(int row) { return RowText(m.pc.video, row, 20, 30); }
  // Two opposite corners stand for the whole frame. The chosen base has the double frame and the
  // other three a single one, so this tells which base is active independently of the X.
  bool DoubleFramed(int row) {
    return CharAt(m.pc.video, row - 1, 33) == 0xC9 && CharAt(m.pc.video, row + 1, 54) == 0xBC;
  }
  bool SingleFramed(int row) {
    return CharAt(m.pc.video, row - 1, 33) == 0xDA && CharAt(m.pc.video, row + 1, 54) == 0xD9;
  }
  // These are non-fatal checks, so one wrong base does not hide the others. Failures are reported
  // at the lines in here, not at the caller's; the screen dump comes with the hexadecimal check.
  void ExpectFields(const std::string& bin, const std::string& oct, const std::string& dec,
                    const std::string& hex) {
    EXPECT_EQ(Field(kBinaryRow), bin);
    EXPECT_EQ(Field(kOctalRow), oct);
    EXPECT_EQ(Field(kDecimalRow), dec);
    EXPECT_EQ(Field(kHexRow), hex) << ScreenDump(m.pc.video);
  }
  // Column of a key's character: the keypad is three keys wide.
  static int KeyColumn(int keyColumn) { return 2 + keyColumn + 2; }
};

TEST_F(CalculatorTest, OpensInDecimalWithEmptyFields) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.helpContext, 5);
  // The window: columns 2-56, rows 3-22, single line, its title on top.
  EXPECT_EQ(CharAt(m.pc.video, 3, 2), 0xDA);
  EXPECT_EQ(CharAt(m.pc.video, 22, 56), 0xD9);
  EXPECT_NE(RowText(m.pc.video, 3).find("< Calculator >"), std::string::npos);
  // The keypad: D E F on top, 0 N Q at the bottom.
  EXPECT_EQ(RowText(m.pc.video, 4, 4, 18),
            "\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(RowText(m.pc.video, 5, 4, 18), "\xB3 D \xB3\xB3 E \xB3\xB3 F \xB3");
  EXPECT_EQ(RowText(m.pc.video, 20, 4, 18), "\xB3 0 \xB3\xB3 N \xB3\xB3 Q \xB3");
  EXPECT_EQ(AttrAt(m.pc.video, 5, 6), 0x1F);  // hot letter
  EXPECT_EQ(AttrAt(m.pc.video, 4, 4), 0x17);  // key frame

  EXPECT_EQ(Option(kBinaryRow), "BINARY  ( )");
  EXPECT_EQ(Option(kOctalRow), "OCTAL   ( )");
  EXPECT_EQ(Option(kDecimalRow), "DECIMAL (X)");
  EXPECT_EQ(Option(kHexRow), "HEX     ( )");
  EXPECT_TRUE(DoubleFramed(kDecimalRow));
  EXPECT_TRUE(SingleFramed(kBinaryRow));
  EXPECT_TRUE(SingleFramed(kOctalRow));
  EXPECT_TRUE(SingleFramed(kHexRow));
  ExpectFields("", "", "", "");
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow, 40), 0x17);  // field: background colour
}

TEST_F(CalculatorTest, ShowsTheNumberInAllFourBases) {
  script().keys("255");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  ExpectFields("11111111", "377", "255", "FF");
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow, kFieldColumn), 0x14);  // cursor colour
  EXPECT_EQ(AttrAt(m.pc.video, kBinaryRow, kFieldColumn), 0x17);
  EXPECT_EQ(AttrAt(m.pc.video, kHexRow, kFieldColumn + 1), 0x17);
}

TEST_F(CalculatorTest, ColorRolesOfFieldsAndKeys) {
  // With the default colours a field and the window both come out as 0x17, so a mix-up would go
  // unseen. Here window 5 with text 3 gives 0x53, a hot letter adds 8 for 0x5B, and the cursor
  // colour on background 0 gives 0x06. The scheme must be set before Run draws anything.
  m.ctx.colors = {3, 0, 5, 6};  // text, background, window, cursor all told apart
  script().keys("9");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow, kFieldColumn), 0x06);
  EXPECT_EQ(AttrAt(m.pc.video, kHexRow, kFieldColumn), 0x03);
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow - 1, 33), 0x03);  // field frame
  EXPECT_EQ(AttrAt(m.pc.video, 4, 4), 0x53);                 // key frame
  EXPECT_EQ(AttrAt(m.pc.video, 5, 6), 0x5B);                 // key letter, hot
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow, 20), 0x53);      // option label
}

TEST_F(CalculatorTest, TooLargeShowsTheMessageThenEmptyFields) {
  // 65535 is the largest number accepted and fills all 16 binary digits. One more 5 would make
  // 655355, which brings up the message.
  script().keys("65535");
  std::vector<std::string> atLimit;
  script().then([&] {
    atLimit = {Field(kBinaryRow), Field(kOctalRow), Field(kDecimalRow), Field(kHexRow)};
  });
  script().keys("5");
  std::string message;
  int corner = 0;
  // The box has to be read before the Escape queued below removes it.
  script().then([&] {
    message = RowText(m.pc.video, 5, 5, 24);
    corner = CharAt(m.pc.video, 3, 5);
  });
  script().key(27);  // dismisses the message, not the calculator
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(atLimit,
            (std::vector<std::string>{"1111111111111111", "177777", "65535", "FFFF"}));
  // The box's top-left corner is at column 5, row 3; the text two further on.
  EXPECT_EQ(message, "\xB3 Number too large \xB3");
  EXPECT_EQ(corner, 0xDA);
  // The rejected number is dropped altogether; the entry does not fall back to 65535.
  ExpectFields("", "", "", "");
  EXPECT_EQ(RowText(m.pc.video, 5, 4, 8), "\xB3 D \xB3");  // the screen under the box is back
  EXPECT_EQ(m.ctx.helpContext, 5);
}

TEST_F(CalculatorTest, AfterAnErrorTheNextDigitStartsANewNumber) {
  // The calculator opens in decimal, where A is a key but not a valid digit.
  script().keys("a");
  std::string message;
  script().then([&] { message = RowText(m.pc.video, 5, 7, 31); });
  script().press(kRightButton).release(kRightButton);  // a right click dismisses the message only
  // Had anything of the failed entry survived, these digits would not give a plain 12.
  script().keys("12");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(message, "Number incorrect for base");
  ExpectFields("1100", "14", "12", "C");
}

TEST_F(CalculatorTest, HexadecimalKeepsLeadingZerosAsTyped) {
  script().keys("x00f");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // The active field shows the typed text, in capitals and with its zeros, while the other three
  // are formed from the value 15.
  ExpectFields("1111", "17", "15", "00F");
  EXPECT_EQ(Option(kHexRow), "HEX     (X)");
  EXPECT_EQ(Option(kDecimalRow), "DECIMAL ( )");
  EXPECT_TRUE(DoubleFramed(kHexRow));
  EXPECT_TRUE(SingleFramed(kDecimalRow));
  EXPECT_EQ(AttrAt(m.pc.video, kHexRow, kFieldColumn), 0x14);
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow, kFieldColumn), 0x17);
}

// One entry sequence with its expected result. In keys, x, i, o and m choose hexadecimal, binary,
// octal and decimal; d cannot choose decimal, being a hexadecimal digit. An empty message marks a
// valid entry whose four fields are compared; otherwise the message is expected and fields is left
// empty.
struct DigitsCase {
  const char* name;
  std::string keys;
  std::vector<std::string> fields;  // binary, octal, decimal, hexadecimal; empty: an error
  std::string message;
};

// GoogleTest finds this by its parameter type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const DigitsCase& c, std::ostream* os) { *os << c.name; }

class CalculatorDigits : public CalculatorTest, public ::testing::WithParamInterface<DigitsCase> {
};

TEST_P(CalculatorDigits, ShowsTheFieldsOrTheMessage) {
  const DigitsCase& c = GetParam();
  std::string message;
  script().keys(c.keys);
  // Queued ahead of the dismissing key, while an error box is still up. Without an error this
  // picks up ordinary screen text, which is then ignored.
  script().then([&] { message = RowText(m.pc.video, 5, 7, 31); });
  // Error cases need one more key to close the box and return to the calculator.
  if (!c.message.empty()) {
    script().key(13);
  }
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  if (c.message.empty()) {
    // A fatal check, because the next line indexes four elements and a shorter list would be read
    // past its end.
    ASSERT_EQ(c.fields.size(), 4u);
    ExpectFields(c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
  } else {
    // The 25 columns read fit the longer message exactly. "Number too large" has 16 characters, so
    // the frame and screen behind it must be cut off.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message);
    ExpectFields("", "", "", "");
  }
}

// The name of a case becomes part of its test name, so it must be unique and made of letters and
// digits. In HexTooLarge, ABCD is 43981 and still fits; the E makes it 703710 and exceeds the
// limit. ChangeOfBaseEmptiesTheEntry expects 1, showing that the 12 typed in hexadecimal is gone
// once binary is chosen.
INSTANTIATE_TEST_SUITE_P(
    Keys, CalculatorDigits,
    ::testing::Values(
        // Lower-case hot keys press their buttons.
        DigitsCase{"LowerHex", "xbeef", {"1011111011101111", "137357", "48879", "BEEF"}, ""},
        DigitsCase{"LowerBinary", "i101", {"101", "5", "5", "5"}, ""},
        DigitsCase{"LowerOctal", "o777", {"111111111", "777", "511", "1FF"}, ""},
        DigitsCase{"BackToDecimal", "xm42", {"101010", "52", "42", "2A"}, ""},
        DigitsCase{"ChangeOfBaseEmptiesTheEntry", "x12i1", {"1", "1", "1", "1"}, ""},
        DigitsCase{"HexLimit", "xffff", {"1111111111111111", "177777", "65535", "FFFF"}, ""},
        DigitsCase{"HexTooLarge", "xabcde", {}, "Number too large"},
        // Digits that the base does not have.
        DigitsCase{"TwoInBinary", "i2", {}, "Number incorrect for base"},
        DigitsCase{"TwoLaterInBinary", "i1012", {}, "Number incorrect for base"},
        DigitsCase{"EightInOctal", "o8", {}, "Number incorrect for base"},
        DigitsCase{"NineInOctal", "o19", {}, "Number incorrect for base"},
        DigitsCase{"LetterInDecimal", "A", {}, "Number incorrect for base"},
        DigitsCase{"LowerLetterInDecimal", "m7f", {}, "Number incorrect for base"}),
    [](const ::testing::TestParamInfo<DigitsCase>& i) { return std::string(i.param.name); });

TEST_F(CalculatorTest, KeysThatAreNoHotKeyChangeNothing) {
  script().keys("12");
  std::vector<std::uint16_t> shown;
  script().then([&] { shown = Cells(m); });
  script().scan(pc::kScanUp).scan(pc::kScanDown).scan(pc::kScanLeft);
  // Backspace (8) is among these keys: it does not take back a digit, and 12 stays.
  script().key(13).key(8).key(9).keys("zZ+-. ").scan(pc::kScanF2);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(FirstDifference(shown, Cells(m)), "") << ScreenDump(m.pc.video);
  ExpectFields("1100", "14", "12", "C");
}

TEST_F(CalculatorTest, ClickOnTheMarkerSelectsTheLabelDoesNot) {
  script().keys("7");
  // These columns lie on the label and on both parentheses around the marker; the click after them
  // has the right column but is one row too low.
  script().click(20, kHexRow).click(24, kHexRow).click(28, kHexRow).click(30, kHexRow);
  script().click(kMarkerColumn, kHexRow + 1);
  std::vector<std::uint16_t> afterLabelClicks;
  script().then([&] { afterLabelClicks = Cells(m); });
  // Comes after the snapshot because choosing a base empties the fields, which would hide whether
  // the label clicks had done so.
  script().click(kMarkerColumn, kOctalRow);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // The label clicks changed nothing: 7 was still shown in decimal then.
  EXPECT_EQ(afterLabelClicks.at((kHexRow - 1) * 80 + kFieldColumn - 1) & 0xFF, '7');
  // The field's first cell is index 13 * 80 + 33 = 1073. at() throws if the snapshot was never
  // taken, so the test fails instead of reading past the end.
  EXPECT_EQ(afterLabelClicks.at((kDecimalRow - 1) * 80 + kFieldColumn - 1) & 0xFF, '7');
  EXPECT_EQ(afterLabelClicks.at((kDecimalRow - 1) * 80 + kMarkerColumn - 1) & 0xFF, 'X');
  // The marker click chose octal and emptied the fields.
  EXPECT_EQ(Option(kOctalRow), "OCTAL   (X)");
  EXPECT_EQ(Option(kDecimalRow), "DECIMAL ( )");
  EXPECT_TRUE(DoubleFramed(kOctalRow));
  ExpectFields("", "", "", "");
}

TEST_F(CalculatorTest, ClickAnywhereInsideAKeysFramePressesIt) {
  // Key 7 covers columns 4-8 and rows 10-12; key 8 starts at column 9.
  script().click(4, 10).click(8, 12).click(9, 10);
  script().click(3, 11).click(19, 11).click(6, 22).click(6, 3);  // beside the keypad
  script().click(KeyColumn(2), 20);                              // key 0
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // Four clicks count: two opposite corners of key 7, the first column of key 8, and key 0, which
  // makes 7780. A hit from one of the clicks beside the keypad would add a digit or clear the
  // entry.
  ExpectFields("1111001100100", "17144", "7780", "1E64");
}

TEST_F(CalculatorTest, ClickOnKeyNClearsAndQAsks) {
  // KeyColumn takes a key's left edge counted from 0 within the keypad: 2, 7 and 12 give columns
  // 6, 11 and 16 for the keys 0, N and Q.
  script().keys("42").click(KeyColumn(7), 20);  // N
  std::vector<std::string> cleared;
  script().then([&] { cleared = {Field(kBinaryRow), Field(kDecimalRow)}; });
  script().keys("3").click(KeyColumn(12), 20);  // Q
  std::string question;
  script().then([&] { question = RowText(m.pc.video, 12); });
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(cleared, (std::vector<std::string>{"", ""}));
  EXPECT_NE(question.find("Exit Calculator ?"), std::string::npos) << ScreenDump(m.pc.video);
}

TEST_F(CalculatorTest, ErrorThenQuestionAnsweredNoShowsNoFurtherMessage) {
  // 9999 still fits; the fifth 9 goes over 65535 and raises the message.
  script().keys("99999").key(27);  // "Number too large", dismissed
  // Q opens the exit question and N answers it, so here N does not act as the clear key.
  script().keys("QN");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // No message box at row 3: the calculator waits with empty fields.
  EXPECT_EQ(RowText(m.pc.video, 5, 7, 31).find("Number"), std::string::npos);
  ExpectFields("", "", "", "");
}

TEST_F(CalculatorTest, BothButtonsHeldPressNothing) {
  script().keys("5").mouseMove(40, 20);
  // Both buttons go down at the same moment, and stay down for a while.
  script().then([&] { m.pc.sink().mouseButton(0, true); }).press(kRightButton);
  // Time passes with both buttons down, so a delayed or repeated reaction would show up in the
  // fields.
  script().elapse(5000);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  ExpectFields("101", "5", "5", "5");
}

TEST_F(CalculatorTest, LongRunsOfLeadingZerosStayInsideTheField) {
  // The zeros alone fill the entry, so the 7 is ignored and the value stays 0. The other bases
  // show a single "0", since they are formed from the value and not from the typed text.
  script().keys(std::string(30, '0')).keys("7");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // The entry stops at 17 characters; the frame is intact.
  EXPECT_EQ(Field(kDecimalRow), std::string(17, '0'));
  EXPECT_EQ(CharAt(m.pc.video, kDecimalRow, 54), 0xBA);
  ExpectFields("0", "0", std::string(17, '0'), "0");
}

TEST_F(CalculatorTest, BinarySixteenDigitsFitAndNClearsThemAll) {
  // The leading 0 brings the entry to exactly 17 characters, the most it takes, while the value is
  // still 65535 and within range.
  script().keys("i0").keys(std::string(16, '1'));
  std::string full;
  script().then([&] { full = Field(kBinaryRow); });
  script().keys("n");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(full, "0" + std::string(16, '1'));
  ExpectFields("", "", "", "");
}

}  // namespace
}  // namespace quorbit::test
