#include "term/renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "term/cp437.h"
#include "term/terminfo.h"

namespace quorbit::term {

namespace {

constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// The six levels of each channel in the colour cube.
constexpr int kCubeLevel[6] = {0, 95, 135, 175, 215, 255};

std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

long Distance(std::uint32_t a, std::uint32_t b) {
  long d = 0;
  for (int shift : {16, 8, 0}) {
    const long c = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
    d += c * c;
  }
  return d;
}

// Worked out once: the palette entry of each PC colour.
const std::array<int, 16>& PcTo256() {
  static const std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    for (int k = 0; k < 16; ++k) t[k] = Nearest256(VgaRgb(k));
    return t;
  }();
  return table;
}

// CSI n <final>, with n left out where it is 1.
void AppendCsiCount(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

void FormatColorPart(std::string& out, int color, bool background, ColorMode mode) {
  if (mode == ColorMode::Palette256) {
    out += background ? "48;5;" : "38;5;";
    AppendNumber(out, PcTo256()[color & 15]);
    return;
  }
  if (mode == ColorMode::TrueColor) {
    std::uint32_t rgb = VgaRgb(color);
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, static_cast<int>(rgb >> 16));
    out += ';';
    AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  int base = (color & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
  AppendNumber(out, base + kAnsiOrder[color & 7]);
}

// The SGR parameters of every PC colour, as foreground and as background,
// in every mode, formatted once: a repaint copies them instead of turning
// numbers into text for each colour change.
struct ColorParts {
  ColorParts() {
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Palette256, ColorMode::TrueColor})
      for (int background = 0; background < 2; ++background)
        for (int color = 0; color < 16; ++color)
          FormatColorPart(text[static_cast<int>(mode)][background][color], color, background != 0, mode);
  }
  std::array<std::array<std::array<std::string, 16>, 2>, 3> text;
};

const std::string& ColorPart(int color, bool background, ColorMode mode) {
  static const ColorParts parts;
  return parts.text[static_cast<int>(mode)][background ? 1 : 0][color & 15];
}

}  // namespace

int AnsiIndex(int pcColor) { return kAnsiOrder[pcColor & 7]; }

std::uint32_t Palette256Rgb(int index) {
  if (index < 16 || index > 255) return 0;
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return Rgb(grey, grey, grey);
  }
  const int cube = index - 16;
  return Rgb(kCubeLevel[cube / 36], kCubeLevel[cube / 6 % 6], kCubeLevel[cube % 6]);
}

