/*
 * Checks the mapping from code page 437 bytes to Unicode by chosen samples, then by rules over the
 * whole byte range, and last in its UTF-8 form. The UTF-8 loop takes its expected text from the
 * code point mapping, so it relies on the other tests to pin that mapping down.
 */
#include "term/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace quorbit::term {
namespace {

TEST(Cp437, WellKnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0A, U'\u25D9'},
      {0x10, U'\u25BA'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << "byte " << int(c.byte);
  }
}

TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 gives the same blank as 0x20 and would count as a repeat.
  for (int c = 1; c < 256; ++c) {
    // Byte 0xFF gives U+00A0, just past the excluded range, which ends at 0x9F.
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(c));
    // Nothing the terminal would take as a control character.
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << c;
    EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats a glyph";
  }
  // Only NUL shares its glyph, the blank.
  EXPECT_EQ(Cp437ToUnicode(0), Cp437ToUnicode(0x20));
}

TEST(Cp437, Utf8MatchesTheCodePoint) {
  EXPECT_EQ(Cp437Utf8(0x41), "A");
  EXPECT_EQ(Cp437Utf8(0x00), " ");
  EXPECT_EQ(Cp437Utf8(0x82), "\xC3\xA9");      // e acute
  EXPECT_EQ(Cp437Utf8(0xC9), "\xE2\x95\x94");  // double top-left corner
  EXPECT_EQ(Cp437Utf8(0x01), "\xE2\x98\xBA");
  for (int c = 0; c < 256; ++c) {
    std::string expected;
    AppendUtf8(expected, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(Cp437Utf8(static_cast<std::uint8_t>(c)), expected);
  }
  // No code page 437 glyph lies above U+FFFF, so the four-byte form needs a code point from
  // outside the table.
  std::string four;
  AppendUtf8(four, U'\U0001F600');
  EXPECT_EQ(four, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quorbit::term
