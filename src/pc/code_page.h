#pragma once
// Code page 437, the PC's character set, against Unicode: every byte has a
// glyph, the control codes included (the IBM graphic characters), NUL a
// blank.
#include <cstdint>

namespace quorbit::pc {

// The Unicode code point that shows byte c.
char32_t Cp437ToUnicode(std::uint8_t c);

// The byte that shows a character: the ASCII printables as they are, the
// graphic characters of 1-31 and 127, the letters, lines and signs of
// 128-255. False when it has none, or for the control characters themselves.
bool Cp437FromUnicode(char32_t character, std::uint8_t& byte);

}  // namespace quorbit::pc
