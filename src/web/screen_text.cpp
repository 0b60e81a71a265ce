#include "web/screen_text.h"

#include "pc/code_page.h"

namespace quorbit::web {

std::string RowUtf8(const pc::Video& video, int row) {
  std::string text;
  for (int column = 0; column < pc::kColumns; ++column) {
    // Code page 437 shows nothing beyond the first plane.
    const char32_t c = pc::Cp437ToUnicode(pc::CellChar(video.cell(0, column, row)));
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | c >> 12);
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

}  // namespace quorbit::web
