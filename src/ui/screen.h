#pragma once
// Screen primitives: video memory, frames, saved regions, the spare page,
// shadows, hot-letter labels and the mouse cursor around drawing.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/context.h"

namespace quorbit {

// The 9-byte frame string of a DrawBox style (0-4; anything else blank).
std::string FrameStyle(int style);
// Nine medium-shade characters, painted over a closed window.
std::string ShadeFrame();

std::uint16_t VideoSegment(Context& ctx);
// 0-based column and row of the top-left cell; innerHeight modulo 64.
void DrawFrame(Context& ctx, int column, int row, int innerWidth, int innerHeight, int attribute,
               std::string_view frame);
// A ScreenRegion is width x height cells, row after row, in a buffer the
// caller dimensions.
void SaveRegion(Context& ctx, int column, int row, int width, int height, std::uint16_t* buffer);
void RestoreRegion(Context& ctx, int column, int row, int width, int height,
                   const std::uint16_t* buffer);
void DrawBox(Context& ctx, int column, int row, int innerWidth, int innerHeight, int attribute,
             int style, std::string_view interior);
void DrawShadow(Context& ctx, int column, int row, int innerWidth, int innerHeight);
void SaveScreen(Context& ctx);
void RestoreScreen(Context& ctx);
// 1-based (row, column); column + row 0 prints at the cursor.
void PrintHot(Context& ctx, int column, int row, int foreground, int background,
              std::string_view label);
void MouseCursor(Context& ctx, int visible);
std::string TrimField(std::string_view text);

// a / b rounded to the nearest integer, halves to the even neighbour.
int RoundDiv(int a, int b);

}  // namespace quorbit
