// Writes the README's picture of the program's screen:
//   quorbit_make_screenshot docs/screenshot.svg
// (the build's `screenshot` target runs it).
#include <cstdio>
#include <exception>
#include <fstream>

#include "screenshot/screen_svg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.svg\n", argv[0]);
    return 2;
  }
  try {
    const std::string svg = quorbit::test::ReadmeScreenshot();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << svg;
    if (!out.flush()) {
      std::perror(argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
