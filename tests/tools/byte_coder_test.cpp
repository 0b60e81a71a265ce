/*
 * Plays scripted keys and clicks into the byte coder, then checks the text-mode screen it leaves,
 * both characters and colours. Input is queued first, Run plays it, and small helpers read back
 * the bit pattern and the octal, decimal and hexadecimal fields. Steps queued with then() take
 * their turn between inputs and copy the screen before later input changes it. Runs are expected
 * to end with OutOfScript, which means the tool was still going when the input was used up. The
 * text and attribute helpers count rows and columns from 1.
 */
#include "tools/byte_coder.h"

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

constexpr int kPatternRow = 13, kPatternColumn = 28;
constexpr int kOctalRow = 7, kDecimalRow = 10, kHexRow = 13;
constexpr int kValueColumn = 52;

// The 1-based cell of a key's character: keys 7 6 5 4 on row 7, 3 2 1 0 on
// row 10, N and Q on row 13.
struct Cell {
  int column, row;
};
// Key frames are five columns wide with the character in the middle, so neighbours lie 5 apart:
// '5' has index 2 in "7654" and gives column 34. A character that is in neither row and is not 'N'
// gets Q's cell.
Cell KeyCell(char key) {
  const std::string top = "7654", middle = "3210";
  if (top.find(key) != std::string::npos)
    return {24 + 5 * static_cast<int>(top.find(key)), 7};
  if (middle.find(key) != std::string::npos)
    return {24 + 5 * static_cast<int>(middle.find(key)), 10};
  return {key == 'N' ? 24 : 39, 13};
}

class ByteCoderTest : public ToolScenario {
 protected:
  ByteCoderTest() : ToolScenario(RunByteCoder) {}
  std::string Pattern() { return RowText(m.pc.video, kPatternRow, kPatternColumn, 35); }
  std::string Value(int row) { return RowText(m.pc.video, row, kValueColumn, 59); }
  // The three value fields, trailing spaces removed.
  std::vector<std::string> Values() {
    std::vector<std::string> v;
    for (int row : {kOctalRow, kDecimalRow, kHexRow}) {
      std::string s = Value(row);
      // For a blank field find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole
      // string is erased and "" results.
      s.erase(s.find_last_not_of(' ') + 1);
      v.push_back(s);
    }
    return v;
  }
};

using Strings = std::vector<std::string>;

TEST_F(ByteCoderTest, OpensWithZerosAndEmptyFields) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.helpContext, 8);
  // The window over columns 20-62 and rows 4-16 with its title.
  EXPECT_EQ(CharAt(m.pc.video, 4, 20), 0xDA);
  EXPECT_EQ(CharAt(m.pc.video, 16, 62), 0xD9);
  EXPECT_NE(RowText(m.pc.video, 4).find("< Byte Coder >"), std::string::npos);
  // The keys.
  EXPECT_EQ(RowText(m.pc.video, 7, 22, 41), "\xB3 7 \xB3\xB3 6 \xB3\xB3 5 \xB3\xB3 4 \xB3");
  EXPECT_EQ(RowText(m.pc.video, 10, 22, 41), "\xB3 3 \xB3\xB3 2 \xB3\xB3 1 \xB3\xB3 0 \xB3");
  EXPECT_EQ(RowText(m.pc.video, 13, 22, 26), "\xB3 N \xB3");
  EXPECT_EQ(RowText(m.pc.video, 13, 37, 41), "\xB3 Q \xB3");
  // The bit field with its header in the top edge.
  EXPECT_EQ(RowText(m.pc.video, 12, 27, 36), "\xDA" "76543210" "\xBF");
  // The literals are split because a hex escape swallows all hex digits after it: joined up, the
  // frame character and the zeros would form one oversized escape.
  EXPECT_EQ(RowText(m.pc.video, 13, 27, 36), "\xB3" "00000000" "\xB3");
  EXPECT_EQ(RowText(m.pc.video, 14, 27, 36), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  // The low half of an attribute is the foreground and the high half the background: 0x17 is 7 on
  // 1, the pattern's 0x14 is 4 on 1.
  EXPECT_EQ(AttrAt(m.pc.video, 12, 28), 0x17);
  EXPECT_EQ(AttrAt(m.pc.video, kPatternRow, kPatternColumn), 0x14);
  // The value fields: labels, double frames, empty.
  EXPECT_EQ(RowText(m.pc.video, kOctalRow, 43, 49), "  Octal");
  EXPECT_EQ(RowText(m.pc.video, kDecimalRow, 43, 49), "Decimal");
  EXPECT_EQ(RowText(m.pc.video, kHexRow, 43, 49), "    Hex");
  for (int row : {kOctalRow, kDecimalRow, kHexRow}) {
    EXPECT_EQ(CharAt(m.pc.video, row - 1, 51), 0xC9) << row;
    EXPECT_EQ(CharAt(m.pc.video, row, 60), 0xBA) << row;
    EXPECT_EQ(CharAt(m.pc.video, row + 1, 60), 0xBC) << row;
  }
  EXPECT_EQ(Values(), (Strings{"", "", ""}));
}

TEST_F(ByteCoderTest, HasAShadowRightAndBelow) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // The backdrop's own characters, in their foreground on black.
  for (int row : {5, 10, 17}) {
    // A cell keeps its character in the low byte and its attribute in the high byte. The saved
    // screen is indexed from 0 in rows of 80, so row 5, column 63 is 4 * 80 + 62 = 382.
    const std::uint16_t was = before[(row - 1) * 80 + 62];
    EXPECT_EQ(CharAt(m.pc.video, row, 63), was & 0xFF) << row;
    EXPECT_EQ(AttrAt(m.pc.video, row, 63), (was >> 8) & 0x0F) << row;
  }
  for (int column : {21, 40, 62}) {
    const std::uint16_t was = before[16 * 80 + column - 1];
    EXPECT_EQ(AttrAt(m.pc.video, 17, column), (was >> 8) & 0x0F) << column;
  }
  // Unlike the helpers, cell counts from 0 and takes the column before the row: 63, 3 is column 64
  // of row 4.
  EXPECT_EQ(m.pc.video.cell(0, 63, 3), before[3 * 80 + 63]);  // row 4 keeps its colours
  EXPECT_EQ(m.pc.video.cell(0, 19, 16), before[16 * 80 + 19]);  // column 20 under the box
}

