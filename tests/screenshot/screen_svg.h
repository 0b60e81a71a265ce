#pragma once
// Pictures of the PC's screen for the README: page 0 of the video memory as
// an SVG image in the VGA colours, and the scripted run it is taken from.
#include <string>

#include "pc/video.h"

namespace quorbit::test {

// Page 0 (its current lines, 80 columns) as SVG: a 10 x 20 pixel cell per
// character, the background and foreground of each cell from its attribute
// (bit 7 a bright background unless blinking is on), code page 437 shown as
// Unicode.
std::string ScreenSvg(const pc::Video& video);

// The README's picture: the program on 25 lines in the installation's
// colours, the calculator open over the desktop with 255 typed in.
std::string ReadmeScreenshot();

}  // namespace quorbit::test
