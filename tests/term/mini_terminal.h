#pragma once
// A small terminal for the renderer's tests: it understands the sequences
// the renderer may send (cursor moves, SGR colours, erase, cursor style and
// visibility, UTF-8 text, a scroll region with left and right margins and
// its scrolls, erasing characters and repeating the last one) and fails the
// test on anything else. It wraps like xterm with autowrap on, so a
// renderer that trusts the cursor after the last column goes wrong here;
// while a scroll region or margins are set it takes nothing but their
// scrolls, colours and absolute moves, so a renderer that draws inside them
// fails too. Erasing and scrolling fill in the current colours only where it
// is told it has back colour erase; otherwise in its own (no PC colour).
//
// Played as the whole program's terminal it also takes the modes the
// device sets (autowrap off among them) and answers its questions as xterm
// does, through answers().
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/received_csi.h"
#include "term/cp437.h"
#include "term/renderer.h"

namespace quorbit::term::test {

struct MiniCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // PC colours; -1 the terminal's default
  bool operator==(const MiniCell&) const = default;
  // Whether the two look the same: a blank shows no foreground (terminals
  // differ in the one they give the cells they erase).
  bool looksLike(const MiniCell& o) const { return ch == o.ch && bg == o.bg && (ch == U' ' || fg == o.fg); }
};

inline void PrintTo(const MiniCell& cell, std::ostream* os) {
  *os << "U+" << std::hex << static_cast<std::uint32_t>(cell.ch) << std::dec << " in " << cell.fg << " on " << cell.bg;
}

struct MiniAbilities {
  bool backColorErase = true;
  bool margins = true;  // has DECLRMM and says so when asked
};

class MiniTerminal {
 public:
  MiniTerminal(int columns, int rows, ColorMode mode, MiniAbilities abilities = {}, bool wholeProgram = false)
      : columns_(columns), rows_(rows), mode_(mode), abilities_(abilities), wholeProgram_(wholeProgram),
        cells_(static_cast<std::size_t>(columns * rows)), bottom_(rows - 1), right_(columns - 1) {}

