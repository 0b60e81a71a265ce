#pragma once
// A console font in the PC Screen Font format (version 1, as the Linux
// console's fonts come): 256 or 512 glyphs 8 pixels wide, and the table of
// the Unicode characters each glyph shows.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit::web {

struct PsfFont {
  int height = 0;
  int glyphCount = 0;
  std::vector<std::uint8_t> glyphs;  // glyphCount * height bytes
  std::map<char32_t, int> glyphOf;   // the first glyph that shows a character

  // The rows of the glyph that shows a character; nullptr when none does.
  const std::uint8_t* find(char32_t character) const;
};

// Reads a font file's bytes; nothing, with why in error, for anything that
// is not a whole font of this format with its Unicode table.
std::optional<PsfFont> ReadPsf(std::string_view bytes, std::string& error);

}  // namespace quorbit::web
