#include "tools/convert_base.h"

#include <cstdint>
#include <string_view>

#include "pc/ascii.h"

namespace quorbit {
namespace {

constexpr std::uint32_t kLargest = 65535;

std::string_view Alphabet(int base) {
  switch (base) {
    case 2: return "01";
    case 8: return "01234567";
    case 10: return "0123456789";
    case 16: return "0123456789ABCDEF";
    default: return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  }
}

// Digits of value, most significant first; "0" for zero.
std::string Digits(std::uint32_t value, std::uint32_t base) {
  constexpr std::string_view symbols = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), symbols[value % base]);
    value /= base;
  } while (value > 0);
  return out;
}

}  // namespace

std::string ConvertBase(std::string& digits, int fromBase, int toBase) {
  digits = pc::AsciiUpper(digits);

  const std::string_view alphabet = Alphabet(fromBase);
  for (char c : digits) {
    if (alphabet.find(c) == std::string_view::npos) return "-1";
  }

  // The value only has to be compared with 65535, so it saturates just above
  // the limit: any number of leading zeros and any length stay exact.
  std::uint32_t value = 0;
  if (fromBase == 2 || fromBase == 8 || fromBase == 10 || fromBase == 16) {
    const auto base = static_cast<std::uint32_t>(fromBase);
    for (char c : digits) {
      const auto digit = static_cast<std::uint32_t>(alphabet.find(c));
      value = value * base + digit;
      if (value > kLargest) {
        value = kLargest + 1;
        break;
      }
    }
  }
  if (value > kLargest) return "-2";

  switch (toBase) {
    case 2:
    case 8:
    case 10:
    case 16: return Digits(value, static_cast<std::uint32_t>(toBase));
    default: return "";
  }
}

}  // namespace quorbit
