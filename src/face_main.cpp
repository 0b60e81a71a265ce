// quorbit-face: the page's VGA faces as C++, made at build time from
// console fonts (uncompressed PC Screen Fonts).
//
//   quorbit-face OUTPUT.cpp --16 FONT... --8 FONT...
//
// Each character comes from the first font of its height that has it; an
// 8-row glyph no font has is the 16-row one with its rows merged in pairs.
// A character missing from the 16-row fonts is an error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "web/face_maker.h"

namespace {

bool ReadFont(const std::string& path, std::vector<quorbit::web::PsfFont>& into) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "quorbit-face: %s: cannot be read\n", path.c_str());
    return false;
  }
  std::string error;
  auto font = quorbit::web::ReadPsf(bytes, error);
  if (!font) {
    std::fprintf(stderr, "quorbit-face: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  into.push_back(std::move(*font));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using quorbit::web::MakeFace;
  if (argc < 2) {
    std::fputs("Usage: quorbit-face OUTPUT.cpp --16 FONT... --8 FONT...\n", stderr);
    return 2;
  }
  std::vector<quorbit::web::PsfFont> tall, low;
  std::vector<quorbit::web::PsfFont>* into = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--16") {
      into = &tall;
    } else if (arg == "--8") {
      into = &low;
    } else if (!into) {
      std::fprintf(stderr, "quorbit-face: %s: say --16 or --8 before the fonts\n", arg.c_str());
      return 2;
    } else if (!ReadFont(arg, *into)) {
      return 1;
    }
  }
  const auto face16 = MakeFace(tall, 16);
  if (!face16.missing.empty()) {
    std::fprintf(stderr, "quorbit-face: no 16-row font has code page 437 character %02X\n", face16.missing.front());
    return 1;
  }
  const auto face8 = MakeFace(low, 8, &face16);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << quorbit::web::FaceSource("kVgaFace16", face16) << "\n" << quorbit::web::FaceSource("kVgaFace8", face8);
  out.close();
  if (!out) {
    std::fprintf(stderr, "quorbit-face: %s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
