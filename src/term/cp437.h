#pragma once
// Code page 437 as the terminal shows it: every byte has a glyph, the
// control codes included (the IBM graphic characters), NUL a blank.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/code_page.h"

namespace quorbit::term {

using pc::Cp437ToUnicode;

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

// Text for the host, a command line for the shell: the ASCII bytes as they
// are, control characters included, the others as the UTF-8 of their glyphs.
std::string HostText(std::string_view cp437);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace quorbit::term
