/*
 * Keeps a table of windows, ids 1 to 8, and draws them on the text desktop. A record's state tells
 * where its window stands: 0 free, -1 reserved but off the screen, 1 on the stack, 2 drawn in
 * full. OpenWindow only fills in a record; ActivateWindow puts it on the stack and draws it,
 * HideWindow takes it back to reserved and CloseWindow frees it. The stack counts from 1 with the
 * topmost window last, and that window is also currentWindow, so painting runs upwards and hit
 * testing downwards.
 */
#include "ui/windows.h"

#include <algorithm>
#include <string>

#include "ui/boxes.h"
#include "ui/events.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace quorbit {

namespace {

bool ValidId(int id) { return id >= 1 && id <= 8; }

WindowRecord& Slot(Context& ctx, int id) { return ctx.windows.windows[id]; }

// Background goes in the high four bits: background 1 with foreground 7 gives 23, or 0x17.
int Attribute(int background, int foreground) { return background * 16 + foreground; }

// Window styles count from 1; the frame strings of DrawBox from 0.
std::string WindowFrame(int style) { return FrameStyle(style - 1); }

}  // namespace

// The right and bottom edges are outside: left 10 with width 5 covers columns 10 to 14, and a
// width or height of 0 holds no point.
bool PointInRect(int x, int y, int left, int top, int width, int height) {
  return left <= x && x < left + width && top <= y && y < top + height;
}

// Looks for a corner cell of either window inside the other. Both directions are asked, because a
// window that encloses another has none of its own corners within it.
bool WindowsOverlap(Context& ctx, int a, int b) {
  const WindowRecord& wa = Slot(ctx, a);
  const WindowRecord& wb = Slot(ctx, b);
  auto cornerInside = [](const WindowRecord& p, const WindowRecord& q) {
    const int right = p.column + p.width - 1;
    const int bottom = p.row + p.height - 1;
    for (int x : {p.column, right})
      for (int y : {p.row, bottom})
        if (PointInRect(x, y, q.column, q.row, q.width, q.height)) return true;
    return false;
  };
  return cornerInside(wa, wb) || cornerInside(wb, wa);
}

void DrawDesktop(Context& ctx, int style, int fill) {
  auto& console = ctx.pc.console;
  const auto& colors = ctx.colors;
  ctx.pc.errors.guarded([&] { ctx.pc.video.setLines(ctx.screenLines); });
  SetMouseRows(ctx, 1, ctx.screenLines);
  console.setColor(colors.textColor, colors.backgroundColor);
  MouseCursor(ctx, 0);
  DrawMenuBar(ctx, 0);
  // The box starts below the menu bar, and its height follows the line count: 25 lines pass 20, 50
  // lines pass 45.
  DrawBox(ctx, 0, 1, 78, ctx.screenLines - 5, Attribute(colors.windowColor, colors.textColor),
          style, std::string(1, static_cast<char>(fill)));
  console.setColor(colors.textColor, colors.backgroundColor);
  console.locate(ctx.screenLines, 1, false);
  console.print(std::string(80, ' '));
  MouseCursor(ctx, 1);
}

void RedrawAll(Context& ctx) {
  MouseCursor(ctx, 0);
  DrawDesktop(ctx, 3, 0xB0);
  const auto& table = ctx.windows;
  // From the bottom of the stack up, so that higher windows paint over lower ones.
  for (int i = 1; i <= table.windowCount; ++i) DrawWindow(ctx, table.windowStack[i], 0);
  MouseCursor(ctx, 1);
}

