#include "term/normal_screen.h"

#include <algorithm>
#include <cstdint>

#include "term/cp437.h"

namespace quorbit::term {

namespace {

bool BlankChar(std::uint8_t c) { return c == 0 || c == ' ' || c == 0xFF; }

// The last column of a row that shows a character; -1 for a blank row.
int LastShown(const pc::Video& video, int row) {
  const std::uint16_t* cells = video.page(0) + row * pc::kColumns;
  int last = pc::kColumns - 1;
  while (last >= 0 && BlankChar(pc::CellChar(cells[last]))) --last;
  return last;
}

}  // namespace

std::pair<int, int> LastWordsRows(const pc::Video& video) {
  const int rows = std::clamp(video.lines(), 1, pc::kMaxRows);
  int first = -1, last = -1;
  for (int r = 0; r < rows; ++r) {
    if (!video.changedSinceLastWords(r) || LastShown(video, r) < 0) continue;
    if (first < 0) first = r;
    last = r;
  }
  return {first, last};
}

std::string EndMessage(const pc::Video& video) {
  const auto [first, last] = LastWordsRows(video);
  std::string text;
  for (int r = first; first >= 0 && r <= last; ++r) {
    // A row between them that is no part of them stays an empty line.
    const int end = video.changedSinceLastWords(r) ? LastShown(video, r) : -1;
    for (int c = 0; c <= end; ++c) text += Cp437Utf8(pc::CellChar(video.cell(0, c, r)));
    text += "\r\n";
  }
  return text;
}

std::string PromptBelow(const pc::Video& video, int terminalRows) {
  const int rows = std::clamp(video.lines(), 1, pc::kMaxRows);
  int below = 0;  // 0-based: the row after the last that shows anything
  for (int r = 0; r < rows; ++r)
    if (LastShown(video, r) >= 0) below = r + 1;
  // The terminal's own colours from there on, so the line and what follows
  // are clean; below the last row the screen scrolls up one line for it.
  if (below < terminalRows) return "\x1b[0m\x1b[" + std::to_string(below + 1) + "H\x1b[J";
  return "\x1b[0m\x1b[" + std::to_string(terminalRows) + "H\r\n";
}

std::string DosScreen(const pc::Video& video, ColorMode mode, int columns, int rows) {
  const int lines = std::clamp(video.lines(), 1, pc::kMaxRows);
  const int cursorRow = std::clamp(video.cursorRow(), 0, std::max(0, std::min(lines, rows) - 1));
  const int cursorColumn = std::clamp(video.cursorColumn(), 0, std::max(0, columns - 1));
  const std::uint8_t base = pc::CellAttr(video.cell(0, video.cursorColumn(), video.cursorRow()));
  int foreground = base & 15, background = base >> 4;
  std::string out = "\x1b[0m";
  AppendColor(out, foreground, background, true, true, mode);
  // Erased in the current background, as DOS clears to it.
  out += "\x1b[H\x1b[2J";
  for (int r = 0; r < lines && r < rows; ++r) {
    const std::uint16_t* row = video.page(0) + r * pc::kColumns;
    int last = pc::kColumns - 1;
    while (last >= 0 && BlankChar(pc::CellChar(row[last])) && pc::CellAttr(row[last]) == base) --last;
    last = std::min(last, columns - 1);
    if (last < 0) continue;
    out += "\x1b[" + std::to_string(r + 1) + "H";
    for (int c = 0; c <= last; ++c) {
      const std::uint8_t attr = pc::CellAttr(row[c]);
      const int fg = attr & 15, bg = attr >> 4;
      AppendColor(out, fg, bg, fg != foreground, bg != background, mode);
      foreground = fg;
      background = bg;
      out += Cp437Utf8(pc::CellChar(row[c]));
    }
  }
  AppendColor(out, base & 15, base >> 4, foreground != (base & 15), background != (base >> 4), mode);
  out += "\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(cursorColumn + 1) + "H";
  return out;
}

}  // namespace quorbit::term
