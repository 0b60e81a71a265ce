#pragma once
// A control sequence as a terminal the test plays receives it: the numbers
// of CSI params final, and the cursor moves every such terminal makes.
#include <algorithm>
#include <string_view>
#include <vector>

namespace quorbit::test {

struct ReceivedCsi {
  std::vector<int> numbers;  // -1 where a field is empty
  char prefix = 0;           // '?', '>', '<' or '=' before the numbers, else 0
  bool space = false;        // an intermediate space before the final byte
  char final = 0;

  // params: the bytes between CSI and the final byte.
  ReceivedCsi(std::string_view params, char finalByte) : final(finalByte) {
    if (!params.empty() && std::string_view("?><=").find(params.front()) != std::string_view::npos) {
      prefix = params.front();
      params.remove_prefix(1);
    }
    if (!params.empty() && params.back() == ' ') {
      space = true;
      params.remove_suffix(1);
    }
    int v = -1;
    for (char ch : params) {
      if (ch >= '0' && ch <= '9') {
        v = (v < 0 ? 0 : v * 10) + (ch - '0');
      } else if (ch == ';') {
        numbers.push_back(v);
        v = -1;
      }
    }
    numbers.push_back(v);
  }

  int arg(std::size_t k, int fallback) const {
    return k < numbers.size() && numbers[k] >= 0 ? numbers[k] : fallback;
  }

  // CUP, CUU, CUD, CUF and CUB on a 0-based cursor, kept on the screen;
  // false for any other sequence.
  bool moveCursor(int& row, int& column, int rows, int columns) const {
    if (prefix != 0 || space) return false;
    switch (final) {
      case 'H':
      case 'f':
        row = std::clamp(arg(0, 1), 1, rows) - 1;
        column = std::clamp(arg(1, 1), 1, columns) - 1;
        return true;
      case 'A': row = std::max(0, row - arg(0, 1)); return true;
      case 'B': row = std::min(rows - 1, row + arg(0, 1)); return true;
      case 'C': column = std::min(columns - 1, column + arg(0, 1)); return true;
      case 'D': column = std::max(0, column - arg(0, 1)); return true;
      default: return false;
    }
  }
};

}  // namespace quorbit::test
