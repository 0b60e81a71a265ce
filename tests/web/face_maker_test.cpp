// Console fonts read and made into the page's faces: the first font that
// has a character gives its glyph, the triangles under their other names,
// the 8-row glyph none has from the 16-row one; a damaged font is refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "web/face_maker.h"
#include "web/psf_font.h"

namespace quorbit::web {
namespace {

// A PC Screen Font 1 of 256 glyphs of height rows, glyph g filled with the
// byte fill(g), showing the characters of table[g] (none for the rest).
std::string MakePsf(int height, const std::vector<std::vector<char16_t>>& table, std::uint8_t fill = 0) {
  std::string bytes = {'\x36', '\x04', '\x02', static_cast<char>(height)};
  for (int g = 0; g < 256; ++g) bytes.append(static_cast<std::size_t>(height), static_cast<char>(fill ? fill : g));
  for (int g = 0; g < 256; ++g) {
    if (g < static_cast<int>(table.size()))
      for (char16_t c : table[static_cast<std::size_t>(g)]) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    bytes += {'\xFF', '\xFF'};
  }
  return bytes;
}

PsfFont Read(const std::string& bytes) {
  std::string error;
  auto font = ReadPsf(bytes, error);
  EXPECT_TRUE(font) << error;
  return font.value_or(PsfFont{});
}

TEST(FaceMaker, EachCharacterComesFromTheFirstFontThatHasIt) {
  // The first font: 'A' as glyph 1; the second: 'A' and 'B', and the
  // right-pointing triangle under the name the console's fonts give it.
  const PsfFont first = Read(MakePsf(16, {{}, {u'A'}}, 0x11));
  const PsfFont second = Read(MakePsf(16, {{}, {u'A', u'B'}, {u'\u25B6'}}, 0x22));
  const MadeFace face = MakeFace({first, second}, 16);
  EXPECT_EQ(face.rows['A' * 16], 0x11);
  EXPECT_EQ(face.rows['B' * 16], 0x22);
  EXPECT_EQ(face.rows[0x10 * 16], 0x22) << "code page 437's 10h is the triangle";
  EXPECT_EQ(face.rows[0], 0) << "NUL is blank";
  EXPECT_NE(std::find(face.missing.begin(), face.missing.end(), 'C'), face.missing.end());
}

TEST(FaceMaker, AnEightRowGlyphNoFontHasIsTheTallOneMergedInPairs) {
  std::vector<std::vector<char16_t>> tallTable(256);
  tallTable[1] = {u'\u2261'};  // the code page's F0h
  std::string tallBytes = MakePsf(16, tallTable);
  // Glyph 1's rows: 80, 40, 20, ... one bit moving, twice round.
  for (int y = 0; y < 16; ++y) tallBytes[4 + 16 + static_cast<std::size_t>(y)] = static_cast<char>(0x80 >> (y % 8));
  const MadeFace tall = MakeFace({Read(tallBytes)}, 16);
  const MadeFace low = MakeFace({Read(MakePsf(8, {}))}, 8, &tall);
  const std::vector<std::uint8_t> expected = {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03};
  EXPECT_EQ(std::vector<std::uint8_t>(low.rows.begin() + 0xF0 * 8, low.rows.begin() + 0xF1 * 8), expected);
  EXPECT_TRUE(low.missing.empty());
}

TEST(FaceMaker, ADamagedFontIsRefusedWithItsReason) {
  const std::string whole = MakePsf(16, {{u'A'}});
  struct Case {
    std::string bytes, reason;
  };
  const Case cases[] = {
      {"", "not a PC Screen Font (version 1)"},
      {std::string("\x72\xb5\x4a\x86", 4) + whole.substr(4), "not a PC Screen Font (version 1)"},
      {whole.substr(0, 100), "the glyphs are cut short"},
      {whole.substr(0, whole.size() - 1), "the Unicode table is cut short"},
      {std::string("\x36\x04\x00\x10", 4) + whole.substr(4), "no Unicode table"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadPsf(c.bytes, error)) << c.reason;
    EXPECT_EQ(error, c.reason);
  }
}

}  // namespace
}  // namespace quorbit::web
