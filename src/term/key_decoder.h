#pragma once
// Turns the bytes a terminal sends for keys and the mouse into what a PC's
// keyboard BIOS and mouse driver would have seen: BIOS keystrokes, the
// shift-flag byte, pointer cells and buttons.
//
// The device hands every byte it reads to feed() and calls service() once
// on every pump and once on every wait (after feeding what that wait read);
// deadline() says how long a wait may sleep before service() has work, and
// readLimit() how much it should read: what the program has not taken yet
// waits here, and what is not read yet waits in the terminal, so a burst
// of any length loses nothing.
//
// Three parts do the work: the framer cuts the bytes into units, the
// interpreter says what they mean, the pacer hands the result over in order
// and in time.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/device.h"
#include "term/key_framer.h"
#include "term/key_interpreter.h"
#include "term/key_pacer.h"
#include "term/key_table.h"

namespace quorbit::term {

class KeyDecoder {
 public:
  // An Esc followed by nothing for this long is the Esc key.
  static constexpr std::int64_t kEscTimeoutMs = KeyFramer::kEscTimeoutMs;
  // A started sequence that stops arriving for this long is dropped.
  static constexpr std::int64_t kSequenceTimeoutMs = KeyFramer::kSequenceTimeoutMs;
  // A bracketed paste whose end never comes ends after this long.
  static constexpr std::int64_t kPasteTimeoutMs = KeyInterpreter::kPasteTimeoutMs;
  // The pacing of shift keys and of the mouse (see KeyPacer).
  static constexpr std::int64_t kShiftLeadMs = KeyPacer::kShiftLeadMs;
  static constexpr std::int64_t kShiftReleaseMs = KeyPacer::kShiftReleaseMs;
  static constexpr std::int64_t kShiftHoldMaxMs = KeyPacer::kShiftHoldMaxMs;
  static constexpr std::int64_t kButtonHoldMs = KeyPacer::kButtonHoldMs;
  static constexpr std::int64_t kButtonGapMs = KeyPacer::kButtonGapMs;
  // The longest any of the above keeps the decoder from idle, per event.
  static constexpr std::int64_t kMaxTimeoutMs = kPasteTimeoutMs;
  // Input is read while fewer than this many events wait to be handed over,
  // in reads of up to kReadChunk bytes; a unit begun is finished in reads of
  // kFinishChunk, so no timeout cuts what is still in the terminal.
  static constexpr std::size_t kReadAhead = 256;
  static constexpr std::size_t kReadChunk = 4096;
  static constexpr std::size_t kFinishChunk = 64;
  // One byte makes at most 1.5 events (Esc + key: Alt down, key, Alt up).
  static_assert(kReadAhead + (kReadChunk + 2 * kFinishChunk) * 3 / 2 < KeyPacer::kMaxQueue);
  static_assert(kMaxTimeoutMs >= kShiftHoldMaxMs && kMaxTimeoutMs >= kSequenceTimeoutMs &&
                kMaxTimeoutMs >= kButtonHoldMs);

  explicit KeyDecoder(KeyTable table = KeyTable::Xterm());

  void feed(std::string_view bytes, std::int64_t nowMs, pc::InputSink& sink);
  // The lone-Esc timeout, the Alt timing, a paste handed over as it is read.
  void service(std::int64_t nowMs, pc::InputSink& sink);
  // When service() next has work of its own; nothing when it has none (it
  // may still have work once the program reads a keystroke).
  std::optional<std::int64_t> deadline() const;
  // How many bytes the device should read and feed now (0: none). While the
  // program waits (it polled and found nothing new) with keystrokes here
  // waiting for it to read the keyboard, the device reads on, however many
  // wait: what it waits for (a button's release, a shift key's) may come
  // after them. Beyond what the decoder holds, keystrokes are then lost.
  std::size_t readLimit(bool programWaits = false) const;
  // No partial sequence, no paste, nothing waiting to be handed over.
  bool idle() const;
  // How many keystrokes, shift-flag changes and mouse events went to a sink
  // so far: a wait can tell whether feed() or service() handed anything over.
  std::uint64_t delivered() const { return pacer_.delivered(); }
  // How many characters were typed so far that no keystroke of the PC can
  // hold (code page 437 has none for them): the device beeps for them.
  std::uint64_t refused() const { return interpreter_.refused(); }

  // The terminal's answer to `CSI ? u`: its kitty keyboard flags.
  std::optional<int> kittyFlags() const { return interpreter_.kittyFlags(); }
  // The terminal's answer to the request for its cursor style
  // (`DCS $ q SP q ST`).
  std::optional<int> cursorStyle() const { return interpreter_.cursorStyle(); }
  // The answer to the primary device-attributes query `CSI c` arrived.
  bool deviceAttributesSeen() const { return interpreter_.deviceAttributesSeen(); }
  // The device pushed the kitty flags 2 + 8 (event types, all keys as codes).
  void setKittyActive(bool on);
  bool kittyActive() const { return interpreter_.kittyActive(); }

 private:
  void expire(std::int64_t nowMs);
  void take(std::uint8_t byte, std::int64_t nowMs);
  void pace(std::span<const PcInput> inputs);

  KeyFramer framer_;
  KeyInterpreter interpreter_;
  KeyPacer pacer_;
};

}  // namespace quorbit::term
