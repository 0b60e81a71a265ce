#pragma once
// The ASCII control characters by name, and case and blanks of ASCII text,
// the same everywhere and in every locale: only A-Z and a-z change case;
// code page 437's other letters stay as they are.
#include <string>
#include <string_view>

namespace quorbit::pc {

// The control characters as the keyboard types them (Esc, Enter, Tab,
// Backspace) and as a terminal ends a string with one (BEL).
inline constexpr char kBel = 7, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}
inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// text without the blanks (any of blanks) at either end.
constexpr std::string_view Trim(std::string_view text, std::string_view blanks = " \t\r\n") {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// text without the blanks at its end; its start stays as it is.
constexpr std::string_view TrimRight(std::string_view text, std::string_view blanks = " \t\r\n") {
  const auto last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace quorbit::pc
