#include "term/cp437.h"

#include <array>

#include "pc/code_page.h"

namespace quorbit::term {

Utf8Glyphs::Utf8Glyphs() {
  for (int c = 0; c < 256; ++c) {
    std::string s;
    AppendUtf8(s, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    length[c] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) bytes[c][i] = s[i];
  }
}

const Utf8Glyphs& Cp437Glyphs() {
  static const Utf8Glyphs glyphs;
  return glyphs;
}

std::string HostText(std::string_view cp437) {
  std::string text;
  text.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += Cp437Utf8(byte);
    }
  }
  return text;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace quorbit::term
