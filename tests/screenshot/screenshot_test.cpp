// The README's picture is the program's screen as the program draws it
// today, and the picture is true to the video memory it comes from.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pc/video.h"
#include "screenshot/screen_svg.h"
#include "support/file_contents.h"
#include "support/test_paths.h"

namespace quorbit::test {
namespace {

TEST(Screenshot, TheReadmesPictureIsWhatTheProgramDrawsNow) {
  const std::filesystem::path source = TestPath("QUORBIT_SOURCE_DIR");
  const std::string committed = FileText(source / "docs/screenshot.svg");
  const std::string now = ReadmeScreenshot();
  if (committed == now) return;
  std::istringstream a(committed), b(now);
  std::string lineA, lineB;
  int line = 1;
  while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) ++line;
  FAIL() << "docs/screenshot.svg is not the screen the program draws now: run\n"
         << "  cmake --build build --target screenshot\nand commit the new picture. First difference, line "
         << line << ":\n  committed: " << lineA << "\n  drawn now: " << lineB;
}

TEST(Screenshot, EachCellHasItsColoursAndGlyph) {
  pc::Video video;
  video.setLines(25);
  video.setBlinking(false);
  video.setCell(0, 0, 0, pc::MakeCell('<', 0x1F));   // white on blue
  video.setCell(0, 1, 0, pc::MakeCell(0xB0, 0x1F));  // the light shade
  video.setCell(0, 2, 0, pc::MakeCell('&', 0x9E));   // yellow on bright blue (bit 7)
  const std::string svg = ScreenSvg(video);
  EXPECT_NE(svg.find("width=\"800\" height=\"500\""), std::string::npos) << svg.substr(0, 200);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0000AA\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"0\" width=\"10\" height=\"20\" fill=\"#5555FF\"/>"), std::string::npos);
  // Each character at its own cell.
  EXPECT_NE(svg.find("<g fill=\"#FFFFFF\" transform=\"translate(0 15)\"><text x=\"0\">&lt;</text>"
                     "<text x=\"10\">\u2591</text></g>"),
            std::string::npos);
  EXPECT_NE(svg.find("<g fill=\"#FFFF55\" transform=\"translate(0 15)\"><text x=\"20\">&amp;</text></g>"),
            std::string::npos);
  // The rest of the first row, and every other, is black and empty.
  EXPECT_NE(svg.find("<rect x=\"30\" y=\"0\" width=\"770\" height=\"20\" fill=\"#000000\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"480\" width=\"800\" height=\"20\" fill=\"#000000\"/>"), std::string::npos);

  // With blinking on, bit 7 blinks instead: the background is plain blue.
  video.setBlinking(true);
  EXPECT_NE(ScreenSvg(video).find("<rect x=\"0\" y=\"0\" width=\"30\" height=\"20\" fill=\"#0000AA\"/>"),
            std::string::npos);
}

}  // namespace
}  // namespace quorbit::test