// Reserves slot id without drawing anything. Returns id, or 0 after a beep when id is out of range
// or its slot is already in use.
int OpenWindow(Context& ctx, int id, std::string_view title, int column, int row, int width,
               int height, int flags, int style) {
  if (!ValidId(id)) {
    ctx.pc.console.beep();
    return 0;
  }
  WindowRecord& w = Slot(ctx, id);
  if (w.state != 0) {
    ctx.pc.console.beep();
    ShowMessage(ctx, "Error: Window " + std::to_string(id) + " Still Active", 2, 0, 0);
    return 0;
  }
  // Column or row 0 asks for centring: width 40 gives column 21, leaving 20 columns free on either
  // side; height 11 on 25 lines gives row 8.
  if (column == 0) column = RoundDiv(82 - width, 2);
  if (row == 0) row = RoundDiv(ctx.screenLines - height + 2, 2);
  // An empty title leaves the slot's earlier one in place; a longer one is cut to 32 characters.
  if (!title.empty()) w.title = std::string(title.substr(0, 32));
  w.column = column;
  w.row = row;
  w.width = width;
  w.height = height;
  w.flags = flags;
  w.style = style;
  w.state = -1;
  return id;
}

void ActivateWindow(Context& ctx, int id) {
  if (!ValidId(id)) return;
  auto& table = ctx.windows;
  WindowRecord& w = Slot(ctx, id);
  // A free slot cannot be shown, and the current window is already on top.
  if (w.state == 0 || id == table.currentWindow) return;
  bool complete = false;
  if (w.state < 0) {
    w.state = 1;
    table.windowStack[++table.windowCount] = id;
    complete = true;
  } else {
    int at = 1;
    while (at <= table.windowCount && table.windowStack[at] != id) ++at;
    // Closes the gap and moves id to the top: 3, 5, 7 becomes 5, 7, 3 when 3 is activated. Each
    // window moved down lay above id, so a full redraw is needed only if one of them overlaps it.
    for (int i = at; i < table.windowCount; ++i) {
      table.windowStack[i] = table.windowStack[i + 1];
      if (WindowsOverlap(ctx, id, table.windowStack[i])) complete = true;
    }
    table.windowStack[table.windowCount] = id;
  }
  const int old = table.currentWindow;
  // Set before drawing, since DrawWindow picks the title colour by it: the old window's title goes
  // back to normal, then the new one's is drawn bright.
  table.currentWindow = id;
  if (old != 0) DrawWindow(ctx, old, 1);
  DrawWindow(ctx, id, complete ? 0 : 1);
}

void DrawWindow(Context& ctx, int id, int titleOnly) {
  if (!ValidId(id)) return;
  WindowRecord& w = Slot(ctx, id);
  // Only a window on the screen is drawn: marking a reserved or free slot
  // drawn would leave it shown without a place on the stack.
  if (w.state <= 0) return;
  auto& console = ctx.pc.console;
  const auto& colors = ctx.colors;
  MouseCursor(ctx, 0);
  if (titleOnly == 0) {
    // The screen may have fewer lines than when the window was placed. The window moves up until
    // the last screen line is free: row 20 with height 10 on 25 lines goes to row 15. If that
    // passes row 2, it is shortened as well. The record keeps the new place.
    if (w.row + w.height > ctx.screenLines) {
      w.row = ctx.screenLines - w.height;
      if (w.row < 2) {
        w.row = 2;
        w.height = ctx.screenLines - 2;
      }
    }
    const int attribute = Attribute(colors.windowColor, colors.textColor);
    DrawFrame(ctx, w.column - 1, w.row - 1, w.width - 2, w.height - 2, attribute,
              WindowFrame(w.style));
    // A second frame of blanks, one cell further in on each side, clears a margin inside the
    // border.
    DrawFrame(ctx, w.column, w.row, w.width - 4, w.height - 4, attribute, std::string(9, ' '));
    w.state = 2;
  }
  std::string title = TrimField(w.title);
  // Leaves room for the brackets and the border: at width 20 a title of 15 characters becomes 12
  // and a full stop, 17 with its brackets.
  if (static_cast<int>(title.size()) > w.width - 7)
    title = title.substr(0, static_cast<std::size_t>(std::max(w.width - 8, 0))) + ".";
  title = "< " + title + " >";
  const int size = static_cast<int>(title.size());
  // INT rounds down, also for a title wider than its window.
  const int offset = (w.width - size) >= 0 ? (w.width - size) / 2 : -((size - w.width + 1) / 2);
  const bool active = id == ctx.windows.currentWindow;
  // Adding 8 to the foreground picks its bright variant, which marks the current window.
  console.setColor(active ? colors.textColor + 8 : colors.textColor, colors.windowColor);
  console.locate(w.row, w.column + offset);
  console.print(title);
  console.setColor(colors.textColor, colors.backgroundColor);
  MouseCursor(ctx, 1);
}