int Nearest256(std::uint32_t rgb) {
  // The squared distance is a sum over the channels, so the nearest entry of
  // the cube takes each channel's nearest level (the lower on a tie, which
  // is also the lower entry). The cube comes before the greys, so a grey
  // wins only when it is nearer still.
  int best = 16;
  for (int shift : {16, 8, 0}) {
    const int value = static_cast<int>((rgb >> shift) & 0xFF);
    int level = 0;
    for (int l = 1; l < 6; ++l)
      if (std::abs(kCubeLevel[l] - value) < std::abs(kCubeLevel[level] - value)) level = l;
    best += level * (shift == 16 ? 36 : shift == 8 ? 6 : 1);
  }
  long bestDistance = Distance(rgb, Palette256Rgb(best));
  for (int i = 232; i < 256; ++i) {
    const long d = Distance(rgb, Palette256Rgb(i));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int Palette256Index(int pcColor) { return PcTo256()[pcColor & 15]; }

ColorMode ChooseColorMode(int terminfoColors, const char* term, const char* colorterm) {
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColorMode::TrueColor;
  // A terminal without an entry here (a remote TERM) still names its colours.
  if (terminfoColors == kNoTerminfoEntry && term &&
      std::string_view(term).find("256color") != std::string_view::npos)
    return ColorMode::Palette256;
  return terminfoColors >= 256 ? ColorMode::Palette256 : ColorMode::Ansi16;
}

void AppendColor(std::string& out, int foreground, int background, bool setForeground,
                  bool setBackground, ColorMode mode) {
  if (!setForeground && !setBackground) return;
  out += "\x1b[";
  if (setForeground) out += ColorPart(foreground, false, mode);
  if (setForeground && setBackground) out += ';';
  if (setBackground) out += ColorPart(background, true, mode);
  out += 'm';
}

namespace {

using Words = std::vector<std::string>;

// The words wrapped at blanks to width columns; a word wider than that (a
// size, "80 x 25", is one word) is cut into pieces of the width, without
// blanks at their ends.
std::vector<std::string> Wrap(const Words& words, int width) {
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= w) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    for (std::size_t at = 0; at < word.size();) {
      while (at < word.size() && word[at] == ' ') ++at;
      if (at >= word.size()) break;
      std::string piece = word.substr(at, w);
      at += piece.size();
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      if (at < word.size()) {
        lines.push_back(piece);
      } else {
        line = piece;
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Size(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

}  // namespace

std::vector<std::string> NoticeLines(int neededRows, int columns, int rows) {
  const std::string need = Size(pc::kColumns, neededRows);
  // From the whole notice down to the bare size: the first that fits.
  const Words texts[] = {
      {"Quorbit", "needs", "a", "terminal", "of", need, "(this", "one", "is", Size(columns, rows) + ")"},
      {"Quorbit", "needs", need},
      {"Needs", need},
      {need},
      {std::to_string(pc::kColumns) + "x" + std::to_string(neededRows)},
  };
  const auto height = static_cast<std::size_t>(std::max(rows, 1));
  std::vector<std::string> lines;
  for (const Words& text : texts) {
    lines = Wrap(text, columns);
    if (lines.size() <= height) return lines;
  }
  lines.resize(height);
  return lines;
}

bool Renderer::tooSmallFor(int rows) const {
  return termColumns_ < pc::kColumns || termRows_ < std::clamp(rows, 1, pc::kMaxRows);
}

int CursorStyle(int start, int /*end*/) {
  // A shape that starts in the lower half of the cell is the underline
  // (6-7, 5-7); one that starts near the top is the block (1-7, 0-7).
  return (start & 0x1F) >= 4 ? 3 : 1;
}

void Renderer::setTerminalSize(int columns, int rows) {
  if (columns == termColumns_ && rows == termRows_) return;
  termColumns_ = columns;
  termRows_ = rows;
  invalidate();
}

void Renderer::invalidate() {
  valid_ = false;
  notice_ = false;
  marginsMode_ = false;
  rowKnown_ = columnKnown_ = false;
  foreground_ = background_ = -1;
  cursorShown_ = -1;
  cursorStyle_ = -1;
}

std::string Renderer::candidateMove(int row, int column) const {
  // Absolute position: CSI row ; column H, with the parts that are 1 left out.
  std::string best = "\x1b[";
  if (row > 0) AppendNumber(best, row + 1);
  if (column > 0) {
    best += ';';
    AppendNumber(best, column + 1);
  }
  best += 'H';
  if (!rowKnown_) return best;

  auto horizontal = [&](int from, bool known) {
    std::string h;
    if (known && from == column) return h;
    std::string viaReturn = "\r";
    if (column > 0) AppendCsiCount(viaReturn, column, 'C');
    if (!known) return viaReturn;
    if (column > from) {
      AppendCsiCount(h, column - from, 'C');
    } else if (from - column <= 3) {
      h.assign(static_cast<std::size_t>(from - column), '\b');
    } else {
      AppendCsiCount(h, from - column, 'D');
    }
    return viaReturn.size() < h.size() ? viaReturn : h;
  };
  std::string vertical;
  if (row > row_) {
    int n = row - row_;
    std::string csi;
    AppendCsiCount(csi, n, 'B');
    vertical = n < static_cast<int>(csi.size()) ? std::string(static_cast<std::size_t>(n), '\n') : csi;
  } else if (row < row_) {
    AppendCsiCount(vertical, row_ - row, 'A');
  }
  std::string relative = vertical + horizontal(column_, columnKnown_);
  return relative.size() < best.size() ? relative : best;
}

void Renderer::moveTo(int row, int column, std::string& out) {
  if (rowKnown_ && columnKnown_ && row == row_ && column == column_) return;
  std::string move = candidateMove(row, column);
  // Going right along the row, sending the cells in between again can be
  // shorter than a move, when they need no colour change.
  if (rowKnown_ && columnKnown_ && row == row_ && column > column_) {
    std::string again;
    bool fits = true;
    for (int c = column_; c < column && fits; ++c) {
      std::uint16_t shown = shown_[row * pc::kColumns + c];
      std::uint8_t attr = pc::CellAttr(shown);
      fits = !stale_[row * pc::kColumns + c] && (attr & 15) == foreground_ && (attr >> 4) == background_;
      if (fits) again += Cp437Utf8(pc::CellChar(shown));
      fits = fits && again.size() < move.size();
    }
    if (fits) move = again;
  }
  out += move;
  row_ = row;
  column_ = column;
  rowKnown_ = columnKnown_ = true;
}

void Renderer::setColor(std::uint8_t attribute, std::string& out) {
  int fg = attribute & 15, bg = attribute >> 4;
  if (fg == foreground_ && bg == background_) return;  // most cells: the colours of the one before
  AppendColor(out, fg, bg, fg != foreground_, bg != background_, mode_);
  foreground_ = fg;
  background_ = bg;
}

void Renderer::putCell(int row, int column, std::uint16_t cell, std::string& out) {
  setColor(pc::CellAttr(cell), out);
  out += (*glyphs_)[pc::CellChar(cell)];
  shown_[row * pc::kColumns + column] = cell;
  stale_[row * pc::kColumns + column] = false;
  if (column + 1 >= pc::kColumns) {
    // At the right edge the terminal may hold the cursor in its last column
    // or a pending wrap: only the row is certain.
    columnKnown_ = false;
  } else {
    column_ = column + 1;
  }
}

namespace {

// The bytes of CSI n <final> as AppendCsiCount writes it.
std::size_t CsiCountLength(int n) { return n == 1 ? 3 : 3 + std::to_string(n).size(); }

// After an erase the cursor stays where it was: about what a move past the
// erased cells costs.
constexpr std::size_t kMoveAfterErase = 4;

// The attribute most cells of the rectangle have (the lowest on a tie);
// with blanksOnly, of its blank cells only, and -1 when it has none.
int CommonestAttribute(const std::uint16_t* cells, int top, int bottom, int left, int right, bool blanksOnly) {
  std::array<int, 256> count{};
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const std::uint16_t cell = cells[r * pc::kColumns + c];
      if (!blanksOnly || pc::CellChar(cell) == ' ') ++count[pc::CellAttr(cell)];
    }
  const auto most = std::max_element(count.begin(), count.end());
  return *most == 0 ? -1 : static_cast<int>(most - count.begin());
}

}  // namespace

void Renderer::markShown(int row, int from, int to, std::uint16_t cell) {
  for (int c = from; c <= to; ++c) {
    shown_[row * pc::kColumns + c] = cell;
    stale_[row * pc::kColumns + c] = false;
  }
}

void Renderer::clearScreen(const Frame& frame, int rows, std::string& out) {
  out += "\x1b[0m";
  foreground_ = background_ = -1;
  // Erasing in the current background paints the terminal's own part beyond
  // the screen too: only where there is none.
  int fill = -1;
  if (abilities_.backColorErase && termColumns_ == pc::kColumns && termRows_ == rows)
    fill = CommonestAttribute(frame.cells, 0, rows - 1, 0, pc::kColumns - 1, true);
  if (fill >= 0) setColor(static_cast<std::uint8_t>(fill), out);
  out += "\x1b[H\x1b[2J";
  rowKnown_ = columnKnown_ = true;
  row_ = column_ = 0;
  const std::uint16_t blank = pc::MakeCell(' ', static_cast<std::uint8_t>(std::max(fill, 0)));
  std::fill_n(shown_.begin(), rows * pc::kColumns, blank);
  std::fill_n(stale_.begin(), rows * pc::kColumns, fill < 0);
  std::fill_n(staleRow_.begin(), rows, fill < 0);
}

void Renderer::moveBlocks(const Frame& frame, int rows, std::string& out) {
  for (pc::ScrollRecord b : frame.scrolls) {
    b.top = std::max(b.top, 0);
    b.bottom = std::min(b.bottom, rows - 1);
    b.left = std::max(b.left, 0);
    b.right = std::min(b.right, pc::kColumns - 1);
    // Moved by its height or more, a block has nothing left to move.
    if (b.top < b.bottom && b.left <= b.right && b.rows != 0 && std::abs(b.rows) <= b.bottom - b.top)
      moveBlock(frame, b, out);
  }
}

void Renderer::moveBlock(const Frame& frame, const pc::ScrollRecord& b, std::string& out) {
  const bool up = b.rows > 0;
  const int count = std::abs(b.rows);
  // A block narrower than the screen moves inside margins where the
  // terminal has them (margins are two columns apart at least); otherwise
  // whole rows move, and what moved beside the block is drawn again (the
  // comparison with drawing it all decides).
  const bool margins = (b.left > 0 || b.right < pc::kColumns - 1) && b.left < b.right && abilities_.margins;
  const int left = margins ? b.left : 0, right = margins ? b.right : pc::kColumns - 1;
  const int freeTop = up ? b.bottom - count + 1 : b.top;
  const int freeBottom = up ? b.bottom : b.top + count - 1;
  // The rows that come free are blank in the current colours (with back
  // colour erase) or in the terminal's own: the colours the frame draws
  // them in, where that is known to work, so that their blanks are done.
  int fill = -1;
  if (!margins && termColumns_ > pc::kColumns) {
    // Whole rows are wider than the screen: beyond it they stay in the
    // terminal's own colours.
    if (foreground_ != -1 || background_ != -1) out += "\x1b[0m";
    foreground_ = background_ = -1;
  } else if (abilities_.backColorErase) {
    fill = CommonestAttribute(frame.cells, freeTop, freeBottom, left, right, false);
    setColor(static_cast<std::uint8_t>(fill), out);
  }
  if (margins && !marginsMode_) {
    out += "\x1b[?69h";
    marginsMode_ = true;
  }
  const auto pair = [&out](int a, int z, char final) {
    out += "\x1b[";
    AppendNumber(out, a + 1);
    out += ';';
    AppendNumber(out, z + 1);
    out += final;
  };
  pair(b.top, b.bottom, 'r');
  if (margins) pair(left, right, 's');
  AppendCsiCount(out, count, up ? 'S' : 'T');
  // Reset at once: the moves and the text that follow know nothing of them.
  if (margins) out += "\x1b[s";
  out += "\x1b[r";
  rowKnown_ = columnKnown_ = false;

  const int width = right - left + 1;
  const auto move = [&](int from, int to) {
    std::copy_n(&shown_[from * pc::kColumns + left], width, &shown_[to * pc::kColumns + left]);
    std::copy_n(&stale_[from * pc::kColumns + left], width, &stale_[to * pc::kColumns + left]);
  };
  if (up) {
    for (int r = b.top; r + count <= b.bottom; ++r) move(r + count, r);
  } else {
    for (int r = b.bottom; r - count >= b.top; --r) move(r - count, r);
  }
  for (int r = freeTop; r <= freeBottom; ++r) {
    std::fill_n(&shown_[r * pc::kColumns + left], width, pc::MakeCell(' ', static_cast<std::uint8_t>(std::max(fill, 0))));
    std::fill_n(&stale_[r * pc::kColumns + left], width, fill < 0);
  }
  for (int r = b.top; r <= b.bottom; ++r)
    staleRow_[r] = std::any_of(&stale_[r * pc::kColumns], &stale_[(r + 1) * pc::kColumns], [](bool x) { return x; });
}

int Renderer::drawRun(int r, int c, const std::array<std::uint16_t, pc::kColumns>& want, std::string& out) {
  const std::uint16_t cell = want[c];
  const int at = r * pc::kColumns;
  int end = c;  // the run of cells like this one
  while (end + 1 < pc::kColumns && want[end + 1] == cell) ++end;
  int last = c;  // the last of them the terminal does not show so yet
  for (int k = c + 1; k <= end; ++k)
    if (stale_[at + k] || shown_[at + k] != cell) last = k;
  const int n = last - c + 1;
  enum class Way { Cells, Repeat, EraseLine, EraseCharacters } way = Way::Cells;
  const std::string_view glyph = (*glyphs_)[pc::CellChar(cell)];
  // Cell by cell it costs at most the glyphs (the colours are set once
  // whichever way).
  std::size_t best = static_cast<std::size_t>(n) * glyph.size();
  const auto consider = [&](bool can, std::size_t cost, Way w) {
    if (can && cost < best) {
      best = cost;
      way = w;
    }
  };
  if (n > 1) {
    consider(abilities_.repeatCharacter, glyph.size() + CsiCountLength(n - 1), Way::Repeat);
    // Erased cells are blanks in the current colours.
    const bool erase = glyph == " " && abilities_.backColorErase;
    consider(erase && abilities_.eraseLine && end == pc::kColumns - 1 && termColumns_ == pc::kColumns, 3,
             Way::EraseLine);
    consider(erase && abilities_.eraseCharacters, CsiCountLength(n) + kMoveAfterErase, Way::EraseCharacters);
  }
  moveTo(r, c, out);
  switch (way) {
    case Way::Cells:
      for (int k = c; k <= last; ++k) {
        if (!stale_[at + k] && shown_[at + k] == cell) continue;
        moveTo(r, k, out);
        putCell(r, k, cell, out);
      }
      return last + 1;
    case Way::Repeat:
      putCell(r, c, cell, out);
      AppendCsiCount(out, n - 1, 'b');
      markShown(r, c, last, cell);
      if (last + 1 >= pc::kColumns) {
        columnKnown_ = false;
      } else {
        column_ = last + 1;
      }
      return last + 1;
    case Way::EraseLine:
      setColor(pc::CellAttr(cell), out);
      out += "\x1b[K";
      markShown(r, c, end, cell);
      return end + 1;
    case Way::EraseCharacters:
      setColor(pc::CellAttr(cell), out);
      AppendCsiCount(out, n, 'X');
      markShown(r, c, last, cell);
      return last + 1;
  }
  return c + 1;
}

void Renderer::drawCells(const Frame& frame, int rows, std::string& out) {
  const bool mouse = frame.mouseShown && frame.mouseRow >= 0 && frame.mouseRow < rows &&
                     frame.mouseColumn >= 0 && frame.mouseColumn < pc::kColumns;
  // Runs of like cells are worth a look only where the terminal can repeat
  // or erase them.
  const bool runs = abilities_.repeatCharacter ||
                    (abilities_.backColorErase && (abilities_.eraseLine || abilities_.eraseCharacters));
  std::array<std::uint16_t, pc::kColumns> want;
  for (int r = 0; r < rows; ++r) {
    // Most updates change a row or two: a row as it was shown, without the
    // mouse cursor in it, is passed over whole.
    const std::uint16_t* row = frame.cells + r * pc::kColumns;
    const bool mouseRow = mouse && frame.mouseRow == r;
    if (!staleRow_[r] && !mouseRow &&
        std::memcmp(row, shown_.data() + r * pc::kColumns, pc::kColumns * sizeof *row) == 0)
      continue;
    std::copy_n(row, pc::kColumns, want.begin());
    if (mouseRow) {
      std::uint16_t& cell = want[frame.mouseColumn];
      cell = static_cast<std::uint16_t>((cell & frame.mouseScreenMask) ^ frame.mouseCursorMask);
    }
    for (int c = 0; c < pc::kColumns;) {
      const int i = r * pc::kColumns + c;
      if (!stale_[i] && shown_[i] == want[c]) {
        ++c;
      } else if (runs && c + 1 < pc::kColumns && want[c + 1] == want[c]) {
        c = drawRun(r, c, want, out);
      } else {
        // Most cells follow the one before: the cursor is there already.
        if (!(rowKnown_ && columnKnown_ && row_ == r && column_ == c)) moveTo(r, c, out);
        putCell(r, c, want[c], out);
        ++c;
      }
    }
    staleRow_[r] = false;
  }
}

void Renderer::render(const Frame& frame, std::string& out) {
  const int rows = std::clamp(frame.rows, 1, pc::kMaxRows);
  if (tooSmallFor(rows)) {
    if (notice_) return;
    invalidate();
    notice_ = true;
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    const std::vector<std::string> lines = NoticeLines(rows, termColumns_, termRows_);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += lines[i];
    }
    cursorShown_ = 0;
    return;
  }
  if (notice_ || rows != shownRows_) invalidate();
  if (!valid_) {
    clearScreen(frame, rows, out);
    drawCells(frame, rows, out);
  } else if (!frame.scrolls.empty() && abilities_.scrollRegion) {
    // Moving what moved is not always shorter (rows beside a narrow block
    // move with it): both ways are drawn, the shorter is sent.
    Renderer moved = *this;
    std::string viaMoves;
    moved.moveBlocks(frame, rows, viaMoves);
    moved.drawCells(frame, rows, viaMoves);
    std::string drawn;
    drawCells(frame, rows, drawn);
    if (viaMoves.size() < drawn.size()) {
      *this = moved;
      out += viaMoves;
    } else {
      out += drawn;
    }
  } else {
    drawCells(frame, rows, out);
  }
  valid_ = true;
  shownRows_ = rows;

  const bool cursor = frame.cursorVisible && frame.cursorRow >= 0 && frame.cursorRow < rows &&
                      frame.cursorColumn >= 0 && frame.cursorColumn < pc::kColumns;
  if (cursor) {
    int style = CursorStyle(frame.cursorStart, frame.cursorEnd);
    if (style != cursorStyle_) {
      out += "\x1b[";
      AppendNumber(out, style);
      out += " q";
      cursorStyle_ = style;
    }
    moveTo(frame.cursorRow, frame.cursorColumn, out);
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
    cursorShown_ = 0;
  }
}

}  // namespace quorbit::term
