/*
 * Checks ConvertBase, which rewrites a digit string from one base in another, through tables that
 * all feed one parameterised test. Each case gives the input, both bases, the expected result and
 * the caller's string afterwards, because the function also upper-cases its argument in place.
 * Failures come back as strings: "-1" for a character that is no digit of the source base, "-2"
 * for a value above 65535.
 */
#include "tools/convert_base.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbit {
namespace {

struct Case {
  std::string input;
  int from;
  int to;
  std::string result;
  std::string inputAfter;  // the caller's string after the call
};

void PrintTo(const Case& c, std::ostream* os) {
  // Bytes outside printable ASCII as \xNN, so a name never carries raw bytes.
  const std::string shown = c.input.size() > 40 ? c.input.substr(0, 40) + "..." : c.input;
  *os << '"';
  // At most 43 characters get here, so the inputs with a thousand zeros stay readable.
  for (const char ch : shown) {
    // A plain char may be signed; 0x82 would then be negative and index kHex out of bounds.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
      *os << ch;
    } else {
      // The high and low four bits give one digit each, so byte 0x82 prints as \x82.
      static constexpr char kHex[] = "0123456789ABCDEF";
      *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
  *os << "\" " << c.from << "->" << c.to;
}

class ConvertBaseTable : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertBaseTable, GivesResultAndUpperCasesInput) {
  Case c = GetParam();
  // ConvertBase changes the string it is given, so it gets a copy of its own and c.input stays as
  // the table has it.
  std::string digits = c.input;
  EXPECT_EQ(ConvertBase(digits, c.from, c.to), c.result);
  // Checked for failing cases too: "1e3" in base 10 gives "-1" and still becomes "1E3".
  EXPECT_EQ(digits, c.inputAfter);
}

// Far longer than any number within the limit, to show that the value counts and not the length.
const std::string kThousandZeros(1000, '0');

// Two of these fail: hexadecimal 10000 is 65536, one above the limit, and 2 is no binary digit.
INSTANTIATE_TEST_SUITE_P(
    Examples, ConvertBaseTable,
    ::testing::Values(
        Case{"ff", 16, 10, "255", "FF"},
        Case{"255", 10, 2, "11111111", "255"},
        Case{"255", 10, 8, "377", "255"},
        Case{"255", 10, 16, "FF", "255"},
        Case{"0010", 2, 10, "2", "0010"},
        Case{"65535", 10, 16, "FFFF", "65535"},
        Case{"65535", 10, 8, "177777", "65535"},
        Case{"65535", 10, 2, "1111111111111111", "65535"},
        Case{"65535", 10, 10, "65535", "65535"},
        Case{"10000", 16, 10, "-2", "10000"},
        Case{"12", 2, 10, "-1", "12"},
        Case{"377", 8, 16, "FF", "377"},
        Case{"1111", 2, 16, "F", "1111"},
        Case{"0", 10, 2, "0", "0"},
        Case{"0", 16, 8, "0", "0"}));

// An empty string counts as zero, not as an error, and stays empty.
INSTANTIATE_TEST_SUITE_P(
    EmptyInput, ConvertBaseTable,
    ::testing::Values(Case{"", 2, 2, "0", ""}, Case{"", 2, 16, "0", ""},
                      Case{"", 8, 8, "0", ""}, Case{"", 8, 10, "0", ""},
                      Case{"", 10, 10, "0", ""}, Case{"", 10, 2, "0", ""},
                      Case{"", 16, 16, "0", ""}, Case{"", 16, 8, "0", ""}));

// 65535 is the last value accepted, whatever the source base: octal 177777 passes and 200000,
// which is 65536, gives "-2". 4294967296 is 2^32 and 18446744073709551616 is 2^64; both would
// become 0 in an integer of 32 or 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Limits, ConvertBaseTable,
    ::testing::Values(
        Case{"65536", 10, 16, "-2", "65536"},
        Case{"FFFF", 16, 10, "65535", "FFFF"},
        Case{"1FFFF", 16, 10, "-2", "1FFFF"},
        Case{"10000", 16, 2, "-2", "10000"},
        Case{"177777", 8, 10, "65535", "177777"},
        Case{"200000", 8, 10, "-2", "200000"},
        Case{"1111111111111111", 2, 10, "65535", "1111111111111111"},
        Case{"10000000000000000", 2, 10, "-2", "10000000000000000"},
        // Far above the limit: no wrap-around back into range.
        Case{"4294967296", 10, 10, "-2", "4294967296"},
        Case{"18446744073709551616", 10, 10, "-2", "18446744073709551616"},
        Case{"100000000000000000000000000000000", 16, 10, "-2",
             "100000000000000000000000000000000"},
        Case{std::string(200, '9'), 10, 10, "-2", std::string(200, '9')},
        Case{std::string(300, 'f'), 16, 10, "-2", std::string(300, 'F')}));