  const MiniCell& at(int row, int column) const { return cells_[row * columns_ + column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStyle() const { return cursorStyle_; }
  // No scroll region and no margins: the whole screen scrolls.
  bool wholeScreenScrolls() const { return !areaSet(); }
  bool marginsMode() const { return marginsMode_; }
  // What the terminal said back since the last call.
  std::string answers() {
    std::string a;
    a.swap(answers_);
    return a;
  }
  // The row as UTF-8, without its trailing blanks.
  std::string utf8Row(int row) const {
    std::string s;
    for (int c = 0; c < columns_; ++c) AppendUtf8(s, at(row, c).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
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
      if (b != 0x1b && b < 0x20) lastPrinted_ = 0;
      if (b == 0x1b) {
        i = escape(bytes, i);
      } else if (b == '\r') {
        inside("CR");
        column_ = 0, pendingWrap_ = false, ++i;
      } else if (b == '\n') {
        inside("LF");
        if (row_ + 1 < rows_) ++row_;
        ++i;
      } else if (b == '\b') {
        inside("BS");
        if (pendingWrap_) pendingWrap_ = false;
        else if (column_ > 0) --column_;
        ++i;
      } else if (b == 0x18 && wholeProgram_) {
        ++i;  // CAN: nothing half-written to end
      } else if ((b == 0x07 || b == 0x0e || b == 0x0f) && wholeProgram_) {
        ++i;  // the bell; G1 or G0 in use (only ASCII is drawn)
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
  bool areaSet() const { return top_ != 0 || bottom_ != rows_ - 1 || left_ != 0 || right_ != columns_ - 1; }
  // What only makes sense outside a scroll region and margins.
  void inside(const char* what) {
    if (areaSet()) ADD_FAILURE() << what << " inside a scroll region or margins";
  }
  MiniCell blank() const {
    return abilities_.backColorErase ? MiniCell{U' ', fg_, bg_} : MiniCell{U' ', -1, -1};
  }

  void put(char32_t cp) {
    inside("text");
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 0;
      if (row_ + 1 < rows_) ++row_;
    }
    cells_[row_ * columns_ + column_] = MiniCell{cp, fg_, bg_};
    lastPrinted_ = cp;
    if (column_ + 1 == columns_) pendingWrap_ = autowrap_;
    else ++column_;
  }

  // Rows top..bottom, columns left_..right_, moved n rows up (down when
  // negative), the rows that come free blank.
  void scroll(int n) {
    const int height = bottom_ - top_ + 1;
    auto row = [&](int r) { return cells_.begin() + r * columns_; };
    for (int step = 0; step < std::min(std::abs(n), height); ++step) {
      if (n > 0) {
        for (int r = top_; r < bottom_; ++r) std::copy(row(r + 1) + left_, row(r + 1) + right_ + 1, row(r) + left_);
        std::fill(row(bottom_) + left_, row(bottom_) + right_ + 1, blank());
      } else {
        for (int r = bottom_; r > top_; --r) std::copy(row(r - 1) + left_, row(r - 1) + right_ + 1, row(r) + left_);
        std::fill(row(top_) + left_, row(top_) + right_ + 1, blank());
      }
    }
  }

  void privateMode(int mode, bool on) {
    if (mode == 25) {
      cursorVisible_ = on;
    } else if (mode == 69 && abilities_.margins) {
      marginsMode_ = on;
      left_ = 0, right_ = columns_ - 1;
    } else if (mode == 7 && wholeProgram_) {
      autowrap_ = on;
    } else if (!wholeProgram_) {
      ADD_FAILURE() << "unexpected mode " << mode;
    }
  }

  std::size_t escape(std::string_view s, std::size_t i) {
    if (wholeProgram_ && i + 2 < s.size() && s[i + 1] == '(') return i + 3;  // a G0 character set
    if (wholeProgram_ && i + 1 < s.size() && s[i + 1] == 'P') {
      // A device control string (a question on a setting) up to its ST:
      // this terminal has no answer.
      const std::size_t st = s.find("\x1b\\", i + 2);
      return st == std::string_view::npos ? s.size() : st + 2;
    }
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      ADD_FAILURE() << "bare escape";
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params;
    while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) params += s[j++];
    if (j >= s.size()) {
      ADD_FAILURE() << "unfinished sequence";
      return j;
    }
    const quorbit::test::ReceivedCsi csi(params, s[j]);
    const char final = csi.final;
    const auto arg = [&](std::size_t k, int dflt) { return csi.arg(k, dflt); };
    const bool priv = csi.prefix != 0;
    const bool question = csi.prefix == '?';
    const bool dollar = !params.empty() && params.back() == '$';
    pendingWrap_ = pendingWrap_ && final == 'm';
    // REP repeats what was printed just before it; any other sequence
    // leaves nothing to repeat.
    const char32_t repeat = lastPrinted_;
    lastPrinted_ = 0;
    if (!priv && std::string_view("ABCD").find(final) != std::string_view::npos) inside("a relative move");
    if (question && !dollar && (final == 'h' || final == 'l')) {
      privateMode(arg(0, 0), final == 'h');
    } else if (csi.space && final == 'q') {
      cursorStyle_ = arg(0, 0);
    } else if (question && dollar && final == 'p' && wholeProgram_) {
      // DECRQM: 2, reset but known; 0, not known.
      answers_ += "\x1b[?" + std::to_string(arg(0, 0)) + ";" +
                  (arg(0, 0) == 69 && abilities_.margins ? "2" : "0") + "$y";
    } else if (!priv && final == 'n' && arg(0, 0) == 6 && wholeProgram_) {
      answers_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(column_ + 1) + "R";
    } else if (!priv && final == 'c' && wholeProgram_) {
      answers_ += "\x1b[?62;22c";
    } else if (priv && (final == 'u' || final == 't') && wholeProgram_) {
      // The kitty keyboard protocol: this terminal has none.
    } else if (!priv && final == 't' && wholeProgram_) {
      // Window sizes: this one keeps its own.
    } else if (((question && (final == 's' || final == 'r')) || (!priv && final == 'l')) && wholeProgram_) {
      // Private modes saved and put back, insert mode off: nothing drawn.
    } else if (csi.moveCursor(row_, column_, rows_, columns_)) {
      // moved
    } else if (final == 'J' && arg(0, 0) == 2) {
      inside("erasing the screen");
      for (auto& c : cells_) c = blank();
    } else if (final == 'J' && arg(0, 0) == 0 && wholeProgram_) {
      for (int k = row_ * columns_ + column_; k < columns_ * rows_; ++k) cells_[k] = blank();
    } else if (final == 'K' && arg(0, 0) == 0) {
      inside("erasing a line");
      std::fill(cells_.begin() + row_ * columns_ + column_, cells_.begin() + (row_ + 1) * columns_, blank());
    } else if (final == 'X') {
      inside("erasing characters");
      const int end = std::min(columns_, column_ + arg(0, 1));
      std::fill(cells_.begin() + row_ * columns_ + column_, cells_.begin() + row_ * columns_ + end, blank());
    } else if (final == 'b' && !priv) {
      if (repeat == 0) ADD_FAILURE() << "REP with nothing printed just before it";
      for (int k = 0; k < arg(0, 1) && repeat != 0; ++k) put(repeat);
    } else if (final == 'r' && !priv) {
      const int top = arg(0, 1) - 1, bottom = arg(1, rows_) - 1;
      if (top < 0 || bottom >= rows_ || top >= bottom) ADD_FAILURE() << "scroll region " << top << ".." << bottom;
      top_ = std::clamp(top, 0, rows_ - 1), bottom_ = std::clamp(bottom, top_, rows_ - 1);
      row_ = column_ = 0;
    } else if (final == 's' && !priv && marginsMode_) {
      const int left = arg(0, 1) - 1, right = arg(1, columns_) - 1;
      if (left < 0 || right >= columns_ || left >= right) ADD_FAILURE() << "margins " << left << ".." << right;
      left_ = std::clamp(left, 0, columns_ - 1), right_ = std::clamp(right, left_, columns_ - 1);
      row_ = column_ = 0;
    } else if ((final == 'S' || final == 'T') && !priv) {
      scroll(final == 'S' ? arg(0, 1) : -arg(0, 1));
    } else if (final == 'm') {
      sgr(csi.numbers);
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << params << final;
    }
    return j + 1;
  }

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
        k += 4;
      } else if ((v == 38 || v == 48) && k + 2 < n.size() && n[k + 1] == 5) {
        EXPECT_EQ(mode_, ColorMode::Palette256);
        int pc = -1;
        for (int c = 15; c >= 0; --c) if (Palette256Index(c) == n[k + 2]) pc = c;
        EXPECT_GE(pc, 0) << "not the entry of a VGA colour";
        (v == 38 ? fg_ : bg_) = pc;
        k += 2;
      } else if ((v == 39 || v == 49) && wholeProgram_) {
        (v == 39 ? fg_ : bg_) = -1;  // as a terminal writes its own screen out
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || (v >= 40 && v <= 47) ||
                 (v >= 100 && v <= 107)) {
        EXPECT_EQ(mode_, ColorMode::Ansi16);
        bool bright = v >= 90;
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
  MiniAbilities abilities_;
  bool wholeProgram_;
  std::vector<MiniCell> cells_;
  int row_ = 0, column_ = 0;
  bool pendingWrap_ = false;
  bool autowrap_ = true;
  int fg_ = -1, bg_ = -1;
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
  // The scroll region and margins, 0-based and inclusive.
  int top_ = 0, bottom_, left_ = 0, right_;
  bool marginsMode_ = false;
  char32_t lastPrinted_ = 0;  // the character printed just before, for REP
  std::string answers_;
};

}  // namespace quorbit::term::test
