/*
 * Joins the 80 characters of a row on page 0 into one UTF-8 string, leaving attributes out.
 */
#include "web/screen_text.h"

#include "pc/code_page.h"

namespace quorbit::web {

std::string RowUtf8(const pc::Video& video, int row) {
  std::string text;
  for (int column = 0; column < pc::kColumns; ++column)
    text += pc::Cp437Utf8(pc::CellChar(video.cell(0, column, row)));
  return text;
}

}  // namespace quorbit::web
