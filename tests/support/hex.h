#pragma once
// Bytes as hexadecimal pairs, for failure messages that show what a file or
// a line holds: "C8 65 6C 70 ", sixteen to a row when rows are asked for.
#include <cstdio>
#include <string>
#include <string_view>

namespace quorbit::test {

inline std::string HexBytes(std::string_view bytes, bool rows = false) {
  std::string out;
  char buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(bytes[i]));
    out += buffer;
    out += rows && i % 16 == 15 ? '\n' : ' ';
  }
  return out;
}

}  // namespace quorbit::test
