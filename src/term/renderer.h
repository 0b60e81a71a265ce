#pragma once
// Draws the PC's text screen into a terminal: page 0 at the top-left,
// sending only what changed since the last frame, with the shortest cursor
// moves and colour changes it can find.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/video.h"
#include "term/cp437.h"

namespace quorbit::term {

enum class ColorMode {
  Ansi16,      // the 16 ANSI colours, PC order mapped to ANSI order
  Palette256,  // the VGA palette through the nearest colours of the 256-colour cube and greys
  TrueColor,   // the exact VGA palette as 24-bit colours
};

// What one frame shows.
struct Frame {
  const std::uint16_t* cells = nullptr;  // 80 cells a row, `rows` rows
  int rows = 25;
  bool cursorVisible = false;
  int cursorRow = 0, cursorColumn = 0;  // 0-based
  int cursorStart = 6, cursorEnd = 7;   // scan lines of the cursor shape
  // The mouse cursor: the cell under the pointer as the driver's masks make
  // it (character and attribute AND screen mask, XOR cursor mask).
  bool mouseShown = false;
  int mouseColumn = 0, mouseRow = 0;
  std::uint16_t mouseScreenMask = 0xFFFF, mouseCursorMask = 0xFF00;
};

// The SGR sequence that sets PC colours (0-15) for foreground and/or
// background; nothing when neither is set.
void AppendColor(std::string& out, int foreground, int background, bool setForeground,
                  bool setBackground, ColorMode mode);
// ANSI colour index (0-7) of PC colour k (0-7).
int AnsiIndex(int pcColor);
// 0xRRGGBB of PC colour k (0-15) in the VGA palette.
std::uint32_t VgaRgb(int pcColor);
// 0xRRGGBB of entry 16-255 of the 256-colour palette (the 6 x 6 x 6 cube,
// then the 24 greys), as xterm and the terminals after it define them.
std::uint32_t Palette256Rgb(int index);
// The entry of 16-255 nearest to rgb (the least squared distance; the lower
// entry on a tie). The first 16 entries are left out: they are the user's
// theme, not fixed colours.
int Nearest256(std::uint32_t rgb);
// Entry of the 256-colour palette that shows PC colour k (0-15).
int Palette256Index(int pcColor);
// The mode for a terminal whose terminfo entry declares terminfoColors
// (kNoTerminfoEntry from terminfo.h when there is none; then TERM's name
// tells), and that says COLORTERM: 24-bit where COLORTERM asks for it, 256
// colours where the terminal has them, otherwise the 16 ANSI colours.
ColorMode ChooseColorMode(int terminfoColors, const char* term, const char* colorterm);

// What a terminal of columns x rows too small for the screen shows instead:
// the size needed and the size it has, wrapped to its width, or as much of
// it as its height can hold, down to 1 x 1. Lines without trailing blanks.
std::vector<std::string> NoticeLines(int neededRows, int columns, int rows);

// The DECSCUSR shape for a BIOS cursor shape: 1 blinking block, 3 blinking
// underline.
int CursorStyle(int start, int end);

class Renderer {
 public:
  explicit Renderer(ColorMode mode) : mode_(mode) {}

  ColorMode mode() const { return mode_; }
  // The terminal's size; a change repaints the whole screen.
  void setTerminalSize(int columns, int rows);
  int terminalColumns() const { return termColumns_; }
  int terminalRows() const { return termRows_; }
  // The terminal lost what it showed (a shell ran, it was resized): the
  // next frame is drawn in full.
  void invalidate();
  // Appends to out what brings the terminal from the last frame to this one.
  void render(const Frame& frame, std::string& out);
  // True while the terminal is too small and shows the notice instead.
  bool showingNotice() const { return notice_; }
  // Whether a screen of `rows` lines is too big for the terminal.
  bool tooSmallFor(int rows) const;
  // Whether a cursor style was sent since the terminal was last invalidated.
  bool cursorStyled() const { return cursorStyle_ >= 0; }

 private:
  void moveTo(int row, int column, std::string& out);
  void setColor(std::uint8_t attribute, std::string& out);
  void putCell(int row, int column, std::uint16_t cell, std::string& out);
  std::string candidateMove(int row, int column) const;

  ColorMode mode_;
  const Utf8Glyphs& glyphs_ = Cp437Glyphs();
  int termColumns_ = 80, termRows_ = 25;
  bool notice_ = false;
  bool valid_ = false;  // shown_ holds what the terminal shows
  int shownRows_ = 0;
  std::array<std::uint16_t, pc::kPageCells> shown_{};
  // The terminal's cursor, as far as it is known.
  bool rowKnown_ = false, columnKnown_ = false;
  int row_ = 0, column_ = 0;
  int foreground_ = -1, background_ = -1;  // -1: not a PC colour
  int cursorShown_ = -1;                   // -1 unknown, 0 hidden, 1 shown
  int cursorStyle_ = -1;
};

}  // namespace quorbit::term
