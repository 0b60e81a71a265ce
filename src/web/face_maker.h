#pragma once
// Makes the VGA faces from console fonts at build time: each code page 437
// character from the first font that has its glyph.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/psf_font.h"

namespace quorbit::web {

struct MadeFace {
  int height = 0;
  std::vector<std::uint8_t> rows;  // 256 * height bytes
  std::vector<int> missing;        // the characters no font had, drawn blank
};

// The face of fonts of one height, looked up in order. A character none of
// them has comes from taller (when given, twice as high) with its rows
// merged in pairs. NUL is blank.
MadeFace MakeFace(const std::vector<PsfFont>& fonts, int height, const MadeFace* taller = nullptr);

// The C++ definition of a web::Face named name holding the face.
std::string FaceSource(std::string_view name, const MadeFace& face);

}  // namespace quorbit::web
