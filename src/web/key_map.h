#pragma once
// The PC keyboard under the browser's keys: KeyboardEvent.code names the
// physical key, which is the PC's scan code; the BIOS makes of it, with the
// shift keys held, what goes into its buffer.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorbit::web {

// What a keyboard BIOS puts in its buffer: a character with the scan code
// of its key, or character 0 with an extended scan code.
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// A key of the PC's keyboard: its scan code, the BIOS shift flag it holds
// (shift keys only), and the BIOS words it gives where it types no
// character of the user's layout: plain, with Shift, with Ctrl, with Alt
// (0: no keystroke). Alt wins over Ctrl, Ctrl over Shift.
struct PcKey {
  std::uint8_t scan = 0;
  int shiftFlag = 0;
  std::uint16_t plain = 0, shift = 0, ctrl = 0, alt = 0;
};

// The PC key of a KeyboardEvent.code; nullptr for keys the PC has not.
const PcKey* FindPcKey(std::string_view code);

// The keystroke of a key pressed with the BIOS shift flags held. typed is
// the browser's KeyboardEvent.key (UTF-8): a single character the user's
// layout typed, or a key's name ("Enter", "F1", "Dead"). With altGraph the
// layout's third level typed it, and Alt and Ctrl do not count.
std::optional<Keystroke> KeyWord(const PcKey& key, std::string_view typed, int flags, bool altGraph);

}  // namespace quorbit::web
