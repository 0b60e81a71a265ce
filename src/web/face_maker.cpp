/*
 * Builds a 256-glyph face by looking up each code page 437 character in console fonts of the
 * wanted height, then writes the face out as C++ source. MakeFace falls back on a face of twice
 * the height where the fonts have no glyph, so the taller face must be made first. FaceSource only
 * formats the result.
 */
#include "web/face_maker.h"

#include <cstdio>

#include "pc/code_page.h"

namespace quorbit::web {

namespace {

// The fonts of the console show the PC's triangles as the Unicode ones the
// code page's table does not name.
std::vector<char32_t> Candidates(char32_t character) {
  switch (character) {
    case U'\u25BA': return {character, U'\u25B6', U'\u25B8'};
    case U'\u25C4': return {character, U'\u25C0', U'\u25C2'};
    default: return {character};
  }
}

const std::uint8_t* Find(const std::vector<PsfFont>& fonts, int height, char32_t character) {
  // Candidates form the outer loop, so the exact character in a later font wins over a lookalike
  // in an earlier one.
  for (const char32_t candidate : Candidates(character))
    for (const PsfFont& font : fonts)
      if (font.height == height)
        if (const std::uint8_t* glyph = font.find(candidate)) return glyph;
  return nullptr;
}

}  // namespace

MadeFace MakeFace(const std::vector<PsfFont>& fonts, int height, const MadeFace* taller) {
  MadeFace face;
  face.height = height;
  face.rows.assign(static_cast<std::size_t>(256 * height), 0);
  // Starts at 1, which leaves NUL with the zero rows assigned above.
  for (int c = 1; c < 256; ++c) {
    std::uint8_t* out = face.rows.data() + c * height;
    if (const std::uint8_t* glyph = Find(fonts, height, pc::Cp437ToUnicode(static_cast<std::uint8_t>(c)))) {
      std::copy(glyph, glyph + height, out);
    } else if (taller && taller->height == 2 * height) {
      const std::uint8_t* tall = taller->rows.data() + c * taller->height;
      // A pixel set in either row of a pair survives: 0x18 over 0x24 gives 0x3C.
      for (int y = 0; y < height; ++y) out[y] = static_cast<std::uint8_t>(tall[2 * y] | tall[2 * y + 1]);
    } else {
      face.missing.push_back(c);
    }
  }
  return face;
}

std::string FaceSource(std::string_view name, const MadeFace& face) {
  std::string rowsName = std::string(name) + "Rows";
  std::string out =
      "// Made by quorbit-face from the console fonts; not to be edited.\n"
      "#include \"web/face.h\"\n\n"
      "namespace quorbit::web {\n\nnamespace {\n\nconstexpr std::uint8_t " +
      rowsName + "[] = {\n";
  // Just large enough: the longest text put here, the glyph comment, takes seven characters and
  // the terminating zero.
  char text[8];
  for (int c = 0; c < 256; ++c) {
    out += "   ";
    for (int y = 0; y < face.height; ++y) {
      std::snprintf(text, sizeof text, " 0x%02X,", face.rows[static_cast<std::size_t>(c * face.height + y)]);
      out += text;
    }
    std::snprintf(text, sizeof text, "  // %02X", c);
    out += text;
    out += "\n";
  }
  // The generated definition is const, so it is visible to other sources only through the extern
  // declaration in the header included at its top.
  out += "};\n\n}  // namespace\n\nconst Face " + std::string(name) + "{" + std::to_string(face.height) + ", " +
         rowsName + "};\n\n}  // namespace quorbit::web\n";
  return out;
}

}  // namespace quorbit::web
