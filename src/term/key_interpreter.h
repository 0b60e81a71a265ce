#pragma once
// Says what the framed units mean: keys with their modifiers, the kitty
// protocol's key presses and releases, mouse reports, pastes and the
// terminal's replies, all in the PC's terms.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "term/csi_params.h"
#include "term/key_framer.h"
#include "term/key_pacer.h"
#include "term/key_table.h"

namespace quorbit::term {

class KeyInterpreter {
 public:
  // A bracketed paste whose end never comes ends after this long.
  static constexpr std::int64_t kPasteTimeoutMs = 500;

  explicit KeyInterpreter(KeyTable table);

  // What a frame the framer made comes to; the span lasts until the next call.
  std::span<const PcInput> take(const KeyFrame& frame, std::int64_t nowMs);
  // What a frame comes to that the framer stopped waiting for.
  std::span<const PcInput> timedOut(const KeyFrame& frame, std::int64_t nowMs);
  // Bytes came: a paste goes on.
  void fed(std::int64_t nowMs);
  // Ends a paste whose end never came (with no sequence half-read).
  void expire(std::int64_t nowMs);
  std::optional<std::int64_t> deadline() const;
  bool pasting() const { return paste_; }
  // Characters typed that code page 437 has none for, so far.
  std::uint64_t refused() const { return refused_; }

  std::optional<int> kittyFlags() const { return kittyFlags_; }
  // The cursor style (DECSCUSR) the terminal reported.
  std::optional<int> cursorStyle() const { return cursorStyle_; }
  bool deviceAttributesSeen() const { return deviceAttributes_; }
  std::span<const PcInput> setKittyActive(bool on);
  bool kittyActive() const { return kittyActive_; }

 private:
  // The event type of a key's release.
  static constexpr int kRelease = 3;
  // Field 1 of a key report: one more than the modifiers, and the event
  // type (1 press, 2 repeat, 3 release) as its sub-value.
  static int Modifiers(const CsiParams& p);
  static int EventType(const CsiParams& p);

  // Characters and legacy sequences.
  void typed(char32_t c, bool alt);
  void plainByte(std::uint8_t byte, int modifiers);
  void escapePair(std::string_view seq);
  void sequence(std::string_view seq, std::int64_t nowMs);
  void reply(std::string_view bytes);
  void bound(const KeyTable::Binding& binding, int modifiers, int eventType);
  void csi(const CsiParams& p);
  void csiKey(const CsiParams& p);
  void ss3(const CsiParams& p);
  void endPaste();

  // Keys by code point and the modifier keys held (kitty_keys.cpp).
  void kittyKey(const CsiParams& p);
  void codePoint(int code, int modifiers, int eventType, const CsiParams& p);
  void keypad(int code, int modifiers, bool numLock);
  void kittyModifier(int bit, int eventType);
  void syncKittyModifiers(int modifiers);
  void heldChanged();

  // The mouse.
  void sgrMouse(const CsiParams& p, bool release);
  void oldMouseReport(int b, int x, int y);
  void moveTo(int column, int row);
  void button(int terminalButton, bool down);
  // A report of a button above the three: the wheel's, or one without a
  // driver button.
  void extraButton(int code, int column, int row);
  void releaseAll();

  // What comes of it all.
  void character(char32_t c, int modifiers);
  void key(Key k, int modifiers);
  void keystroke(Keystroke k, int modifiers);

  KeyTable table_;
  std::vector<PcInput> made_;    // what the current call came to
  bool altBefore_ = false;       // made_ begins with an Esc that a key takes as Alt
  std::uint64_t refused_ = 0;

  bool paste_ = false;
  std::int64_t pasteMs_ = 0;
  bool pasteCr_ = false;         // the last pasted byte was CR (CR LF is one Enter)

  std::optional<int> kittyFlags_;
  std::optional<int> cursorStyle_;
  bool deviceAttributes_ = false;
  bool kittyActive_ = false;
  int kittyHeld_ = 0;            // the modifier keys held, one bit per key

  int mouseColumn_ = -1, mouseRow_ = -1;
  int buttonsHeld_ = 0;          // driver button bits
};

}  // namespace quorbit::term
