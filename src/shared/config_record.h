#pragma once
// The one record of QUORBIT.CFG: a 10-character date (mm-dd-yyyy), then five
// 16-bit little-endian integers. The program keeps it as a buffer in file
// layout for the whole run.
#include <array>
#include <cstdint>
#include <string>

#include "shared/color_scheme.h"

namespace quorbit {

inline constexpr int kConfigRecordSize = 20;
inline constexpr const char* kConfigFileName = "QUORBIT.CFG";

using ConfigBuffer = std::array<std::uint8_t, kConfigRecordSize>;

// The record's fields as values.
struct ConfigRecord {
  std::string installDate;  // 10 characters; ignored when read
  int screenLines = 0;
  ColorScheme colors;
};

}  // namespace quorbit
