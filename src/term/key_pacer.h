#pragma once
// Hands keystrokes, shift flags and pointer events to the PC in order, with
// the timing of a PC keyboard and a hand on the mouse: a shift key goes down
// before its keystroke and up after it was read, a click is held for a few
// of the program's passes. Keystrokes wait here while the BIOS buffer is
// full, so a burst typed faster than the program reads loses none; the
// mouse and the release of a shift key pass them meanwhile.
#include <cstdint>
#include <deque>
#include <optional>

#include "pc/device.h"
#include "term/key_table.h"

namespace quorbit::term {

// One thing the keyboard or the mouse did, in the PC's terms.
struct PcInput {
  enum class Kind : std::uint8_t { Keystroke, Flags, Move, Button, Wheel };
  Kind kind = Kind::Keystroke;
  int a = 0, b = 0;     // character/scan, flags/-, column/row, button/down, notches/-
  // A keystroke: the shift flags it was typed with where the terminal sent
  // no key of their own (Alt from Esc + key, a modifier parameter).
  int held = 0;
  bool pasted = false;  // a keystroke of a paste: only into an empty buffer
};

class KeyPacer {
 public:
  // Alt (or any shift key) goes down at least one poll before its keystroke;
  // without a poll the keystroke follows after this long.
  static constexpr std::int64_t kShiftLeadMs = 20;
  // A shift key is released this long after its keystroke was taken...
  static constexpr std::int64_t kShiftReleaseMs = 40;
  // ...or this long after the keystroke was put in the buffer, taken or not
  // (about as long as a quick Alt chord holds Alt on a real keyboard). A
  // keystroke let go before it was taken (the program was busy, or waited
  // for Alt to go up) is taken with its keys held again, as if the hand had
  // waited: the key that follows waits until then.
  static constexpr std::int64_t kShiftHoldMaxMs = 300;
  // While a button is held, and for a button change, each pointer event
  // waits for the program to read the mouse after the one before it, or this
  // long: a quick click or drag that arrives in one read still shows its
  // press and its path.
  static constexpr std::int64_t kButtonHoldMs = 50;
  // Button changes come at least this far apart, as a finger makes them: a
  // click read in one go is still held down for a few of the program's
  // passes.
  static constexpr std::int64_t kButtonGapMs = 30;

  // What may wait here at most: more is dropped (keystrokes first). A device
  // that reads no more while queued() is high comes near it only while the
  // program waits for something other than keys and keeps keys waiting
  // (see KeyDecoder::readLimit).
  static constexpr std::size_t kMaxQueue = 8192;

  void push(const PcInput& input);
  // Hands over what is due, in order, and stops at the first that is not.
  void deliver(std::int64_t nowMs, pc::InputSink& sink);
  // When the first thing waiting is due by the clock; nothing when it waits
  // for the program (or nothing waits).
  std::optional<std::int64_t> deadline() const;
  bool idle() const { return queue_.empty(); }
  // The first waiting waits for the program to read the keyboard.
  bool waitsForKeyboard() const { return !queue_.empty() && bufferWait_; }
  std::size_t queued() const { return queue_.size(); }
  std::uint64_t delivered() const { return delivered_; }

 private:
  void queue(PcInput e);
  void unqueue(std::size_t at);
  // What may go before the keystrokes that wait for the program to read the
  // keyboard: the first pointer event (its place, or the queue's size), and
  // the release of a shift key held now (the state it leaves, and the place
  // of the change that lets go of it).
  std::size_t firstPointer() const;
  std::optional<PcInput> releaseAhead(std::size_t* at) const;
  void handOver(const PcInput& e, std::int64_t nowMs, pc::InputSink& sink);
  // Whether e waits for the program to take keystrokes out of the buffer:
  // a keystroke for room (a pasted one for an empty buffer), a shift key
  // going down for the keys typed before it.
  bool waitsForBuffer(const PcInput& e, const pc::InputSink& sink) const;
  bool flagsSeen(std::int64_t nowMs, const pc::InputSink& sink) const;
  bool ready(const PcInput& e, std::int64_t nowMs, const pc::InputSink& sink) const;
  std::optional<std::int64_t> readyAt(const PcInput& e) const;

  std::deque<PcInput> queue_;
  std::size_t pointerQueued_ = 0;  // moves, buttons and wheel turns in queue_
  std::size_t flagsQueued_ = 0;    // shift-state changes in queue_
  bool bufferWait_ = false;      // the first waiting waits for the program's reads
  enum class Last : std::uint8_t { None, Keystroke, Flags } last_ = Last::None;
  int flags_ = 0;                // the shift flags last handed over
  int queuedFlags_ = 0;          // the shift flags after everything queued
  std::int64_t flagsMs_ = 0;     // when the last flags went over
  std::uint64_t flagsReads_ = 0; // the sink's shift-flag reads at that time
  std::int64_t keyMs_ = 0;       // when the last keystroke went over
  std::optional<std::int64_t> keyTakenMs_;  // when it was seen taken
  int regrab_ = 0;               // the shift keys let go before it was taken

  bool pointerUnseen_ = false;   // a paced pointer event went over, no mouse read since
  std::int64_t pointerMs_ = 0;   // when it went over
  std::uint64_t pointerReads_ = 0;  // the sink's mouse reads at that time
  int sinkButtons_ = 0;          // the buttons as last handed over
  std::optional<std::int64_t> buttonMs_;  // when the last button change went over
  std::uint64_t delivered_ = 0;
};

}  // namespace quorbit::term
