/*
 * Checks StoreLine and PackLine against ExpandLine. Fixed cases pin the exact stored bytes and the
 * choice between packed and plain, and a seeded random test checks that packing loses nothing and
 * keeps to a size bound.
 */
#include "document/pack_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/expand_line.h"
#include "support/hex.h"

namespace quorbit {
namespace {

using namespace std::string_literals;

std::string Hex(const std::string& bytes) { return test::HexBytes(bytes); }

struct StoreCase {
  const char* name;
  std::string expanded;
  std::string stored;
  bool packed;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreLineTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreLineTest, StoresTheShorterForm) {
  const StoreCase& c = GetParam();
  const StoredLine line = StoreLine(c.expanded);
  EXPECT_EQ(Hex(line.bytes), Hex(c.stored));
  EXPECT_EQ(line.packed, c.packed);
  // Only a packed line may be expanded: the plain byte B3 would come out as a space and "3".
  EXPECT_EQ(Hex(line.packed ? ExpandLine(line.bytes) : line.bytes), Hex(c.expanded));
}

// The packed form must be strictly shorter to be chosen: four C4 bytes become three, while the box
// row would need 2 + 3 + 2 = 7 bytes instead of 4. Literals holding a zero byte need the s suffix,
// or they would end there.
const StoreCase kStoreCases[] = {
    {"SpaceJoinsTheLetter", " Help", "\xC8\x65\x6C\x70", true},
    {"RunOfSpaces", "     ", "\xFF\x05", true},
    {"TwoSpacesInOneByte", "  ", "\xA0", true},
    {"RunOfLines", "\xC4\xC4\xC4\xC4", "\xFD\x04\xC4", true},
    {"OneHighByteStaysPlain", "\xB3", "\xB3", false},
    // Three bytes either way: plain.
    {"SpaceAndSwitchAsLong", " \x00\x9B"s, " \x00\x9B"s, false},
    {"SwitchAfterText", "ab \x00\x1F" "cd"s, "ab\x80\x1F" "cd"s, true},
    // A box row of different line characters packs longer: plain.
    {"BoxRowStaysPlain", "\xDA\xC4\xC4\xBF", "\xDA\xC4\xC4\xBF", false},
    {"EqualCostsPreferAJoinedSpace", "Hi  there", "Hi\xA0there", true},
    {"CodeBytesEscaped", "\xFC\xFD\xFE" + std::string(8, '\xFF'), "\xFC\xFC\xFC\xFD\xFC\xFE\xFD\x08\xFF", true},
    {"Empty", "", "", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, StoreLineTest, ::testing::ValuesIn(kStoreCases),
                         [](const ::testing::TestParamInfo<StoreCase>& p) { return std::string(p.param.name); });

// Lines drawn from the bytes that matter to the codes, a switch always with
// its attribute: every packed form expands to the line, and is never longer
// than the line escaped byte by byte.
TEST(PackLine, ExpandsBackToEveryLine) {
  const std::string alphabet = "\x00\x07 AZ\x7B\x7C\x7F\x80\x9B\xC4\xFB\xFC\xFD\xFE\xFF"s;
  // The fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int n = 0; n < 2000; ++n) {
    std::string line;
    const int length = static_cast<int>(random() % 111);
    while (static_cast<int>(line.size()) < length) {
      const char c = alphabet[random() % alphabet.size()];
      if (c == '\0') {
        line += c;
        line += alphabet[random() % alphabet.size()];
        continue;
      }
      // About one draw in four makes a run of 1 to 9 equal bytes, the others a single byte.
      line.append(1 + (random() % 4 == 0 ? random() % 9 : 0), c);
    }
    line.resize(static_cast<std::size_t>(length));
    // The cut above can part a switch from its attribute, and ExpandLine drops a lone switch at
    // the end, so the line could not come back whole.
    if (!line.empty() && line.back() == '\0') line.back() = 'x';
    const std::string packed = PackLine(line);
    ASSERT_EQ(Hex(ExpandLine(packed)), Hex(line)) << "packed " << Hex(packed);
    std::size_t escaped = 0;
    // A byte from 80 up counts as an escape and itself: 41 C4 gives 1 + 2 = 3.
    for (unsigned char c : line) escaped += c < 0x80 ? 1 : 2;
    EXPECT_LE(packed.size(), escaped) << Hex(line);
  }
}

}  // namespace
}  // namespace quorbit
