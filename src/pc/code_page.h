#pragma once
// Code page 437, the PC's character set, against Unicode: every byte has a
// glyph, the control codes included (the IBM graphic characters), NUL a
// blank.
#include <array>
#include <cstdint>
#include <string_view>

namespace quorbit::pc {

// The Unicode code point that shows byte c.
char32_t Cp437ToUnicode(std::uint8_t c);

// The byte that shows a character: the ASCII printables as they are, the
// graphic characters of 1-31 and 127, the letters, lines and signs of
// 128-255. False when it has none, or for the control characters themselves.
bool Cp437FromUnicode(char32_t character, std::uint8_t& byte);

// The UTF-8 bytes of every CP437 byte, worked out once.
struct Utf8Glyphs {
  Utf8Glyphs();
  std::string_view operator[](std::uint8_t c) const { return {bytes[c].data(), length[c]}; }
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
};
const Utf8Glyphs& Cp437Glyphs();

// The UTF-8 bytes of CP437 byte c (1 to 3 bytes).
inline std::string_view Cp437Utf8(std::uint8_t c) { return Cp437Glyphs()[c]; }

}  // namespace quorbit::pc
