/*
 * Reads a version 1 PC Screen Font from memory and looks up its glyphs. ReadPsf checks the header,
 * copies the rows of the glyphs and then walks the Unicode table, which fills glyphOf with the
 * glyph number of each character. find turns that number into the address of the glyph's first
 * row. A font is returned only when the table has been read to the end of the last glyph.
 */
#include "web/psf_font.h"

namespace quorbit::web {

namespace {

constexpr std::uint8_t kMagic0 = 0x36, kMagic1 = 0x04;
constexpr std::uint8_t kMode512 = 0x01, kModeTable = 0x02, kModeSequences = 0x04;
constexpr std::uint16_t kSequenceStart = 0xFFFE, kGlyphEnd = 0xFFFF;

}  // namespace

const std::uint8_t* PsfFont::find(char32_t character) const {
  const auto it = glyphOf.find(character);
  if (it == glyphOf.end()) return nullptr;
  // One byte a row, so glyph 3 of a 16-row font starts at byte 48. The pointer goes into glyphs
  // and lasts only as long as that vector is left alone.
  return glyphs.data() + static_cast<std::size_t>(it->second) * static_cast<std::size_t>(height);
}

std::optional<PsfFont> ReadPsf(std::string_view bytes, std::string& error) {
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != kMagic0 || byte(1) != kMagic1) {
    error = "not a PC Screen Font (version 1)";
    return std::nullopt;
  }
  const std::uint8_t mode = byte(2);
  PsfFont font;
  font.height = byte(3);
  font.glyphCount = (mode & kMode512) ? 512 : 256;
  if (font.height == 0) {
    error = "glyphs of no rows";
    return std::nullopt;
  }
  if (!(mode & (kModeTable | kModeSequences))) {
    error = "no Unicode table";
    return std::nullopt;
  }
  const std::size_t glyphBytes = static_cast<std::size_t>(font.glyphCount) * static_cast<std::size_t>(font.height);
  if (bytes.size() < 4 + glyphBytes) {
    error = "the glyphs are cut short";
    return std::nullopt;
  }
  font.glyphs.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(glyphBytes));
  // The table: for each glyph its characters as 16-bit words, then
  // sequences of combining characters after FFFE (which name no single
  // character), ended by FFFF.
  std::size_t at = 4 + glyphBytes;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > bytes.size()) {
        error = "the Unicode table is cut short";
        return std::nullopt;
      }
      const auto word = static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
      at += 2;
      if (word == kGlyphEnd) break;
      if (word == kSequenceStart) {
        inSequence = true;
        continue;
      }
      // emplace leaves an entry that is there, so a character listed under two glyphs keeps the
      // lower number.
      if (!inSequence) font.glyphOf.emplace(word, glyph);
    }
  }
  return font;
}

}  // namespace quorbit::web
