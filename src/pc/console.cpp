/*
 * Puts coloured text into the cells of the video object and reads cells back. Callers count rows
 * and columns from 1 and the video object counts from 0, so positions shift by one on the way
 * through. Range errors are thrown inside errors_.guarded, which decides what becomes of them. The
 * colour set last is only stored, and takes effect in the cells that print and clear write
 * afterwards.
 */
#include "pc/console.h"

#include "pc/device.h"
#include "pc/error_numbers.h"
#include "pc/errors.h"
#include "pc/video.h"

namespace quorbit::pc {

Console::Console(Video& video, Device& device, ErrorPath& errors)
    : video_(video), device_(device), errors_(errors) {}

void Console::checkCell(int row, int column) const {
  if (row < 1 || row > video_.lines() || column < 1 || column > kColumns)
    throw PcError(kErrorIllegalFunctionCall);
}

void Console::setColor(int foreground, int background) {
  errors_.guarded([&] {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
      throw PcError(kErrorIllegalFunctionCall);
    // The background fills the high four bits and the foreground's low four bits the rest; a
    // foreground from 16 up also sets bit 7. Foreground 30 on background 1 gives 0x1E, then 0x9E.
    // Backgrounds 8 to 15 set that same bit by themselves.
    int attr = (background << 4) | (foreground & 15);
    if (foreground >= 16) attr |= 0x80;
    attribute_ = static_cast<std::uint8_t>(attr);
  });
}

void Console::locate(int row, int column) {
  errors_.guarded([&] {
    checkCell(row, column);
    video_.setCursorPosition(row - 1, column - 1);
  });
}

void Console::locate(int row, int column, bool cursorVisible) {
  locate(row, column);
  video_.setCursorVisible(cursorVisible);
}

void Console::showCursor(bool visible) { video_.setCursorVisible(visible); }

void Console::setCursorShape(int start, int end) {
  errors_.guarded([&] {
    if (start < 0 || start > 31 || end < 0 || end > 31) throw PcError(kErrorIllegalFunctionCall);
    video_.setCursorShape(start, end);
  });
}

int Console::row() const { return video_.cursorRow() + 1; }
int Console::column() const { return video_.cursorColumn() + 1; }

// Every byte becomes a cell, control codes included, so a line feed does not move to a new row.
// After the last column the text goes on at the start of the next row; on the bottom row nothing
// scrolls, and further text overwrites that row from its first column.
void Console::print(std::string_view text) {
  int row = video_.cursorRow();
  int column = video_.cursorColumn();
  const int last = video_.lines() - 1;
  if (row > last) row = last;
  for (unsigned char ch : text) {
    video_.setCell(0, column, row, MakeCell(ch, attribute_));
    if (++column == kColumns) {
      column = 0;
      if (row < last) ++row;
    }
  }
  video_.setCursorPosition(row, column);
}

int Console::readChar(int row, int column) const {
  return errors_.guarded(
      [&] {
        checkCell(row, column);
        return static_cast<int>(CellChar(video_.cell(0, column - 1, row - 1)));
      },
      0);
}

int Console::readAttribute(int row, int column) const {
  return errors_.guarded(
      [&] {
        checkCell(row, column);
        return static_cast<int>(CellAttr(video_.cell(0, column - 1, row - 1)));
      },
      0);
}

void Console::clear() {
  for (int r = 0; r < video_.lines(); ++r)
    for (int c = 0; c < kColumns; ++c) video_.setCell(0, c, r, MakeCell(' ', attribute_));
  video_.setCursorPosition(0, 0);
  // Whatever the program prints now on the cleared screen is what stays.
  video_.beginLastWords();
}

void Console::beep() { device_.beep(); }

}  // namespace quorbit::pc