// Takes a window off the screen and the stack but keeps its record, so ActivateWindow can show it
// again.
void HideWindow(Context& ctx, int id) {
  if (!ValidId(id)) return;
  auto& table = ctx.windows;
  WindowRecord& w = Slot(ctx, id);
  if (w.state <= 0) return;
  MouseCursor(ctx, 0);
  DrawFrame(ctx, w.column - 1, w.row - 1, w.width - 2, w.height - 2,
            Attribute(ctx.colors.backgroundColor, ctx.colors.textColor), ShadeFrame());
  bool overlapped = false;
  for (int i = 1; i <= table.windowCount; ++i)
    if (table.windowStack[i] != id && WindowsOverlap(ctx, id, table.windowStack[i]))
      overlapped = true;
  // One overlap redraws all the others in stack order, as a window repainted alone would cover
  // those above it. Their titles come out in the normal colour, because currentWindow has not
  // moved on yet.
  if (overlapped)
    for (int i = 1; i <= table.windowCount; ++i)
      if (table.windowStack[i] != id) DrawWindow(ctx, table.windowStack[i], 0);
  w.state = -1;
  int at = 1;
  while (at <= table.windowCount && table.windowStack[at] != id) ++at;
  if (at <= table.windowCount) {
    for (int i = at; i < table.windowCount; ++i) table.windowStack[i] = table.windowStack[i + 1];
    table.windowStack[table.windowCount] = 0;
    --table.windowCount;
  }
  // The window now on top becomes current, or 0 when the stack is empty; redrawing its title
  // brightens it.
  table.currentWindow = table.windowCount > 0 ? table.windowStack[table.windowCount] : 0;
  if (table.currentWindow != 0) DrawWindow(ctx, table.currentWindow, 1);
}

void CloseWindow(Context& ctx, int id) {
  if (!ValidId(id)) return;
  // Does nothing for a window that was reserved but never shown; that one is just freed below.
  HideWindow(ctx, id);
  Slot(ctx, id).state = 0;
}

void HitTestWindows(Context& ctx) {
  const auto& table = ctx.windows;
  int found = 0;
  // Topmost first, so that where windows overlap the click goes to the visible one.
  for (int i = table.windowCount; i >= 1 && found == 0; --i) {
    const WindowRecord& w = table.windows[table.windowStack[i]];
    if (PointInRect(ctx.mouseColumn, ctx.mouseRow, w.column, w.row, w.width, w.height))
      found = table.windowStack[i];
  }
  ClearEvent(ctx);
  if (found == 0) return;
  const int current = table.currentWindow;
  // While a modal window is current, clicks on other windows leave the event cleared.
  if (current != 0 && (table.windows[current].flags & kWindowModal) != 0 && found != current) return;
  const WindowRecord& w = table.windows[found];
  ctx.currentEvent.windowField = static_cast<std::int16_t>(found);
  ctx.currentEvent.kindField = 1;
  // Inside the border only: a window at column 10 with width 5 has columns 11 to 13 as its
  // interior.
  if (PointInRect(ctx.mouseColumn, ctx.mouseRow, w.column + 1, w.row + 1, w.width - 2,
                  w.height - 2))
    ctx.currentEvent.areaField = 256;
}

}  // namespace quorbit
