#pragma once
// Hands the page's input to the PC one change at a time, each seen by the
// program before the next: a browser may report a key's press and release
// (or a click's) before the program has polled once, and a PC program
// polls for the state of the keys, not for their history. A shift key goes
// up only once the keystroke typed with it was taken; keystrokes wait here
// while the BIOS buffer is full, and the mouse, which never goes through
// it, passes them meanwhile.
#include <cstdint>
#include <deque>
#include <optional>

#include "pc/device.h"

namespace quorbit::web {

struct PcInput {
  enum class Kind : std::uint8_t { Keystroke, Flags, Move, Button, Wheel };
  Kind kind = Kind::Keystroke;
  int a = 0, b = 0;  // character/scan, flags/-, column/row, button/down, notches/-
};

class InputPacer {
 public:
  // A change the program has not looked at after this long counts as seen:
  // not every loop of it reads every state.
  static constexpr std::int64_t kSeenMs = 50;
  // A shift key goes up at the latest this long after a keystroke typed
  // with it went into the buffer, taken or not.
  static constexpr std::int64_t kHeldMs = 300;
  // What may wait here; more keystrokes, moves and notches are dropped.
  static constexpr std::size_t kMaxQueue = 4096;

  void push(const PcInput& input);
  // Hands over, in order, what the program is ready for; how many went.
  int deliver(std::int64_t nowMs, pc::InputSink& sink);
  // When the first waiting goes at the latest by the clock; nothing when it
  // waits for the program only (or nothing waits).
  std::optional<std::int64_t> deadline(const pc::InputSink& sink) const;
  bool empty() const { return queue_.empty(); }

 private:
  bool flagsSeen(std::int64_t nowMs, const pc::InputSink& sink) const;
  bool pointerSeen(std::int64_t nowMs, const pc::InputSink& sink) const;
  bool ready(const PcInput& e, std::int64_t nowMs, const pc::InputSink& sink) const;
  // When e goes at the latest by the clock; nothing when it waits for the
  // program only.
  std::optional<std::int64_t> dueAt(const PcInput& e, const pc::InputSink& sink) const;
  // The first waiting is a keystroke the BIOS buffer has no room for.
  bool waitsForRoom(const pc::InputSink& sink) const;
  // The first of the mouse's changes waiting (the end when there is none).
  std::deque<PcInput>::const_iterator firstMouse() const;
  void handOver(const PcInput& e, std::int64_t nowMs, pc::InputSink& sink);

  std::deque<PcInput> queue_;
  bool flagsUnseen_ = false;  // a shift-state change went over, no read of it since
  std::int64_t flagsMs_ = 0;
  std::uint64_t flagReads_ = 0;
  bool pointerUnseen_ = false;  // likewise for the mouse
  std::int64_t pointerMs_ = 0;
  std::uint64_t pointerReads_ = 0;
  std::int64_t keyMs_ = 0;  // when the last keystroke went into the buffer
};

}  // namespace quorbit::web
