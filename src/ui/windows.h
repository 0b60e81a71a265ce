/*
 * Declares the calls that reserve, show, hide and free windows, paint the desktop and find the
 * window under the mouse. They keep their state in the Context passed in, and windows are named by
 * id.
 */
#pragma once
// The desktop and the window manager.
#include <string_view>

#include "shared/context.h"

namespace quorbit {

void DrawDesktop(Context& ctx, int style, int fill);
void RedrawAll(Context& ctx);
int OpenWindow(Context& ctx, int id, std::string_view title, int column, int row, int width,
               int height, int flags, int style);
void ActivateWindow(Context& ctx, int id);
void DrawWindow(Context& ctx, int id, int titleOnly);
void HideWindow(Context& ctx, int id);
void CloseWindow(Context& ctx, int id);
void HitTestWindows(Context& ctx);
bool PointInRect(int x, int y, int left, int top, int width, int height);
bool WindowsOverlap(Context& ctx, int a, int b);

}  // namespace quorbit
