#include "document/expand_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/video.h"
#include "support/hex.h"

namespace quorbit {
namespace {

using namespace std::string_literals;

std::string Hex(const std::string& bytes) { return test::HexBytes(bytes); }

struct ExpandCase {
  const char* name;
  std::string stored;
  std::string expanded;
};

void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class ExpandLineTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandLineTest, GivesTheShownBytes) {
  const ExpandCase& c = GetParam();
  EXPECT_EQ(Hex(ExpandLine(c.stored)), Hex(c.expanded)) << "stored " << Hex(c.stored);
}

const ExpandCase kExpandCases[] = {
    {"SpaceThenLetter", "\xC8\x65\x6C\x70", " Help"},
    {"RunOfSpaces", "\xFF\x05", "     "},
    {"RunOfLines", "\xFD\x03\xC4", "\xC4\xC4\xC4"},
    {"RunWithOtherCode", "\xFE\x02\x41", "AA"},
    {"HighByte", "\xFC\xB3", "\xB3"},
    {"SpaceThenAttributePair", "\x80\xFC\x9B", " \x00\x9B"s},
    {"PlainAscii", "abc~\x7F", "abc~\x7F"},
    {"SpaceThenSpace", "\xA0", "  "},
    {"SpaceThenHighestCombined", "\xFB", " \x7B"},
    {"EscapedCodeByte", "\xFC\xFF\xFC\x00" "A"s, "\xFF\x00" "A"s},
    {"RunOfAllLengths", "\xFF\xFF", std::string(255, ' ')},
    // Damage: codes cut short and runs of nothing give nothing.
    {"EscapeCutShort", "a\xFC", "a"},
    {"RunCutShort", "a\xFD\x03", "a"},
    {"RunWithoutCount", "a\xFD", "a"},
    {"SpacesCutShort", "a\xFF", "a"},
    {"RunOfZero", "a\xFD\x00x\xFF\x00" "b"s, "ab"},
    {"LoneSwitchAtTheEnd", "a\x00"s, "a"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Bytes, ExpandLineTest, ::testing::ValuesIn(kExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& p) { return std::string(p.param.name); });

TEST(ExpandLineLimit, LongExpansionsStopAtTheLimitAndKeepWholePairs) {
  const std::string runs = "\xFD\xFF" "a" "\xFD\xFF" "b";
  const std::string out = ExpandLine(runs);
  EXPECT_EQ(out, std::string(255, 'a'));
  // A pair cut by the limit goes entirely: 130 characters and 62 pairs
  // fill 254 bytes, the 63rd pair's switch would be the 255th.
  std::string pairs(128, '\0');
  for (std::size_t i = 1; i < pairs.size(); i += 2) pairs[i] = '\x1F';
  const std::string cut = ExpandLine(std::string(130, 'x') + pairs);
  EXPECT_EQ(cut.size(), 254u);
  EXPECT_EQ(cut.back(), '\x1F');
  EXPECT_LE(ExpandLine(std::string(255, '\xFD')).size(), static_cast<std::size_t>(kExpandedLineLimit));
}

TEST(VisibleWidth, PairsTakeNoRoom) {
  EXPECT_EQ(VisibleWidth("\x00\x9F" "Ab\x00\x00" "c"s), 3);
  EXPECT_EQ(VisibleWidth(""), 0);
}

// The cells of a window row: "ab" in the text attribute, "cd" after a
// switch, the rest of the row filled in the attribute of the last switch.
TEST(LineCells, SwitchesAttributeAndFillsTheRow) {
  using pc::MakeCell;
  const std::string line = "ab\x00\x9D" "cd\x00\x5B"s;
  const std::vector<std::uint16_t> expected = {
      MakeCell('a', 0x9B), MakeCell('b', 0x9B), MakeCell('c', 0x9D),
      MakeCell('d', 0x9D), MakeCell(' ', 0x5B), MakeCell(' ', 0x5B),
  };
  EXPECT_EQ(LineCells(line, 6, 0x9B), expected);
  // Cut to the width; a switch beyond it still colours nothing shown.
  EXPECT_EQ(LineCells(line, 3, 0x9B), std::vector<std::uint16_t>(expected.begin(), expected.begin() + 3));
  // An empty line is a blank row in the text attribute.
  EXPECT_EQ(LineCells("", 2, 0x9B), (std::vector<std::uint16_t>{MakeCell(' ', 0x9B), MakeCell(' ', 0x9B)}));
  EXPECT_TRUE(LineCells(line, 0, 0x9B).empty());
}

}  // namespace
}  // namespace quorbit
