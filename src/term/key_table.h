#pragma once
// Terminal key sequences and the BIOS keystrokes of the keys they name.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorbit::term {

// The keys that terminals send as sequences rather than as characters.
enum class Key : std::uint8_t {
  None,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Center,  // keypad 5 without Num Lock
  Tab, BackTab, Enter, Backspace, Escape,
};

// Modifier bits as xterm and kitty count them (their parameter minus one).
inline constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;

// What a keyboard BIOS puts in its buffer: a character (with the scan code
// of its key), or character 0 with an extended scan code.
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The keystroke of a key with modifiers; nothing where a PC gives none.
std::optional<Keystroke> BiosKey(Key key, int modifiers);
// The keystroke of a typed character (Unicode) with modifiers: 'a' -> 97/30,
// Ctrl+a -> 1/30, Alt+a -> 0/30, Alt+1 -> 0/120. Characters outside ASCII
// become their code page 437 byte; nothing when there is none.
std::optional<Keystroke> BiosChar(char32_t character, int modifiers);
// The US-keyboard character that Shift makes of an unshifted one ('1' -> '!').
char32_t ShiftedUs(char32_t character);

struct KeyTable {
  // A key, or (key None) a character such as the keypad's in application mode.
  struct Binding {
    Key key = Key::None;
    char32_t character = 0;
    int modifiers = 0;
  };

  void add(std::string sequence, Key key, int modifiers = 0);
  void addCharacter(std::string sequence, char32_t character);
  // The binding of exactly this sequence, or nullptr.
  const Binding* find(std::string_view sequence) const;
  std::size_t size() const { return bindings_.size(); }

  // The terminal's own sequences (its terminfo entry for the current TERM,
  // read in terminfo.cpp), merged over the common xterm forms.
  static KeyTable FromTerminfo();
  // The common xterm, rxvt and Linux console forms.
  static KeyTable Xterm();

 private:
  std::map<std::string, Binding, std::less<>> bindings_;
};

}  // namespace quorbit::term
