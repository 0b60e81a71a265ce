#pragma once
// How the help viewer draws: windows, frames and shadows in the document's
// colours, the scroll bar, and lines with attribute pairs, written straight
// into video page 0. Positions are 1-based; the viewer owns the top 25 rows
// of the screen, so nothing is drawn below them or beside the 80 columns.
#include <cstdint>
#include <string_view>

#include "pc/video.h"

namespace quorbit::viewer {

inline constexpr int kRows = 25;

// A topic's window: the frame's top-left corner and the text area inside.
struct WindowBox {
  int left = 1, top = 1, width = 0, height = 0;
  int right() const { return left + width + 1; }
  int bottom() const { return top + height + 1; }
};

// The frame attribute with its halves swapped, the foreground's bright bit
// dropped: 0x9C gives 0x49.
std::uint8_t ScrollBarAttribute(std::uint8_t frameAttribute);
bool HasScrollBar(int lineCount, int height);
// The row of the thumb for the line shown first.
int ThumbRow(const WindowBox& box, int firstLine, int lineCount);

inline constexpr std::uint8_t kShadowAttribute = 0x08;
inline constexpr std::uint8_t kUpArrow = 24, kDownArrow = 25, kTrack = 176, kThumb = 219;
inline constexpr std::uint8_t kBackMark = 30, kNextMark = 31;

void PutCell(pc::Video& video, int column, int row, std::uint8_t character, std::uint8_t attribute);
void PutChar(pc::Video& video, int column, int row, std::uint8_t character);  // keeps the attribute
void PaintCells(pc::Video& video, int column, int row, int count, std::uint8_t attribute);

// Clears the window in textAttribute, draws its frame and, for a negative
// style, its shadow.
void DrawWindow(pc::Video& video, const WindowBox& box, int frameStyle, std::uint8_t frameAttribute,
                std::uint8_t textAttribute);
// The three cells space, mark, space on a frame row from column right - 4.
void DrawFrameMark(pc::Video& video, const WindowBox& box, int row, std::uint8_t mark);
// The arrows and the track on the right frame column.
void DrawScrollBar(pc::Video& video, const WindowBox& box, std::uint8_t frameAttribute);

// One text row of the window: an expanded line (0x00 and an attribute
// switch the attribute from there on) cut or filled up to the width; the
// filler takes the attribute last in force.
void DrawLine(pc::Video& video, const WindowBox& box, int row, std::uint8_t textAttribute,
              std::string_view expanded);
void BlankLine(pc::Video& video, const WindowBox& box, int row, std::uint8_t textAttribute);
// The BIOS scroll of the text area by one row: up moves the text up (the
// next line comes into view at the bottom).
void ScrollText(pc::Video& video, const WindowBox& box, bool up, std::uint8_t textAttribute);

}  // namespace quorbit::viewer
