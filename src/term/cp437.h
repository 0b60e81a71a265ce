#pragma once
// Code page 437 as the terminal shows it: every byte has a glyph, the
// control codes included (the IBM graphic characters), NUL a blank.
#include <string>
#include <string_view>

#include "pc/code_page.h"
#include "pc/utf8.h"

namespace quorbit::term {

using pc::AppendUtf8;
using pc::Cp437Glyphs;
using pc::Cp437ToUnicode;
using pc::Cp437Utf8;
using pc::Utf8Glyphs;

// Text for the host, a command line for the shell: the ASCII bytes as they
// are, control characters included, the others as the UTF-8 of their glyphs.
std::string HostText(std::string_view cp437);

}  // namespace quorbit::term
