#pragma once
// UTF-8, the host's text, in one coder: what the terminal, the page and the
// help compiler send and read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbit::pc {

// How many bytes the sequence that lead starts has: 1 for ASCII, 2 to 4, or
// 0 for a byte that starts no character (a continuation byte, C0, C1, F5-FF).
constexpr std::size_t Utf8Length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// The character at text[at], at moved past it. False, at as it was, where
// the bytes there are none: a byte no character starts with, a continuation
// byte missing or cut short, an overlong form, a surrogate, or beyond
// U+10FFFF.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& character);

}  // namespace quorbit::pc
