/*
 * Builds the host's string byte by byte; bytes from 0x80 up take several bytes each in UTF-8.
 */
#include "term/cp437.h"

namespace quorbit::term {

std::string HostText(std::string_view cp437) {
  std::string text;
  text.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += Cp437Utf8(byte);
    }
  }
  return text;
}

}  // namespace quorbit::term
