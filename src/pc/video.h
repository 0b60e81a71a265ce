#pragma once
// Text-mode video: two pages of 80 x 50 cells, the BIOS cursor, the line
// count, the blink/intensity switch and the display combination code.
#include <array>
#include <cstdint>
#include <vector>

namespace quorbit::pc {

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 50;
inline constexpr int kPageCells = kColumns * kMaxRows;

// A cell as a little-endian word: character low byte, attribute high byte.
inline constexpr std::uint16_t MakeCell(std::uint8_t character, std::uint8_t attribute) {
  return static_cast<std::uint16_t>(character | (attribute << 8));
}
inline constexpr std::uint8_t CellChar(std::uint16_t cell) { return cell & 0xFF; }
inline constexpr std::uint8_t CellAttr(std::uint16_t cell) { return cell >> 8; }

// One BIOS scroll of page 0: the 0-based inclusive rectangle moved by
// `rows` rows, up when positive, down when negative.
struct ScrollRecord {
  int top = 0, left = 0, bottom = 0, right = 0;
  int rows = 0;
};

class Video {
 public:
  // The scrolls kept for scrollsSince, those of one block one way one after
  // the other counted as one.
  static constexpr int kScrollsKept = 8;

  // colour false is a monochrome adapter: BIOS mode 7, segment B000h.
  explicit Video(bool color = true);

  // Video memory of page 0 or 1, 80 cells a row, row after row.
  std::uint16_t* page(int p) { return pages_[p & 1].data(); }
  const std::uint16_t* page(int p) const { return pages_[p & 1].data(); }
  std::uint16_t cell(int p, int column, int row) const { return page(p)[row * kColumns + column]; }
  void setCell(int p, int column, int row, std::uint16_t v) { page(p)[row * kColumns + column] = v; }

  // 25, 43 or 50 lines; any other count throws PcError 5. Setting the count
  // clears page 0 to white on black and homes the cursor; page 1 keeps its
  // contents.
  int lines() const { return lines_; }
  void setLines(int lines);

  int biosMode() const { return mode_; }  // INT 10h AH=0Fh: 3 colour text, 7 monochrome
  int displayCode() const;               // INT 10h AX=1A00h BL: 8 VGA colour, 7 VGA mono
  bool blinking() const { return blinking_; }
  void setBlinking(bool on) { blinking_ = on; }  // INT 10h AX=1003h BL=1/0
  // OUT to the CGA mode control register (3D8h): bit 5 is the blink enable.
  void writePort(int port, int value);

  // The BIOS cursor, 0-based.
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void setCursorPosition(int row, int column);
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  int cursorStart() const { return cursorStart_; }
  int cursorEnd() const { return cursorEnd_; }
  void setCursorShape(int start, int end) { cursorStart_ = start; cursorEnd_ = end; }

  // INT 10h AH=06h/07h with AL=1: moves the 0-based inclusive rectangle one
  // row up (down) on page 0 and blanks the row that comes free in attribute.
  void scrollUp(int top, int left, int bottom, int right, std::uint8_t attribute);
  void scrollDown(int top, int left, int bottom, int right, std::uint8_t attribute);
  // The scrolls of page 0, for a device that can move what it shows the
  // same way instead of drawing it again: how many there were so far, and
  // those after the first `since` of them, in order, one block scrolled
  // one way several times in a row as one scroll of as many rows. Nothing
  // when some of them are no longer kept.
  std::uint64_t scrollCount() const { return scrollCount_; }
  std::vector<ScrollRecord> scrollsSince(std::uint64_t since) const;

  void copyPage(int from, int to) { pages_[to & 1] = pages_[from & 1]; }

  // The program's last words: what it leaves on the screen for the user to
  // read once it has ended. They begin at a clear of the screen (a console
  // clear, a change of the line count) or where the program says so (before
  // the error report's message), and are the rows of page 0 that changed
  // since; none before they first begin.
  void beginLastWords();
  bool changedSinceLastWords(int row) const;

 private:
  std::array<std::array<std::uint16_t, kPageCells>, 2> pages_{};
  void recordScroll(int top, int left, int bottom, int right, int rows);
  // A kept scroll, and the number of the first BIOS scroll it holds.
  struct KeptScroll {
    ScrollRecord scroll;
    std::uint64_t first = 0;
  };
  std::array<KeptScroll, kScrollsKept> kept_{};
  std::uint64_t keptCount_ = 0;  // kept so far, the oldest overwritten
  std::uint64_t scrollCount_ = 0;
  std::uint64_t rowPrint(int row) const;
  // Each row of page 0 when they began, as a 64-bit fingerprint: a row that
  // changed since has another one (all but certainly), at a fraction of a
  // copy's memory.
  std::array<std::uint64_t, kMaxRows> atLastWords_{};
  bool lastWordsBegun_ = false;
  int lines_ = 25;
  int mode_ = 3;
  bool blinking_ = true;
  int cursorRow_ = 0, cursorColumn_ = 0;
  bool cursorVisible_ = true;
  int cursorStart_ = 6, cursorEnd_ = 7;
};

}  // namespace quorbit::pc
