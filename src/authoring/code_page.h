#pragma once
// Help sources are UTF-8; documents are code page 437. Each character of
// the source stands for the byte that shows it.
#include <cstdint>

namespace quorbit {

// The code page 437 byte that shows a character: the ASCII printables as
// they are, the IBM graphic characters for 1-31 and 127, the letters,
// lines and signs of 128-255. False when it has none, or for the control
// characters themselves.
bool Cp437FromUnicode(char32_t character, std::uint8_t& byte);

}  // namespace quorbit
