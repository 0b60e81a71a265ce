#include "ui/screen.h"

#include <algorithm>

#include "pc/ascii.h"

namespace quorbit {

namespace {

// The adapter's text memory. Both segments map to page 0 on this PC; the
// segment is still asked for on every call, as the routines always did.
std::uint16_t* VideoMemory(Context& ctx) {
  (void)VideoSegment(ctx);
  return ctx.pc.video.page(0);
}

// One cell store. Nothing is clipped to the screen, but a store that falls
// outside the page is dropped rather than written into foreign memory.
void Store(std::uint16_t* memory, long offset, std::uint16_t cell) {
  if (offset >= 0 && offset < pc::kPageCells) memory[offset] = cell;
}

// One line of a frame: left character, innerWidth middle characters (or
// none written when the middle is NUL), right character.
void PaintLine(std::uint16_t* memory, long offset, int innerWidth, std::uint8_t attribute,
               char left, char middle, char right) {
  const int count = std::max(innerWidth, 0);
  Store(memory, offset, pc::MakeCell(static_cast<std::uint8_t>(left), attribute));
  if (middle != '\0') {
    const std::uint16_t cell = pc::MakeCell(static_cast<std::uint8_t>(middle), attribute);
    for (int i = 1; i <= count; ++i) Store(memory, offset + i, cell);
  }
  Store(memory, offset + count + 1, pc::MakeCell(static_cast<std::uint8_t>(right), attribute));
}

}  // namespace

std::string FrameStyle(int style) {
  switch (style) {
    case 0: return "\xDA\xC4\xBF\xB3\x20\xB3\xC0\xC4\xD9";
    case 1: return "\xC9\xCD\xBB\xBA\x20\xBA\xC8\xCD\xBC";
    case 2: return "\xB1\xB1\xB1\xB1\x20\xB1\xB1\xB1\xB1";
    case 3: return "\xD5\xCD\xB8\xB3\x20\xB3\xD4\xCD\xBE";
    case 4: return "\xD6\xC4\xB7\xBA\x20\xBA\xD3\xC4\xBD";
    default: return std::string(9, ' ');
  }
}

std::string ShadeFrame() { return std::string(9, '\xB1'); }

std::uint16_t VideoSegment(Context& ctx) {
  return ctx.pc.video.biosMode() == 7 ? 0xB000 : 0xB800;
}

void DrawFrame(Context& ctx, int column, int row, int innerWidth, int innerHeight, int attribute,
               std::string_view frame) {
  std::uint16_t* memory = VideoMemory(ctx);
  // A short frame string reads as NULs: those positions are simply skipped.
  char f[9] = {};
  std::copy_n(frame.begin(), std::min<std::size_t>(frame.size(), 9), f);
  const auto attr = static_cast<std::uint8_t>(attribute);
  long rowStart = static_cast<long>(row) * pc::kColumns + column;
  PaintLine(memory, rowStart, innerWidth, attr, f[0], f[1], f[2]);
  for (int i = innerHeight & 63; i > 0; --i) {
    rowStart += pc::kColumns;
    PaintLine(memory, rowStart, innerWidth, attr, f[3], f[4], f[5]);
  }
  rowStart += pc::kColumns;
  PaintLine(memory, rowStart, innerWidth, attr, f[6], f[7], f[8]);
}

void SaveRegion(Context& ctx, int column, int row, int width, int height, std::uint16_t* buffer) {
  const std::uint16_t* memory = VideoMemory(ctx);
  long screen = static_cast<long>(row) * pc::kColumns + column;
  for (int r = 0; r < height; ++r, screen += pc::kColumns, buffer += std::max(width, 0))
    for (int i = 0; i < width; ++i) {
      const long at = screen + i;
      buffer[i] = (at >= 0 && at < pc::kPageCells) ? memory[at] : 0;
    }
}

void RestoreRegion(Context& ctx, int column, int row, int width, int height,
                   const std::uint16_t* buffer) {
  std::uint16_t* memory = VideoMemory(ctx);
  long screen = static_cast<long>(row) * pc::kColumns + column;
  for (int r = 0; r < height; ++r, screen += pc::kColumns, buffer += std::max(width, 0))
    for (int i = 0; i < width; ++i) Store(memory, screen + i, buffer[i]);
}

void DrawBox(Context& ctx, int column, int row, int innerWidth, int innerHeight, int attribute,
             int style, std::string_view interior) {
  std::string frame = FrameStyle(style);
  frame[4] = interior.empty() ? '\0' : interior.front();
  DrawFrame(ctx, column, row, innerWidth, innerHeight, attribute, frame);
}

void DrawShadow(Context& ctx, int column, int row, int innerWidth, int innerHeight) {
  auto& console = ctx.pc.console;
  const int lines = ctx.screenLines;
  // Shadow cells are printed in their own colours; the caller's colour is
  // put back afterwards so that its text is not drawn in the last of them.
  const std::uint8_t saved = console.attribute();
  auto darken = [&](int r, int c) {
    const int character = console.readChar(r, c);
    const int attribute = console.readAttribute(r, c);
    console.setColor(attribute & 15, 0);
    console.locate(r, c);
    console.print(std::string(1, static_cast<char>(character)));
  };
  const int right = column + innerWidth + 3;
  const int below = row + innerHeight + 3;
  if (column + innerWidth + 2 < 80)
    for (int r = std::max(row + 2, 1); r <= std::min(below, lines); ++r) darken(r, right);
  if (below < lines)
    for (int c = std::max(column + 2, 1); c <= column + innerWidth + 2; ++c) darken(below, c);
  console.setColor(saved & 15, saved >> 4);
}

void SaveScreen(Context& ctx) { ctx.pc.video.copyPage(0, 1); }

void RestoreScreen(Context& ctx) { ctx.pc.video.copyPage(1, 0); }

void PrintHot(Context& ctx, int column, int row, int foreground, int background,
              std::string_view label) {
  auto& console = ctx.pc.console;
  if (column + row != 0) console.locate(row, column);
  const int hot = foreground == 0 ? background + 8 : foreground + 8;
  for (;;) {
    console.setColor(foreground, background);
    const auto amp = label.find('&');
    if (amp == std::string_view::npos) {
      console.print(label);
      return;
    }
    console.print(label.substr(0, amp));
    console.setColor(hot, background);
    console.print(label.substr(amp + 1, 1));
    label.remove_prefix(std::min(amp + 2, label.size()));
  }
}

void MouseCursor(Context& ctx, int visible) {
  if (!ctx.mousePresent) return;
  if (visible == 0) {
    ctx.pc.mouse.hide();
  } else {
    ctx.pc.mouse.show();
    ctx.pc.mouse.show();
  }
}

std::string TrimField(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) return std::string(text.substr(0, nul));
  return std::string(pc::TrimRight(text, " "));
}

int RoundDiv(int a, int b) {
  if (b < 0) {
    a = -a;
    b = -b;
  }
  int q = a / b;
  int r = a % b;
  if (r < 0) {  // floor division
    --q;
    r += b;
  }
  if (2 * r > b || (2 * r == b && (q & 1))) ++q;
  return q;
}

}  // namespace quorbit
