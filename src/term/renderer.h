#pragma once
// Draws the PC's text screen into a terminal: page 0 at the top-left,
// sending only what changed since the last frame, with the shortest cursor
// moves and colour changes it can find; where the terminal can, it moves
// blocks of rows that scrolled and repeats or erases runs of like cells
// instead of sending them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/vga_palette.h"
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
  // The BIOS scrolls since the frame before, oldest first: what moved, so
  // that the terminal can move it too instead of being sent it again. Only
  // a hint: what the terminal ends with is the frame either way.
  std::span<const pc::ScrollRecord> scrolls;
};

// What a terminal can do besides writing cells and moving the cursor, as far
// as the renderer makes use of it.
struct TerminalAbilities {
  bool scrollRegion = false;     // DECSTBM, and scrolling it up (SU) and down (SD)
  bool margins = false;          // left and right margins (DECLRMM, DECSLRM)
  bool backColorErase = false;   // erasing fills in the current background
  bool eraseLine = false;        // EL
  bool eraseCharacters = false;  // ECH
  bool repeatCharacter = false;  // REP
};

// The SGR sequence that sets PC colours (0-15) for foreground and/or
// background; nothing when neither is set.
void AppendColor(std::string& out, int foreground, int background, bool setForeground,
                  bool setBackground, ColorMode mode);
// ANSI colour index (0-7) of PC colour k (0-7).
int AnsiIndex(int pcColor);
// 0xRRGGBB of PC colour k (0-15) in the VGA palette.
using pc::VgaRgb;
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
  explicit Renderer(ColorMode mode, TerminalAbilities abilities = {}) : mode_(mode), abilities_(abilities) {}

  ColorMode mode() const { return mode_; }
  void setAbilities(const TerminalAbilities& abilities) { abilities_ = abilities; }
  const TerminalAbilities& abilities() const { return abilities_; }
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
  // The whole screen erased, in the frame's commonest blank where that
  // leaves the terminal's own part beyond the screen as it is.
  void clearScreen(const Frame& frame, int rows, std::string& out);
  // The blocks of rows the frame's scrolls moved, moved in the terminal.
  void moveBlocks(const Frame& frame, int rows, std::string& out);
  void moveBlock(const Frame& frame, const pc::ScrollRecord& block, std::string& out);
  // Every cell the terminal does not show as the frame has it.
  void drawCells(const Frame& frame, int rows, std::string& out);
  // From column c of row r on, the run of cells like want[c]: written cell
  // by cell, repeated or erased, whichever is shortest. Returns the column
  // after the cells it has brought up to date.
  int drawRun(int r, int c, const std::array<std::uint16_t, pc::kColumns>& want, std::string& out);
  void markShown(int row, int from, int to, std::uint16_t cell);

  ColorMode mode_;
  TerminalAbilities abilities_;
  const Utf8Glyphs* glyphs_ = &Cp437Glyphs();  // a pointer: a frame is tried on a copy
  int termColumns_ = 80, termRows_ = 25;
  bool notice_ = false;
  bool valid_ = false;  // shown_ holds what the terminal shows
  int shownRows_ = 0;
  std::array<std::uint16_t, pc::kPageCells> shown_{};
  // Cells whose content the terminal alone knows (filled in its own
  // colours): drawn whatever the frame holds. A row's flag: one of its
  // cells is.
  std::array<bool, pc::kPageCells> stale_{};
  std::array<bool, pc::kMaxRows> staleRow_{};
  bool marginsMode_ = false;  // DECLRMM is set in the terminal
  // The terminal's cursor, as far as it is known.
  bool rowKnown_ = false, columnKnown_ = false;
  int row_ = 0, column_ = 0;
  int foreground_ = -1, background_ = -1;  // -1: not a PC colour
  int cursorShown_ = -1;                   // -1 unknown, 0 hidden, 1 shown
  int cursorStyle_ = -1;
};

}  // namespace quorbit::term
