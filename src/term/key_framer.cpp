#include "term/key_framer.h"

#include "pc/ascii.h"
#include "pc/utf8.h"

namespace quorbit::term {
namespace {

// Longer sequences are read to their end and dropped.
constexpr std::size_t kMaxSequence = 64;

// A byte that starts a character of more than one byte.
bool Utf8Lead(std::uint8_t byte) { return pc::Utf8Length(byte) > 1; }

bool IsStringIntroducer(std::uint8_t c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

bool IsFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

KeyFrame KeyFramer::take(std::uint8_t byte, std::int64_t nowMs) {
  pendingMs_ = nowMs;
  if (pending_.empty()) return start(byte);
  ++length_;
  // A UTF-8 character, perhaps after an Esc (Alt).
  const std::size_t utf8At = at(0) == pc::kEsc ? 1 : 0;
  if (pending_.size() > utf8At && at(utf8At) >= 0x80) return utf8(byte, utf8At);
  if (pending_.size() == 1) return afterEscape(byte);

  const std::uint8_t introducer = at(1);
  if (IsStringIntroducer(introducer)) return stringReply(byte);
  if (introducer == '[' && pending_.size() >= 3) {
    if (pending_[2] == 'M' && !overflow_) return oldMouse(byte);
    if (pending_[2] == '[') return linuxKey(byte);
  }
  if (introducer == '[' && pending_.size() == 2 && (byte == 'M' || byte == '[')) {
    pending_ += static_cast<char>(byte);  // the old mouse report, a Linux F-key
    return incomplete();
  }
  return controlSequence(byte);
}

KeyFrame KeyFramer::start(std::uint8_t byte) {
  length_ = 1;
  if (byte == pc::kEsc || Utf8Lead(byte)) {
    pending_.assign(1, static_cast<char>(byte));
    return incomplete();
  }
  if (byte < 0x80) return character(byte, false);
  // Other bytes >= 0x80 cannot start anything.
  return dropped(1, false);
}

KeyFrame KeyFramer::utf8(std::uint8_t byte, std::size_t lead) {
  if ((byte & 0xC0) != 0x80) return dropped(length_ - 1, true);
  pending_ += static_cast<char>(byte);
  const std::string_view bytes = std::string_view(pending_).substr(lead);
  if (bytes.size() < pc::Utf8Length(static_cast<std::uint8_t>(bytes[0]))) return incomplete();
  std::size_t at = 0;
  char32_t c = 0;
  if (!pc::DecodeUtf8(bytes, at, c)) return dropped(length_, false);
  return character(c, lead == 1);
}

KeyFrame KeyFramer::afterEscape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O' || IsStringIntroducer(byte) || Utf8Lead(byte)) {
    pending_ += static_cast<char>(byte);
    return incomplete();
  }
  if (byte == pc::kEsc) {
    if (escHeld_) {
      // A third: the first is the Esc key; the other two are read afresh.
      escHeld_ = false;
      length_ = 1;
      return {.kind = KeyFrame::Kind::Escape, .length = 1, .again = true};
    }
    // Esc Esc: the first is held, to see whether a key's sequence follows
    // the second.
    escHeld_ = true;
    return incomplete();
  }
  if (byte >= 0x80) return dropped(2, false);
  // A terminal's own two-byte form (Linux: Esc Tab is Shift+Tab), or Alt
  // and the key.
  return complete(KeyFrame::Kind::Sequence, byte);
}

KeyFrame KeyFramer::stringReply(std::uint8_t byte) {
  // Read to BEL or ST (Esc \); one too long to keep is dropped.
  if (byte == pc::kBel || (stringEsc_ && byte == '\\')) {
    if (overflow_) return dropped(length_, false);
    return finish(KeyFrame::Kind::Reply);
  }
  if (stringEsc_) {
    // That Esc ended nothing: it begins what comes next.
    const std::size_t before = length_ - 2;
    reset();
    pending_.assign(1, static_cast<char>(pc::kEsc));
    length_ = 1;
    return {.kind = KeyFrame::Kind::Dropped, .length = before, .escBefore = takeHeldEsc(), .again = true};
  }
  if (byte == pc::kEsc) {
    stringEsc_ = true;
  } else if (pending_.size() < kMaxSequence) {
    pending_ += static_cast<char>(byte);
  } else {
    overflow_ = true;
  }
  return incomplete();
}

KeyFrame KeyFramer::oldMouse(std::uint8_t byte) {
  if (pending_.size() == 5) return complete(KeyFrame::Kind::Mouse, byte);
  pending_ += static_cast<char>(byte);
  return incomplete();
}

KeyFrame KeyFramer::linuxKey(std::uint8_t byte) {
  // Linux console F1..F5: Esc [ [ and one letter.
  if (IsFinal(byte)) return complete(KeyFrame::Kind::Sequence, byte);
  return dropped(length_ - 1, true);
}

KeyFrame KeyFramer::controlSequence(std::uint8_t byte) {
  // CSI or SS3: parameter bytes, intermediate bytes, one final byte.
  const bool csi = at(1) == '[';
  const bool isParameter = byte >= 0x30 && byte <= 0x3F;
  const bool isIntermediate = byte >= 0x20 && byte <= 0x2F;
  const std::uint8_t last = at(pending_.size() - 1);
  const bool afterIntermediate = pending_.size() > 2 && last >= 0x20 && last <= 0x2F;
  // rxvt ends Shift+key forms with '$'; only replies (which are private,
  // '?') use it as an intermediate.
  const bool rxvtDollar = byte == '$' && csi && pending_.size() > 2 && pending_[2] != '?';
  if (IsFinal(byte) || rxvtDollar) {
    if (overflow_) return dropped(length_, false);
    return complete(KeyFrame::Kind::Sequence, byte);
  }
  if ((isParameter && !afterIntermediate) || (isIntermediate && csi)) {
    if (pending_.size() < kMaxSequence) {
      pending_ += static_cast<char>(byte);
    } else {
      overflow_ = true;
    }
    return incomplete();
  }
  // Anything else breaks the sequence; the byte is read afresh.
  return dropped(length_ - 1, true);
}

std::optional<KeyFrame> KeyFramer::expire(std::int64_t nowMs) {
  if (pending_.empty() || nowMs < pendingMs_ + timeout()) return std::nullopt;
  if (pending_.size() == 1 && at(0) == pc::kEsc) {
    const std::size_t length = length_;
    reset();
    return KeyFrame{.kind = KeyFrame::Kind::Escape, .length = length, .escBefore = takeHeldEsc()};
  }
  const bool bare = !overflow_ && !stringEsc_;
  if (bare && pending_.size() == 2 && at(0) == pc::kEsc && at(1) < 0x80) {
    // Esc [ , Esc O and the like with nothing after them: Alt + that key.
    return character(at(1), true);
  }
  // Anything else that stopped half-way is dropped.
  return dropped(length_, false);
}

std::int64_t KeyFramer::timeout() const {
  const bool escape = pending_.size() == 1 || (pending_.size() == 2 && !overflow_);
  return escape && at(0) == pc::kEsc ? kEscTimeoutMs : kSequenceTimeoutMs;
}

std::optional<std::int64_t> KeyFramer::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pendingMs_ + timeout();
}

