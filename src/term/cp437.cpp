#include "term/cp437.h"

#include <array>

#include "pc/code_page.h"

namespace quorbit::term {

namespace {

// The UTF-8 of every byte, built once: the renderer sends glyphs per cell.
struct Utf8Table {
  Utf8Table() {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      AppendUtf8(s, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
      length[c] = static_cast<std::uint8_t>(s.size());
      for (std::size_t i = 0; i < s.size(); ++i) bytes[c][i] = s[i];
    }
  }
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
};

const Utf8Table& Table() {
  static const Utf8Table table;
  return table;
}

}  // namespace

std::string_view Cp437Utf8(std::uint8_t c) {
  const Utf8Table& t = Table();
  return {t.bytes[c].data(), t.length[c]};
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
