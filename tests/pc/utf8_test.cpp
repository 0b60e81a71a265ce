// The one UTF-8 coder: the forms at every length boundary both ways, and
// every kind of byte run that is no character refused without a step.
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"

namespace quorbit::pc {
namespace {

TEST(Utf8, EachLengthBoundaryEncodesAndDecodesBack) {
  struct Case {
    char32_t character;
    std::string bytes;
  };
  const Case cases[] = {
      {U'\0', std::string(1, '\0')},  {U'A', "A"},
      {0x7F, "\x7F"},                 {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},             {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},        {0x2554, "\xE2\x95\x94"},
      {0xD7FF, "\xED\x9F\xBF"},       {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},       {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},  {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string encoded = "x";
    AppendUtf8(encoded, c.character);
    EXPECT_EQ(encoded, "x" + c.bytes) << "U+" << std::hex << static_cast<unsigned>(c.character);
    EXPECT_EQ(Utf8Length(static_cast<std::uint8_t>(c.bytes[0])), c.bytes.size()) << test::HexBytes(c.bytes);
    std::size_t at = 1;
    char32_t decoded = 0;
    EXPECT_TRUE(DecodeUtf8(encoded, at, decoded)) << test::HexBytes(c.bytes);
    EXPECT_EQ(decoded, c.character) << test::HexBytes(c.bytes);
    EXPECT_EQ(at, encoded.size()) << test::HexBytes(c.bytes);
  }
}

TEST(Utf8, BytesThatAreNoCharacterAreRefusedWhereTheyStand) {
  const char* const cases[] = {
      "",                  // nothing there
      "\x80",              // a continuation byte alone
      "\xBF\x80",          //
      "\xC0\x80",          // overlong: NUL in two bytes
      "\xC1\xBF",          // overlong: 7F in two bytes
      "\xE0\x9F\xBF",      // overlong: 7FF in three
      "\xF0\x8F\xBF\xBF",  // overlong: FFFF in four
      "\xED\xA0\x80",      // surrogates
      "\xED\xBF\xBF",      //
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",  //
      "\xFF",              //
      "\xC3",              // cut short
      "\xE2\x95",          //
      "\xF0\x9F\x98",      //
      "\xC3" "A",          // a continuation byte missing
      "\xE2\x95" "A",      //
      "\xF0\x9F" "A\x80",  //
  };
  for (const std::string bytes : cases) {
    const std::string text = "ab" + bytes;
    std::size_t at = 2;
    char32_t decoded = U'?';
    EXPECT_FALSE(DecodeUtf8(text, at, decoded)) << test::HexBytes(bytes);
    EXPECT_EQ(at, 2u) << test::HexBytes(bytes);
    EXPECT_EQ(decoded, U'?') << test::HexBytes(bytes);
  }
  // A lead of no character says so before its bytes come.
  for (const std::uint8_t lead : {0x80, 0xBF, 0xC0, 0xC1, 0xF5, 0xFF}) EXPECT_EQ(Utf8Length(lead), 0u) << int(lead);
}

TEST(Utf8, DecodingTakesOneCharacterAndLeavesTheRest) {
  const std::string text = "\xC3\xA9" "A\xE2\x95\x94";
  std::size_t at = 0;
  char32_t c = 0;
  std::u32string decoded;
  while (DecodeUtf8(text, at, c)) decoded += c;
  EXPECT_EQ(decoded, U"\u00E9A\u2554");
  EXPECT_EQ(at, text.size());
}

}  // namespace
}  // namespace quorbit::pc
