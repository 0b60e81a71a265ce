#pragma once
// The keyboard BIOS: the buffer of keystrokes and the shift-flag byte.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace quorbit::pc {

class Idle;

inline constexpr int kShiftRight = 1, kShiftLeft = 2, kCtrl = 4, kAlt = 8;

class Keyboard {
 public:
  explicit Keyboard(Idle& idle) : idle_(idle) {}

  // Takes one keystroke without waiting, as BASIC's INKEY$: "" when the
  // buffer is empty, one character, or NUL followed by the scan code.
  std::string read();
  // INT 16h AH=01h: whether a keystroke waits, leaving it in the buffer.
  bool keystrokeWaiting();
  // INT 16h AH=02h.
  int shiftFlags();

  // The keystrokes the BIOS buffer holds.
  static constexpr std::size_t kCapacity = 15;

  // Device side. A keystroke that finds the buffer full is dropped (with a
  // beep on a real PC): a device that holds keys of its own waits for room.
  void push(std::uint8_t character, std::uint8_t scan);
  void setShiftFlags(int flags) { flags_ = flags & 0xFF; }
  bool empty() const { return buffer_.empty(); }
  bool full() const { return buffer_.size() >= kCapacity; }
  int peekFlags() const { return flags_; }
  std::uint64_t flagReads() const { return reads_; }

 private:
  Idle& idle_;
  std::deque<std::uint16_t> buffer_;  // scan << 8 | character
  int flags_ = 0;
  int lastFlagsRead_ = -1;
  std::uint64_t reads_ = 0;
};

}  // namespace quorbit::pc
