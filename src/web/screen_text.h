#pragma once
// The characters of page 0 as text, each as code page 437 shows it: what
// the page's tests read of the screen.
#include <string>

#include "pc/video.h"

namespace quorbit::web {

// Row row (0-based) of page 0 as UTF-8, 80 characters, NUL as a blank.
std::string RowUtf8(const pc::Video& video, int row);

}  // namespace quorbit::web