// Leading zeros drop out of the result, even when both bases are the same, but the caller's string
// keeps them.
INSTANTIATE_TEST_SUITE_P(
    LeadingZeros, ConvertBaseTable,
    ::testing::Values(
        Case{"00255", 10, 16, "FF", "00255"},
        Case{"00f", 16, 10, "15", "00F"},
        Case{kThousandZeros, 10, 10, "0", kThousandZeros},
        Case{kThousandZeros + "65535", 10, 16, "FFFF", kThousandZeros + "65535"},
        Case{kThousandZeros + "65536", 10, 16, "-2", kThousandZeros + "65536"},
        Case{kThousandZeros + "FFFF", 16, 10, "65535", kThousandZeros + "FFFF"},
        Case{kThousandZeros + "1", 2, 2, "1", kThousandZeros + "1"},
        Case{kThousandZeros + "7", 8, 10, "7", kThousandZeros + "7"}));

// Signs, blanks and points are no digits, and a digit must be below the source base, so 8 fails in
// base 8. Fifty ones followed by a 2 are too large long before the bad digit, so the whole string
// has to be checked before "-2" may be answered.
INSTANTIATE_TEST_SUITE_P(
    InvalidDigits, ConvertBaseTable,
    ::testing::Values(
        Case{"-5", 10, 16, "-1", "-5"},
        Case{"+5", 10, 16, "-1", "+5"},
        Case{"1 2", 10, 16, "-1", "1 2"},
        Case{" 12", 10, 16, "-1", " 12"},
        Case{"1.5", 10, 16, "-1", "1.5"},
        Case{"1e3", 10, 16, "-1", "1E3"},
        Case{"102", 2, 10, "-1", "102"},
        Case{"8", 8, 10, "-1", "8"},
        Case{"19", 8, 10, "-1", "19"},
        Case{"A", 10, 16, "-1", "A"},
        Case{"1f", 10, 16, "-1", "1F"},
        Case{"G", 16, 10, "-1", "G"},
        Case{"\x82", 16, 10, "-1", "\x82"},
        // Validation comes first: invalid and too large is "-1".
        Case{"99999x", 10, 16, "-1", "99999X"},
        Case{"1FFFFG", 16, 10, "-1", "1FFFFG"},
        Case{std::string(50, '1') + "2", 2, 10, "-1", std::string(50, '1') + "2"}));

// Fixes the answers for bases other than 2, 8, 10 and 16. An unknown target gives an empty string
// for valid input, but a bad digit still gives "-1", since the input is checked first.
INSTANTIATE_TEST_SUITE_P(
    OtherBases, ConvertBaseTable,
    ::testing::Values(
        // Only validated against the 36 symbols; the value is 0.
        Case{"z9", 36, 10, "0", "Z9"},
        Case{"-", 36, 10, "-1", "-"},
        // An unknown target base gives no digits.
        Case{"255", 10, 3, "", "255"},
        Case{"x", 10, 3, "-1", "X"}));

}  // namespace
}  // namespace quorbit
