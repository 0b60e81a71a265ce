#pragma once
// Turns the bytes a terminal sends for keys and the mouse into what a PC's
// keyboard BIOS and mouse driver would have seen: BIOS keystrokes, the
// shift-flag byte, pointer cells and buttons.
//
// The device hands every byte it reads to feed() and calls service() once
// on every pump and once on every wait (after feeding what that wait read);
// deadline() says how long a wait may sleep before service() has work.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/device.h"
#include "term/key_table.h"

namespace quorbit::term {

class KeyDecoder {
 public:
  // An Esc followed by nothing for this long is the Esc key.
  static constexpr std::int64_t kEscTimeoutMs = 12;
  // A started sequence that stops arriving for this long is dropped.
  static constexpr std::int64_t kSequenceTimeoutMs = 100;
  // A bracketed paste whose end never comes ends after this long.
  static constexpr std::int64_t kPasteTimeoutMs = 500;
  // Alt (or any shift key) goes down at least one poll before its keystroke;
  // without a poll the keystroke follows after this long.
  static constexpr std::int64_t kShiftLeadMs = 20;
  // A shift key is released this long after its keystroke was taken...
  static constexpr std::int64_t kShiftReleaseMs = 40;
  // ...or this long after the keystroke was put in the buffer, taken or not
  // (about as long as a quick Alt chord holds Alt on a real keyboard).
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
  // The longest any of the above keeps the decoder from idle, per event.
  static constexpr std::int64_t kMaxTimeoutMs = kPasteTimeoutMs;
  static_assert(kMaxTimeoutMs >= kShiftHoldMaxMs && kMaxTimeoutMs >= kSequenceTimeoutMs &&
                kMaxTimeoutMs >= kButtonHoldMs);

  explicit KeyDecoder(KeyTable table = KeyTable::Xterm());

  void feed(std::string_view bytes, std::int64_t nowMs, pc::InputSink& sink);
  // The lone-Esc timeout, the Alt timing, a paste handed over as it is read.
  void service(std::int64_t nowMs, pc::InputSink& sink);
  // When service() next has work of its own; nothing when it has none (it
  // may still have work once the program reads a keystroke).
  std::optional<std::int64_t> deadline() const;
  // No partial sequence, no paste, nothing waiting to be handed over.
  bool idle() const;
  // How many keystrokes, shift-flag changes and mouse events went to a sink
  // so far: a wait can tell whether feed() or service() handed anything over.
  std::uint64_t delivered() const { return delivered_; }

  // The terminal's answer to `CSI ? u`: its kitty keyboard flags.
  std::optional<int> kittyFlags() const { return kittyFlags_; }
  // The answer to the primary device-attributes query `CSI c` arrived.
  bool deviceAttributesSeen() const { return deviceAttributes_; }
  // The device pushed the kitty flags 2 + 8 (event types, all keys as codes).
  void setKittyActive(bool on);
  bool kittyActive() const { return kittyActive_; }

 private:
  struct Event {
    enum Kind : std::uint8_t { Keystroke, Flags, Move, Button } kind;
    int a = 0, b = 0;      // character/scan, flags, column/row, button/down
    bool paced = false;    // pasted: handed over only into an empty buffer
  };
  struct Params;
  static bool ParseParams(std::string_view s, Params& p);

  // Reading bytes.
  void expire(std::int64_t nowMs);
  std::int64_t pendingTimeout() const;
  void take(std::uint8_t byte, std::int64_t nowMs);
  void start(std::uint8_t byte);
  void drop();
  void flushPending();
  void altByte(std::uint8_t byte);
  void plainByte(std::uint8_t byte, int modifiers);
  void endPaste();

  // Interpreting sequences.
  void sequence(std::string_view seq);
  void bound(const KeyTable::Binding& binding, int modifiers, int eventType);
  void csi(std::string_view body);
  void ss3(std::string_view body);
  void kittyKey(const Params& p);
  void codePoint(int code, int modifiers, int eventType, const Params& p);
  void keypad(int code, int modifiers, bool numLock);
  void kittyModifier(int bit, int eventType);
  void syncKittyModifiers(int modifiers);
  void sgrMouse(const Params& p, bool release);
  void oldMouse(std::uint8_t b, std::uint8_t x, std::uint8_t y);
  void oldMouseReport(int b, int x, int y);
  void moveTo(int column, int row);
  void button(int terminalButton, bool down);
  void releaseAll();
  void character(char32_t c, int modifiers);
  void key(Key k, int modifiers);
  void keystroke(Keystroke k, int modifiers);

  // Handing over, in order, with a PC keyboard's timing.
  void push(Event e);
  void deliver(std::int64_t nowMs, pc::InputSink& sink);
  bool flagsSeen(std::int64_t nowMs, const pc::InputSink& sink) const;
  bool ready(const Event& e, std::int64_t nowMs, const pc::InputSink& sink) const;
  std::optional<std::int64_t> readyAt(const Event& e) const;

  KeyTable table_;

  std::string pending_;          // an unfinished sequence or UTF-8 character
  std::int64_t pendingMs_ = 0;   // when its last byte came
  bool overflow_ = false;        // too long: read to its end, then dropped
  bool stringEsc_ = false;       // a string reply saw Esc (of its ST)
  bool paste_ = false;
  std::int64_t pasteMs_ = 0;
  bool pasteCr_ = false;         // the last pasted byte was CR (CR LF is one Enter)

  std::deque<Event> queue_;
  enum class Last : std::uint8_t { None, Keystroke, Flags } last_ = Last::None;
  int flags_ = 0;                // the shift flags last handed over
  int queuedFlags_ = 0;          // the shift flags after everything queued
  std::int64_t flagsMs_ = 0;     // when the last flags went over
  std::uint64_t flagsReads_ = 0; // the sink's shift-flag reads at that time
  std::int64_t keyMs_ = 0;       // when the last keystroke went over
  std::optional<std::int64_t> keyTakenMs_;  // when it was seen taken

  std::optional<int> kittyFlags_;
  bool deviceAttributes_ = false;
  bool kittyActive_ = false;
  int kittyHeld_ = 0;            // the modifier keys held, one bit per key

  int mouseColumn_ = -1, mouseRow_ = -1;
  int buttonsHeld_ = 0;          // driver button bits
  bool pointerUnseen_ = false;   // a paced pointer event went over, no mouse read since
  std::int64_t pointerMs_ = 0;   // when it went over
  std::uint64_t pointerReads_ = 0;  // the sink's mouse reads at that time
  int sinkButtons_ = 0;          // the buttons as last handed over
  std::optional<std::int64_t> buttonMs_;  // when the last button change went over
  std::uint64_t delivered_ = 0;
};

}  // namespace quorbit::term