TEST_F(ByteCoderTest, SevenTwiceGivesZerosNotEmptyFields) {
  script().keys("7");
  Strings once;
  std::string onceBits;
  // Queued between the two presses, since the second 7 overwrites this state. The locals are
  // filled during Run and hold nothing before it.
  script().then([&] {
    once = Values();
    onceBits = Pattern();
  });
  script().keys("7");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(onceBits, "10000000");
  EXPECT_EQ(once, (Strings{"200", "128", "80"}));
  EXPECT_EQ(Pattern(), "00000000");
  EXPECT_EQ(Values(), (Strings{"0", "0", "0"}));
  // A shorter value leaves nothing of the longer one behind.
  EXPECT_EQ(Value(kDecimalRow), "0       ");
  EXPECT_EQ(AttrAt(m.pc.video, kDecimalRow, kValueColumn), 0x17);
  EXPECT_EQ(AttrAt(m.pc.video, kPatternRow, kPatternColumn), 0x14);
}

TEST_F(ByteCoderTest, EachKeyTogglesItsOwnBit) {
  for (int bit = 0; bit < 8; ++bit) {
    // A fresh machine per bit keeps earlier toggles from adding up in the pattern.
    Machine one;
    one.useDefaults();
    one.device.key(static_cast<char>('0' + bit));
    EXPECT_EQ(one.run([&] { RunByteCoder(one.ctx); }), Outcome::OutOfScript);
    std::string expected(8, '0');
    // The leftmost character is bit 7, so bit 5 goes to index 2 and "00100000" is expected.
    expected[static_cast<std::size_t>(7 - bit)] = '1';
    EXPECT_EQ(RowText(one.pc.video, kPatternRow, kPatternColumn, 35), expected) << bit;
    EXPECT_EQ(RowText(one.pc.video, kDecimalRow, kValueColumn, 54),
              std::to_string(1 << bit) + std::string(3 - std::to_string(1 << bit).size(), ' '))
        << bit;
  }
}

TEST_F(ByteCoderTest, AllEightKeysGiveAllOnes) {
  script().keys("76543210");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(Pattern(), "11111111");
  EXPECT_EQ(Values(), (Strings{"377", "255", "FF"}));
}

TEST_F(ByteCoderTest, NClearsPatternAndFields) {
  // The bits give 128 + 32 + 1 = 161 before n arrives, so there is something to clear. N leaves
  // the fields blank, whereas toggling the last bit off leaves "0".
  script().keys("750n");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(Pattern(), "00000000");
  EXPECT_EQ(Value(kOctalRow), std::string(8, ' '));
  EXPECT_EQ(Value(kDecimalRow), std::string(8, ' '));
  EXPECT_EQ(Value(kHexRow), std::string(8, ' '));
}

TEST_F(ByteCoderTest, ClicksOnKeyFramesPressThem) {
  const Cell seven = KeyCell('7'), zero = KeyCell('0'), n = KeyCell('N');
  // Key 7 is centred on column 24, row 7, so this hits 22, 6; the next click hits 41, 11 for key
  // 0. Together they give 128 + 1 = 129.
  script().click(seven.column - 2, seven.row - 1);  // top-left corner of key 7
  script().click(zero.column + 2, zero.row + 1);    // bottom-right corner of key 0
  Strings afterTwo;
  script().then([&] { afterTwo = Values(); });
  script().click(n.column, n.row);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(afterTwo, (Strings{"201", "129", "81"}));
  EXPECT_EQ(Pattern(), "00000000");
  EXPECT_EQ(Values(), (Strings{"", "", ""}));
}

TEST_F(ByteCoderTest, ClicksOutsideTheKeysAndKeysThatAreNoHotKeyDoNothing) {
  // One set bit makes the pattern and fields non-empty, so an unwanted toggle or clear would show.
  script().keys("3");
  std::vector<std::uint16_t> shown;
  script().then([&] { shown = Cells(m); });
  // The bit field, a value field, its label, the window's empty corner,
  // between the key rows' frames and the window frame.
  script().click(30, 13).click(55, 10).click(45, 7).click(30, 15).click(21, 7).click(42, 9);
  // Column 32 of the pattern is the cell showing the 1 of bit 3: clicking a displayed digit does
  // not toggle it.
  script().click(20, 10).click(32, 13);
  // Cursor and function keys, and keys that are no hot key.
  script().scan(pc::kScanUp).scan(pc::kScanRight).scan(pc::kScanHome).scan(pc::kScanF2);
  script().key(13).key(8).keys("89xz ");
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // An empty copy would mean the snapshot step did not run, and the comparison would prove
  // nothing.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(FirstDifference(shown, Cells(m)), "") << ScreenDump(m.pc.video);
  EXPECT_EQ(Pattern(), "00001000");
}

TEST_F(ByteCoderTest, LowerCaseQAsks) {
  script().keys("q");
  std::string question;
  // The question is left unanswered, so the run ends while it is still open.
  script().then([&] { question = RowText(m.pc.video, 12); });
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_NE(question.find("Exit Byte Coder?"), std::string::npos) << ScreenDump(m.pc.video);
}

}  // namespace
}  // namespace quorbit::test
