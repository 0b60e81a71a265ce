#pragma once
// Cuts the bytes a terminal sends into what they stand for one at a time:
// characters, control sequences, mouse reports, the Esc key; and says which
// bytes meant nothing. What the units mean is the interpreter's business.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbit::term {

struct KeyFrame {
  enum class Kind : std::uint8_t {
    Incomplete,  // the bytes so far begin something: more must come
    Dropped,     // broken, invalid or too long
    Escape,      // the Esc key on its own
    Character,   // one typed character (ASCII or UTF-8), after an Esc when alt
    Sequence,    // a control sequence, or Esc and one byte
    Mouse,       // the old mouse report: Esc [ M and three raw bytes
    Reply,       // a terminal's string reply (DCS, OSC...) without its end
  };
  Kind kind = Kind::Incomplete;
  // How many bytes it covers, the bytes before it already framed excluded.
  std::size_t length = 0;
  char32_t character = 0;  // Character
  bool alt = false;        // Character: it came after an Esc
  // Sequence, Mouse, Reply: the bytes; valid until the framer's next call.
  std::string_view bytes;
  // Another Esc came just before it (rxvt sends Alt+Up as Esc Esc [ A):
  // Alt on a key, the Esc key before anything else.
  bool escBefore = false;
  // The byte just taken is not part of this frame: take it again.
  bool again = false;
};

class KeyFramer {
 public:
  // An Esc followed by nothing for this long is the Esc key.
  static constexpr std::int64_t kEscTimeoutMs = 12;
  // A started sequence that stops arriving for this long is dropped.
  static constexpr std::int64_t kSequenceTimeoutMs = 100;

  KeyFrame take(std::uint8_t byte, std::int64_t nowMs);
  // What the bytes held come to once no more came in time; nothing before.
  std::optional<KeyFrame> expire(std::int64_t nowMs);
  std::optional<std::int64_t> deadline() const;
  bool idle() const { return pending_.empty(); }

 private:
  KeyFrame start(std::uint8_t byte);
  KeyFrame utf8(std::uint8_t byte, std::size_t at);
  KeyFrame afterEscape(std::uint8_t byte);
  KeyFrame stringReply(std::uint8_t byte);
  KeyFrame oldMouse(std::uint8_t byte);
  KeyFrame linuxKey(std::uint8_t byte);
  KeyFrame controlSequence(std::uint8_t byte);

  KeyFrame incomplete() const;
  KeyFrame dropped(std::size_t length, bool again);
  // The bytes held, this byte included, are one frame of this kind.
  KeyFrame complete(KeyFrame::Kind kind, std::uint8_t byte);
  // The bytes held are one frame of this kind.
  KeyFrame finish(KeyFrame::Kind kind);
  KeyFrame character(char32_t c, bool alt);
  void reset();
  // Whether an Esc was held before the frame now made, and no longer.
  bool takeHeldEsc();
  std::uint8_t at(std::size_t i) const { return static_cast<std::uint8_t>(pending_[i]); }
  std::int64_t timeout() const;

  std::string pending_;          // an unfinished sequence or UTF-8 character
  std::size_t length_ = 0;       // the bytes taken for it, also those not kept
  std::int64_t pendingMs_ = 0;   // when its last byte came
  bool overflow_ = false;        // too long: read to its end, then dropped
  bool stringEsc_ = false;       // a string reply saw Esc (of its ST)
  bool escHeld_ = false;         // an Esc before pending_'s, not yet framed
  std::string done_;             // the bytes of the sequence last completed
};

}  // namespace quorbit::term