KeyFrame KeyFramer::incomplete() const {
  return {.kind = KeyFrame::Kind::Incomplete, .length = length_};
}

KeyFrame KeyFramer::dropped(std::size_t length, bool again) {
  reset();
  return {.kind = KeyFrame::Kind::Dropped, .length = length, .escBefore = takeHeldEsc(), .again = again};
}

KeyFrame KeyFramer::complete(KeyFrame::Kind kind, std::uint8_t byte) {
  pending_ += static_cast<char>(byte);
  return finish(kind);
}

KeyFrame KeyFramer::finish(KeyFrame::Kind kind) {
  done_.swap(pending_);  // both keep their room: no allocation per frame
  const std::size_t length = length_;
  reset();
  return {.kind = kind, .length = length, .bytes = done_, .escBefore = takeHeldEsc()};
}

KeyFrame KeyFramer::character(char32_t c, bool alt) {
  const std::size_t length = length_;
  reset();
  return {.kind = KeyFrame::Kind::Character,
          .length = length,
          .character = c,
          .alt = alt,
          .escBefore = takeHeldEsc()};
}

bool KeyFramer::takeHeldEsc() {
  const bool held = escHeld_;
  escHeld_ = false;
  return held;
}

void KeyFramer::reset() {
  pending_.clear();
  length_ = 0;
  overflow_ = false;
  stringEsc_ = false;
}

}  // namespace quorbit::term
