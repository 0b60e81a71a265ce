#pragma once
// The ordinary text output the program uses: colour, locate, print, read a
// cell back, clear, beep. Positions are 1-based (row 1 at the top). Works on
// video page 0.
#include <cstdint>
#include <string_view>

namespace quorbit::pc {

class Video;
class Device;
class ErrorPath;

class Console {
 public:
  Console(Video& video, Device& device, ErrorPath& errors);

  // foreground 0-31 (16-31: the colour - 16 with attribute bit 7 set),
  // background 0-15; anything else is error 5 and changes nothing.
  void setColor(int foreground, int background);
  std::uint8_t attribute() const { return attribute_; }

  // Row 1..lines, column 1..80, otherwise error 5.
  void locate(int row, int column);
  void locate(int row, int column, bool cursorVisible);
  void showCursor(bool visible);
  void setCursorShape(int start, int end);
  int row() const;     // CSRLIN
  int column() const;  // POS

  // Prints at the cursor in the current colour. Wraps at column 80; behind
  // the last cell of the screen the cursor stays on the last row, column 1:
  // the program's own printing never scrolls the screen.
  void print(std::string_view text);

  // The character or attribute of the cell at 1-based (row, column); error 5
  // outside the screen.
  int readChar(int row, int column) const;
  int readAttribute(int row, int column) const;

  // Clears rows 1..lines to spaces in the current colour, cursor home; the
  // program's last words begin there (see Video).
  void clear();
  void beep();

 private:
  void checkCell(int row, int column) const;  // error 5 outside the screen
  Video& video_;
  Device& device_;
  ErrorPath& errors_;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace quorbit::pc
