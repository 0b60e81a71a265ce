#pragma once
// The window slots and the stack of windows on the screen.
#include <array>
#include <string>

namespace quorbit {

// While the current window has this flag, presses over other windows are
// not reported.
inline constexpr int kWindowModal = 512;

struct WindowRecord {
  std::string title;  // up to 32 characters
  int column = 0, row = 0;  // 1-based top-left corner of the frame
  int width = 0, height = 0;  // frame included
  int flags = 0;  // kWindowModal or 0
  int state = 0;  // 0 free, negative off screen, positive on screen (2 drawn)
  int style = 0;  // 1-6
};

struct WindowTable {
  std::array<WindowRecord, 9> windows{};  // id 0 is never used
  std::array<int, 9> windowStack{};       // [1..windowCount], bottom to top
  int windowCount = 0;
  int currentWindow = 0;
};

}  // namespace quorbit
