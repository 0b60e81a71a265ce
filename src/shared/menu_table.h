#pragma once
// The three parallel menu tables read from the menu definition lines.
#include <array>
#include <string>

namespace quorbit {

inline constexpr int kMaxMenus = 12;
inline constexpr int kMaxItems = 20;

struct MenuTable {
  // Indexed [menu 0..12][item 0..20]; item 0 is the title.
  std::array<std::array<std::string, kMaxItems + 1>, kMaxMenus + 1> menuText{};
  std::array<std::array<std::string, kMaxItems + 1>, kMaxMenus + 1> menuHot{};
  std::array<std::array<std::string, kMaxItems + 1>, kMaxMenus + 1> menuMessage{};
  int menuCount = 0;
};

}  // namespace quorbit
