#pragma once
// The menu bar, the bottom bar and the pull-down menus, read from their
// definition lines.
#include <string>
#include <string_view>

#include "shared/context.h"

namespace quorbit {

// The menu definition lines, as text.
std::string_view MenuDefinitionLines();

void ReadMenus(Context& ctx);
void DrawMenuBar(Context& ctx, int highlight);
void MenuBar(Context& ctx, int& menu, int& pulledDown);
void AltMenu(Context& ctx);
std::string FindHotCommand(Context& ctx, std::string_view letter);

}  // namespace quorbit
