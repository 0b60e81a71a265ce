/*
 * Replays the renderer's output into a grid of cells that a test can compare with the intended
 * screen. Printable characters are decoded and stored at the cursor, while control sequences move
 * it, erase, or change the current colours. Cursor, colours and cells carry over from one feed to
 * the next, so output must be fed in the order it was rendered. Colours are turned back into PC
 * numbers, which lets the same comparison serve all colour modes.
 */
#pragma once
// A small terminal for the renderer's tests: it understands the sequences
// the renderer may send (cursor moves, SGR colours, erase, cursor style and
// visibility, UTF-8 text) and fails the test on anything else. It wraps like
// xterm with autowrap on, so a renderer that trusts the cursor after the
// last column goes wrong here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/received_csi.h"
#include "term/renderer.h"

namespace quorbit::term::test {

struct MiniCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // PC colours; -1 the terminal's default
  // The text colour counts even on a blank, where it can't be seen.
  bool operator==(const MiniCell&) const = default;
};

class MiniTerminal {
 public:
  MiniTerminal(int columns, int rows, ColorMode mode)
      : columns_(columns), rows_(rows), mode_(mode),
        cells_(static_cast<std::size_t>(columns * rows)) {}

  // Row comes first, and cells lie row by row: with 80 columns, at(1, 30) is cell 110. Nothing
  // checks the range.
  const MiniCell& at(int row, int column) const { return cells_[row * columns_ + column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStyle() const { return cursorStyle_; }
  std::string textOfRow(int row) const {
    std::string s;
    for (int c = 0; c < columns_; ++c) {
      char32_t ch = at(row, c).ch;
      s += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    return s;
  }

  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i);
      } else if (b == '\r') {
        column_ = 0, pendingWrap_ = false, ++i;
      } else if (b == '\n') {
        // On the last row the cursor stays put and nothing scrolls.
        if (row_ + 1 < rows_) ++row_;
        ++i;
      } else if (b == '\b') {
        if (pendingWrap_) pendingWrap_ = false;
        else if (column_ > 0) --column_;
        ++i;
      } else if (b < 0x20) {
        ADD_FAILURE() << "unexpected control " << int(b);
        ++i;
      } else {
        char32_t cp = 0;
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
        i += static_cast<std::size_t>(extra + 1);
        put(cp);
      }
    }
  }

 private:
  // Wrapping is delayed: a character in column 79 of 80 leaves the cursor there, and only the next
  // one goes to column 0 of the row below. On the last row it returns to column 0 of the same row.
  void put(char32_t cp) {
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 0;
      if (row_ + 1 < rows_) ++row_;
    }
    cells_[row_ * columns_ + column_] = MiniCell{cp, fg_, bg_};
    if (column_ + 1 == columns_) pendingWrap_ = true;
    else ++column_;
  }

  // Takes the index of the Esc and returns that of the next byte to read, past the Esc even on
  // failure, so feed can't loop forever.
  std::size_t escape(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      ADD_FAILURE() << "bare escape";
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params;
    while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) params += s[j++];
    // A sequence must arrive whole in one feed, as no part of it is kept for the next.
    if (j >= s.size()) {
      ADD_FAILURE() << "unfinished sequence";
      return j;
    }
    const quorbit::test::ReceivedCsi csi(params, s[j]);
    const char final = csi.final;
    const auto arg = [&](std::size_t k, int dflt) { return csi.arg(k, dflt); };
    // A colour change keeps a pending wrap; every other sequence cancels it, and this has to
    // happen before the cursor moves.
    pendingWrap_ = pendingWrap_ && final == 'm';
    if (csi.prefix == '?' && (final == 'h' || final == 'l') && arg(0, 0) == 25) {
      cursorVisible_ = final == 'h';
    } else if (csi.space && final == 'q') {
      cursorStyle_ = arg(0, 0);
    } else if (csi.moveCursor(row_, column_, rows_, columns_)) {
      // moved
    } else if (final == 'J' && arg(0, 0) == 2) {
      // Erased cells take the current colours, so a reset must come first if the terminal's own
      // are wanted.
      for (auto& c : cells_) c = MiniCell{U' ', fg_, bg_};
    } else if (final == 'm') {
      sgr(csi.numbers);
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << params << final;
    }
    return j + 1;
  }

  // Works through the numbers in order, as one sequence may set both colours. Each form is
  // accepted only in its own colour mode.
  void sgr(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      int v = n[k] < 0 ? 0 : n[k];
      if (v == 0) {
        fg_ = bg_ = -1;
      } else if ((v == 38 || v == 48) && k + 4 < n.size() + 0 && n[k + 1] == 2) {
        EXPECT_EQ(mode_, ColorMode::TrueColor);
        std::uint32_t rgb = static_cast<std::uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
        int pc = -1;
        for (int c = 0; c < 16; ++c) if (VgaRgb(c) == rgb) pc = c;
        EXPECT_GE(pc, 0) << "not a VGA colour";
        (v == 38 ? fg_ : bg_) = pc;
        // Skips the four numbers used; the loop's own step then reaches a following 48.
        k += 4;
      } else if ((v == 38 || v == 48) && k + 2 < n.size() && n[k + 1] == 5) {
        EXPECT_EQ(mode_, ColorMode::Palette256);
        int pc = -1;
        // Counting down lets the lowest PC colour win if several share an entry.
        for (int c = 15; c >= 0; --c) if (Palette256Index(c) == n[k + 2]) pc = c;
        EXPECT_GE(pc, 0) << "not the entry of a VGA colour";
        (v == 38 ? fg_ : bg_) = pc;
        k += 2;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || (v >= 40 && v <= 47) ||
                 (v >= 100 && v <= 107)) {
        EXPECT_EQ(mode_, ColorMode::Ansi16);
        bool bright = v >= 90;
        // The last digit is the ANSI colour in all four ranges. 104 gives 4, which is PC blue, 1;
        // bright adds 8, so the background becomes 9.
        int ansi = v % 10;
        int pc = 0;
        for (int c = 0; c < 8; ++c) if (AnsiIndex(c) == ansi) pc = c;
        bool background = (v >= 40 && v <= 47) || v >= 100;
        (background ? bg_ : fg_) = pc + (bright ? 8 : 0);
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;
      }
    }
  }

  int columns_, rows_;
  ColorMode mode_;
  std::vector<MiniCell> cells_;
  int row_ = 0, column_ = 0;
  // While this is set, column_ is the last column.
  bool pendingWrap_ = false;
  int fg_ = -1, bg_ = -1;
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
};

}  // namespace quorbit::term::test
