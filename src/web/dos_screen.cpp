/*
 * Copies the program's page and cursor once, then writes text into that copy, with newLine
 * handling both line ends and scrolling.
 */
#include "web/dos_screen.h"

#include <algorithm>

namespace quorbit::web {

DosScreen::DosScreen(const pc::Video& video)
    : cells_(video.page(0), video.page(0) + pc::kPageCells),
      rows_(std::clamp(video.lines(), 1, pc::kMaxRows)),
      row_(std::clamp(video.cursorRow(), 0, rows_ - 1)),
      column_(std::clamp(video.cursorColumn(), 0, pc::kColumns - 1)),
      // DOS writes in the colours of the cell under the cursor, which the
      // program cleared the screen in.
      attribute_(pc::CellAttr(video.cell(0, column_, row_))) {}

void DosScreen::write(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      newLine();
      continue;
    }
    cells_[static_cast<std::size_t>(row_ * pc::kColumns + column_)] =
        pc::MakeCell(static_cast<std::uint8_t>(c), attribute_);
    // Wrapping as soon as the last column is filled keeps column_ a valid index for the next
    // character.
    if (++column_ == pc::kColumns) newLine();
  }
}

void DosScreen::newLine() {
  column_ = 0;
  if (++row_ < rows_) return;
  // The cursor stays on the last row while the rows above take the text of the row below them; the
  // freed row is blanked in the same attribute.
  row_ = rows_ - 1;
  std::copy(cells_.begin() + pc::kColumns, cells_.begin() + rows_ * pc::kColumns, cells_.begin());
  std::fill_n(cells_.begin() + row_ * pc::kColumns, pc::kColumns, pc::MakeCell(' ', attribute_));
}

}  // namespace quorbit::web
