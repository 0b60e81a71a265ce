/*
 * Draws a topic's window into video page 0 cell by cell: blank area, frame, scroll bar, marks and
 * text rows. Positions come in 1-based and become 0-based only at the video calls; the cell
 * helpers drop whatever lies outside the screen, so a window may hang over its edges. DrawWindow
 * has to come first, since it overwrites the whole box, and the marks and the scroll bar then go
 * on top of the frame.
 */
#include "help/viewer_screen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/document_format.h"
#include "document/expand_line.h"

namespace quorbit::viewer {

namespace {

bool OnScreen(int column, int row) { return column >= 1 && column <= pc::kColumns && row >= 1 && row <= kRows; }

}  // namespace

// For example 0x1F, bright white on blue, gives 0x71, blue on light grey. The mask 0x07 keeps the
// foreground's bright bit out of bit 7, where it would mean blinking or a bright background; the
// old bit 7 moves down to bit 3.
std::uint8_t ScrollBarAttribute(std::uint8_t frameAttribute) {
  return static_cast<std::uint8_t>(((frameAttribute & 0x07) << 4) | (frameAttribute >> 4));
}

bool HasScrollBar(int lineCount, int height) { return lineCount > height && height > 5; }

int ThumbRow(const WindowBox& box, int firstLine, int lineCount) {
  return box.top + 2 + ((firstLine - 1) * (box.height - 3)) / (lineCount - box.height);
}

void PutCell(pc::Video& video, int column, int row, std::uint8_t character, std::uint8_t attribute) {
  if (OnScreen(column, row)) video.setCell(0, column - 1, row - 1, pc::MakeCell(character, attribute));
}

void PutChar(pc::Video& video, int column, int row, std::uint8_t character) {
  if (!OnScreen(column, row)) return;
  const std::uint16_t cell = video.cell(0, column - 1, row - 1);
  video.setCell(0, column - 1, row - 1, pc::MakeCell(character, pc::CellAttr(cell)));
}

void PaintCells(pc::Video& video, int column, int row, int count, std::uint8_t attribute) {
  for (int c = column; c < column + count; ++c) {
    if (!OnScreen(c, row)) continue;
    const std::uint16_t cell = video.cell(0, c - 1, row - 1);
    video.setCell(0, c - 1, row - 1, pc::MakeCell(pc::CellChar(cell), attribute));
  }
}

void DrawWindow(pc::Video& video, const WindowBox& box, int frameStyle, std::uint8_t frameAttribute,
                std::uint8_t textAttribute) {
  const int right = box.right(), bottom = box.bottom();
  for (int row = box.top; row <= bottom; ++row)
    for (int column = box.left; column <= right; ++column) PutCell(video, column, row, ' ', textAttribute);

  // Horizontal, vertical, top-left, top-right, bottom-left, bottom-right.
  const std::array<std::uint8_t, 6> f = FrameCharacters(frameStyle);
  for (int column = box.left + 1; column < right; ++column) {
    PutCell(video, column, box.top, f[0], frameAttribute);
    PutCell(video, column, bottom, f[0], frameAttribute);
  }
  for (int row = box.top + 1; row < bottom; ++row) {
    PutCell(video, box.left, row, f[1], frameAttribute);
    PutCell(video, right, row, f[1], frameAttribute);
  }
  PutCell(video, box.left, box.top, f[2], frameAttribute);
  PutCell(video, right, box.top, f[3], frameAttribute);
  PutCell(video, box.left, bottom, f[4], frameAttribute);
  PutCell(video, right, bottom, f[5], frameAttribute);

  if (frameStyle >= 0) return;
  // Two columns to the right from the second row down, and the row below
  // from the third column on, the characters kept.
  for (int row = box.top + 1; row <= bottom; ++row) PaintCells(video, right + 1, row, 2, kShadowAttribute);
  // Starts two columns in: with left 10 and right 31 it darkens columns 12 to 33, ending under the
  // side shadow's outer column.
  PaintCells(video, box.left + 2, bottom + 1, right + 2 - (box.left + 2) + 1, kShadowAttribute);
}

void DrawFrameMark(pc::Video& video, const WindowBox& box, int row, std::uint8_t mark) {
  const int from = box.right() - 4;
  PutChar(video, from, row, ' ');
  PutChar(video, from + 1, row, mark);
  PutChar(video, from + 2, row, ' ');
}

void DrawScrollBar(pc::Video& video, const WindowBox& box, std::uint8_t frameAttribute) {
  const std::uint8_t arrows = ScrollBarAttribute(frameAttribute);
  const int column = box.right();
  PutCell(video, column, box.top + 1, kUpArrow, arrows);
  PutCell(video, column, box.top + box.height, kDownArrow, arrows);
  // PutChar keeps the frame's own attribute for the track, while the arrows take the swapped one.
  for (int row = box.top + 2; row < box.top + box.height; ++row) PutChar(video, column, row, kTrack);
}

void DrawLine(pc::Video& video, const WindowBox& box, int row, std::uint8_t textAttribute,
              std::string_view expanded) {
  const std::vector<std::uint16_t> cells = LineCells(expanded, box.width, textAttribute);
  for (int k = 0; k < static_cast<int>(cells.size()); ++k)
    PutCell(video, box.left + 1 + k, row, pc::CellChar(cells[k]), pc::CellAttr(cells[k]));
}

void BlankLine(pc::Video& video, const WindowBox& box, int row, std::uint8_t textAttribute) {
  DrawLine(video, box, row, textAttribute, {});
}

void ScrollText(pc::Video& video, const WindowBox& box, bool up, std::uint8_t textAttribute) {
  // 0-based and inside the viewer's part of the screen.
  const int top = std::max(box.top, 0), bottom = std::min(box.top + box.height - 1, kRows - 1);
  // The text area's first column is box.left + 1 counted from 1, hence box.left counted from 0.
  const int left = std::max(box.left, 0), right = std::min(box.left + box.width - 1, pc::kColumns - 1);
  if (top > bottom || left > right) return;
  if (up)
    video.scrollUp(top, left, bottom, right, textAttribute);
  else
    video.scrollDown(top, left, bottom, right, textAttribute);
}

}  // namespace quorbit::viewer
