#pragma once
// The four colour numbers (0-7) everything on the screen is drawn with.

namespace quorbit {

struct ColorScheme {
  int textColor = 0;        // T
  int backgroundColor = 0;  // B
  int windowColor = 0;      // W
  int cursorColor = 0;      // C
};

}  // namespace quorbit
