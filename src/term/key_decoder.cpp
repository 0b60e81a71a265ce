#include "term/key_decoder.h"

#include <algorithm>
#include <array>

namespace quorbit::term {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Longer sequences are read to their end and dropped.
constexpr std::size_t kMaxSequence = 64;
// More queued input than a BIOS buffer could ever take is dropped.
constexpr std::size_t kMaxQueue = 512;

// Kitty's numbers for keys that have no character.
enum : int {
  kKittyCapsLock = 57358,
  kKittyLockLast = 57362,
  kKittyF13 = 57376,
  kKittyKp0 = 57399,
  kKittyKpDecimal = 57409,
  kKittyKpDivide,
  kKittyKpMultiply,
  kKittyKpSubtract,
  kKittyKpAdd,
  kKittyKpEnter,
  kKittyKpEqual,
  kKittyKpSeparator,
  kKittyKpLeft,
  kKittyKpRight,
  kKittyKpUp,
  kKittyKpDown,
  kKittyKpPageUp,
  kKittyKpPageDown,
  kKittyKpHome,
  kKittyKpEnd,
  kKittyKpInsert,
  kKittyKpDelete,
  kKittyKpBegin,
  kKittyLeftShift = 57441,
  kKittyLeftControl,
  kKittyLeftAlt,
  kKittyRightShift = 57447,
  kKittyRightControl,
  kKittyRightAlt,
};
constexpr int kKittyModCapsLock = 64, kKittyModNumLock = 128;

// Modifier keys held (kitty), one bit per physical key.
constexpr int kHeldLShift = 1, kHeldRShift = 2, kHeldLCtrl = 4, kHeldRCtrl = 8, kHeldLAlt = 16,
              kHeldRAlt = 32;

int FlagsOfHeld(int held) {
  int flags = 0;
  if (held & kHeldRShift) flags |= 1;
  if (held & kHeldLShift) flags |= 2;
  if (held & (kHeldLCtrl | kHeldRCtrl)) flags |= 4;
  if (held & (kHeldLAlt | kHeldRAlt)) flags |= 8;
  return flags;
}

int FlagsOfModifiers(int modifiers) {
  int flags = 0;
  if (modifiers & kModShift) flags |= 2;
  if (modifiers & kModCtrl) flags |= 4;
  if (modifiers & kModAlt) flags |= 8;
  return flags;
}

}  // namespace

// Numeric parameters of a control sequence: fields split by ';', each with
// sub-parameters split by ':'. Absent values are -1.
struct KeyDecoder::Params {
  static constexpr int kFields = 4, kSubs = 4;
  std::array<std::array<int, kSubs>, kFields> v{};
  int fields = 0;

  int get(int field, int sub = 0) const {
    return field < fields ? v[field][sub] : -1;
  }
};

bool KeyDecoder::ParseParams(std::string_view s, Params& p) {
  for (auto& field : p.v) field.fill(-1);
  p.fields = s.empty() ? 0 : 1;
  int field = 0, sub = 0;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      if (field < Params::kFields && sub < Params::kSubs) {
        int& value = p.v[field][sub];
        value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 10'000'000);
      }
    } else if (c == ';') {
      ++field;
      sub = 0;
      p.fields = std::min(field + 1, Params::kFields);
    } else if (c == ':') {
      ++sub;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

// The keypad's keys with Num Lock: character and scan code.
constexpr std::uint8_t kKeypadScans[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of a complete UTF-8 sequence, 0 when it is not valid.
char32_t DecodeUtf8(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  char32_t c = 0;
  switch (s.size()) {
    case 2: c = (b(0) & 0x1F) << 6 | (b(1) & 0x3F); break;
    case 3: c = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F); break;
    case 4: c = (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F); break;
    default: return 0;
  }
  const char32_t minimum = s.size() == 2 ? 0x80 : s.size() == 3 ? 0x800 : 0x10000;
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return c;
}

bool IsStringIntroducer(std::uint8_t c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

}  // namespace

KeyDecoder::KeyDecoder(KeyTable table) : table_(std::move(table)) {}

// ---------------------------------------------------------------- feeding

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, pc::InputSink& sink) {
  expire(nowMs);
  for (const char c : bytes) take(static_cast<std::uint8_t>(c), nowMs);
  if (paste_) pasteMs_ = nowMs;
  deliver(nowMs, sink);
}

void KeyDecoder::service(std::int64_t nowMs, pc::InputSink& sink) {
  expire(nowMs);
  deliver(nowMs, sink);
}

void KeyDecoder::expire(std::int64_t nowMs) {
  if (!pending_.empty() && nowMs >= pendingMs_ + pendingTimeout()) flushPending();
  if (paste_ && pending_.empty() && nowMs >= pasteMs_ + kPasteTimeoutMs) endPaste();
}

std::int64_t KeyDecoder::pendingTimeout() const {
  const bool escape = pending_.size() == 1 || (pending_.size() == 2 && !overflow_);
  return escape && static_cast<std::uint8_t>(pending_[0]) == kEsc ? kEscTimeoutMs : kSequenceTimeoutMs;
}

void KeyDecoder::take(std::uint8_t byte, std::int64_t nowMs) {
  pendingMs_ = nowMs;
  if (pending_.empty()) {
    start(byte);
    return;
  }
  const bool escaped = static_cast<std::uint8_t>(pending_[0]) == kEsc;
  const std::size_t utf8At = escaped ? 1 : 0;

  // A UTF-8 character, perhaps after an Esc (Alt).
  if (pending_.size() > utf8At && static_cast<std::uint8_t>(pending_[utf8At]) >= 0x80) {
    if ((byte & 0xC0) != 0x80) {
      drop();
      start(byte);
      return;
    }
    pending_ += static_cast<char>(byte);
    const std::string_view utf8 = std::string_view(pending_).substr(utf8At);
    if (utf8.size() == Utf8Length(static_cast<std::uint8_t>(utf8[0]))) {
      const char32_t c = DecodeUtf8(utf8);
      drop();
      if (c != 0) character(c, escaped ? kModAlt : 0);
    }
    return;
  }

  // Esc and one byte more.
  if (pending_.size() == 1) {
    if (byte == '[' || byte == 'O' || IsStringIntroducer(byte)) {
      pending_ += static_cast<char>(byte);
    } else if (byte == kEsc) {
      // Esc Esc: the first is the Esc key.
      key(Key::Escape, 0);
    } else if (byte >= 0x80) {
      if (Utf8Length(byte) != 0) {
        pending_ += static_cast<char>(byte);
      } else {
        drop();
      }
    } else {
      // The terminal's own two-byte forms first (Linux: Esc Tab is Shift+Tab).
      const std::string seq = pending_ + static_cast<char>(byte);
      drop();
      if (const KeyTable::Binding* binding = table_.find(seq); binding != nullptr && !paste_) {
        bound(*binding, 0, 1);
      } else {
        altByte(byte);
      }
    }
    return;
  }

  const std::uint8_t introducer = static_cast<std::uint8_t>(pending_[1]);
  if (IsStringIntroducer(introducer)) {
    // A terminal's string reply: read to BEL or ST and drop it.
    if (byte == 0x07 || (stringEsc_ && byte == '\\')) {
      drop();
    } else if (stringEsc_) {
      drop();
      start(kEsc);
      take(byte, nowMs);
    } else if (byte == kEsc) {
      stringEsc_ = true;
    } else if (pending_.size() == 2) {
      pending_ += 'x';  // no longer the bare introducer (an Alt chord)
    }
    return;
  }

  if (introducer == '[' && pending_.size() >= 3 && pending_[2] == 'M' && !overflow_) {
    // The old mouse report: three raw bytes follow.
    pending_ += static_cast<char>(byte);
    if (pending_.size() == 6) {
      const std::string seq = pending_;
      drop();
      oldMouse(static_cast<std::uint8_t>(seq[3]), static_cast<std::uint8_t>(seq[4]),
               static_cast<std::uint8_t>(seq[5]));
    }
    return;
  }

  if (introducer == '[' && pending_.size() >= 3 && pending_[2] == '[') {
    // Linux console F1..F5: Esc [ [ and one letter.
    const std::string seq = pending_ + static_cast<char>(byte);
    drop();
    if (byte >= 0x40 && byte <= 0x7E) {
      sequence(seq);
    } else {
      start(byte);
    }
    return;
  }

  if (introducer == '[' && pending_.size() == 2 && (byte == 'M' || byte == '[')) {
    pending_ += static_cast<char>(byte);  // the old mouse report, a Linux F-key
    return;
  }

  // CSI or SS3: parameter bytes, intermediate bytes, one final byte.
  const bool isParameter = byte >= 0x30 && byte <= 0x3F;
  const bool isIntermediate = byte >= 0x20 && byte <= 0x2F;
  const bool isFinal = byte >= 0x40 && byte <= 0x7E;
  const std::uint8_t last = static_cast<std::uint8_t>(pending_.back());
  const bool afterIntermediate = pending_.size() > 2 && last >= 0x20 && last <= 0x2F;
  // rxvt ends Shift+key forms with '$'; only replies (which are private,
  // '?') use it as an intermediate.
  const bool rxvtDollar = byte == '$' && introducer == '[' && pending_.size() > 2 && pending_[2] != '?';
  if (isFinal || rxvtDollar) {
    const std::string seq = pending_ + static_cast<char>(byte);
    const bool overflowed = overflow_;
    drop();
    if (!overflowed) sequence(seq);
    if (seq == "\x1b[200~") {
      paste_ = true;
      pasteMs_ = nowMs;
      pasteCr_ = false;
    }
    return;
  }
  if ((isParameter && !afterIntermediate) || (isIntermediate && introducer == '[')) {
    if (pending_.size() < kMaxSequence) {
      pending_ += static_cast<char>(byte);
    } else {
      overflow_ = true;
    }
    return;
  }
  // Anything else breaks the sequence: drop it and read the byte afresh.
  drop();
  start(byte);
}

void KeyDecoder::start(std::uint8_t byte) {
  if (byte == kEsc || Utf8Length(byte) != 0) {
    pending_.assign(1, static_cast<char>(byte));
  } else if (byte < 0x80) {
    plainByte(byte, 0);
  }
  // Other bytes >= 0x80 cannot start anything: dropped.
}

void KeyDecoder::drop() {
  pending_.clear();
  overflow_ = false;
  stringEsc_ = false;
}

void KeyDecoder::flushPending() {
  const std::string seq = pending_;
  const bool bare = !overflow_ && !stringEsc_;
  drop();
  if (paste_) return;  // a pasted Esc means nothing
  if (seq.size() == 1 && static_cast<std::uint8_t>(seq[0]) == kEsc) {
    key(Key::Escape, 0);
  } else if (bare && seq.size() == 2 && static_cast<std::uint8_t>(seq[0]) == kEsc &&
             static_cast<std::uint8_t>(seq[1]) < 0x80) {
    // Esc [ , Esc O and the like with nothing after them: Alt + that key.
    altByte(static_cast<std::uint8_t>(seq[1]));
  }
  // Anything else that stopped half-way is dropped.
}

void KeyDecoder::altByte(std::uint8_t byte) {
  if (byte == kEsc) {
    key(Key::Escape, kModAlt);
  } else {
    plainByte(byte, kModAlt);
  }
}

void KeyDecoder::plainByte(std::uint8_t byte, int modifiers) {
  if (paste_) {
    // Pasted text: line ends become Enter (CR LF once), other control bytes
    // and Alt prefixes mean nothing.
    modifiers = 0;
    const bool lf = byte == '\n';
    const bool crlf = lf && pasteCr_;
    pasteCr_ = byte == '\r';
    if (crlf) return;
    if (byte == '\r' || lf) {
      key(Key::Enter, 0);
      return;
    }
    if (byte == '\t') {
      key(Key::Tab, 0);
      return;
    }
    if (byte < 0x20 || byte == 0x7F) return;
  }
  switch (byte) {
    case 0x08:
    case 0x7F: key(Key::Backspace, modifiers); return;
    case 0x09: key(Key::Tab, modifiers); return;
    case 0x0A:
    case 0x0D: key(Key::Enter, modifiers); return;
    case 0x00: character('2', modifiers | kModCtrl); return;
    case 0x1C: character('\\', modifiers | kModCtrl); return;
    case 0x1D: character(']', modifiers | kModCtrl); return;
    case 0x1E: character('6', modifiers | kModCtrl); return;
    case 0x1F: character('-', modifiers | kModCtrl); return;
    default: break;
  }
  if (byte < 0x20) {
    character(static_cast<char32_t>('a' + byte - 1), modifiers | kModCtrl);
  } else {
    // A capital letter or a symbol above a digit was typed with Shift: with
    // Alt (Esc + key) the shift flags show it.
    const bool shifted = (byte >= 'A' && byte <= 'Z') ||
                         std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(static_cast<char>(byte)) !=
                             std::string_view::npos;
    character(byte, modifiers | (shifted ? kModShift : 0));
  }
}

void KeyDecoder::endPaste() {
  paste_ = false;
  pasteCr_ = false;
}

// ---------------------------------------------------------- interpreting

void KeyDecoder::sequence(std::string_view seq) {
  if (paste_) {
    // Inside a paste only its end marker counts.
    if (seq == "\x1b[201~") endPaste();
    return;
  }
  if (const KeyTable::Binding* binding = table_.find(seq)) {
    bound(*binding, 0, 1);
    return;
  }
  if (seq.size() < 3) return;
  const std::string_view body = seq.substr(2);
  if (seq[1] == '[') {
    csi(body);
  } else if (seq[1] == 'O') {
    ss3(body);
  }
}

void KeyDecoder::bound(const KeyTable::Binding& binding, int modifiers, int eventType) {
  modifiers |= binding.modifiers;
  if (kittyActive_) syncKittyModifiers(modifiers);
  if (eventType == 3) return;  // a key's release gives no keystroke
  if (binding.key != Key::None) {
    key(binding.key, modifiers);
  } else {
    character(binding.character, modifiers);
  }
}

void KeyDecoder::csi(std::string_view body) {
  const char final = body.back();
  std::string_view params = body.substr(0, body.size() - 1);
  char prefix = 0;
  if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?')) {
    prefix = params[0];
    params.remove_prefix(1);
  }
  // Intermediate bytes: no key of ours has them.
  if (!params.empty() && static_cast<std::uint8_t>(params.back()) < 0x30) return;
  Params p;
  if (!ParseParams(params, p)) return;

  if (prefix == '?') {
    if (final == 'u') kittyFlags_ = std::max(p.get(0), 0);
    if (final == 'c') deviceAttributes_ = true;
    return;
  }
  if (prefix == '<') {
    if (final == 'M' || final == 'm') sgrMouse(p, final == 'm');
    return;
  }
  if (prefix != 0) return;

  if (final == 'u') {
    kittyKey(p);
    return;
  }
  if (final == 'M' && p.fields == 3) {
    // urxvt's mouse report: the old encoding in decimal parameters.
    oldMouseReport(p.get(0) - 32, p.get(1), p.get(2));
    return;
  }
  if (final == 'O' && p.fields == 0) {
    // Focus lost: no key release will come for what is held now.
    if (kittyHeld_ != 0) {
      kittyHeld_ = 0;
      push({Event::Flags, FlagsOfHeld(kittyHeld_)});
    }
    return;
  }

  const int first = p.get(0);
  int modifiers = std::max(p.get(1) - 1, 0);
  const int eventType = std::max(p.get(1, 1), 1);
  if (final == '~' && first == 27 && p.fields >= 3) {
    // xterm's modifyOtherKeys: 27 ; modifiers ; character ~
    const int code = p.get(2);
    Params plain;
    ParseParams("", plain);
    if (code > 0) codePoint(code, modifiers, 1, plain);
    return;
  }
  std::string base = "\x1b[";
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (first < 0) return;
    if (final == '$') modifiers |= kModShift;
    if (final == '^') modifiers |= kModCtrl;
    if (final == '@') modifiers |= kModShift | kModCtrl;
    base += std::to_string(first) + "~";
  } else {
    if (first > 1) return;  // also the cursor position report
    base += final;
  }
  const KeyTable::Binding* binding = table_.find(base);
  if (binding == nullptr && final != '~') binding = table_.find(std::string("\x1bO") + final);
  if (binding != nullptr) bound(*binding, modifiers & 7, eventType);
}

void KeyDecoder::ss3(std::string_view body) {
  // Old xterm forms put the modifiers here: Esc O 5 C, Esc O 1;5 P.
  const char final = body.back();
  Params p;
  if (!ParseParams(body.substr(0, body.size() - 1), p)) return;
  const int modifiers = std::max((p.fields >= 2 ? p.get(1) : p.get(0)) - 1, 0);
  const KeyTable::Binding* binding = table_.find(std::string("\x1bO") + final);
  if (binding == nullptr) binding = table_.find(std::string("\x1b[") + final);
  if (binding != nullptr) bound(*binding, modifiers & 7, 1);
}

void KeyDecoder::kittyKey(const Params& p) {
  const int code = p.get(0);
  if (code < 0) return;
  const int modifiers = std::max(p.get(1) - 1, 0);
  const int eventType = std::max(p.get(1, 1), 1);

  switch (code) {
    case kKittyLeftShift: kittyModifier(kHeldLShift, eventType); return;
    case kKittyRightShift: kittyModifier(kHeldRShift, eventType); return;
    case kKittyLeftControl: kittyModifier(kHeldLCtrl, eventType); return;
    case kKittyRightControl: kittyModifier(kHeldRCtrl, eventType); return;
    case kKittyLeftAlt: kittyModifier(kHeldLAlt, eventType); return;
    case kKittyRightAlt: kittyModifier(kHeldRAlt, eventType); return;
    default: break;
  }
  codePoint(code, modifiers, eventType, p);
}

void KeyDecoder::codePoint(int code, int modifiers, int eventType, const Params& p) {
  const int mods = modifiers & 7;
  // Other modifier keys, locks, media keys: nothing a PC keyboard has.
  if (code >= kKittyCapsLock && code <= kKittyLockLast) return;
  if (code >= kKittyLeftShift && code < 63744) return;
  if (kittyActive_) syncKittyModifiers(mods);
  if (eventType == 3) return;

  switch (code) {
    case 27: key(Key::Escape, mods); return;
    case 13: key(Key::Enter, mods); return;
    case 9: key(Key::Tab, mods); return;
    case 8:
    case 127: key(Key::Backspace, mods); return;
    default: break;
  }
  if (code >= kKittyKp0 && code <= kKittyKpBegin) {
    keypad(code, mods, (modifiers & kKittyModNumLock) != 0);
    return;
  }
  if (code >= 57344 && code < 63744) return;  // F13 and beyond, private keys
  if (code < 32 || code > 0x10FFFF) return;

  char32_t c = static_cast<char32_t>(code);
  // The text the key types, when the terminal reports it.
  const int text = p.get(2);
  const bool shifted = (mods & kModShift) != 0;
  if (text >= 32 && !(mods & (kModCtrl | kModAlt))) {
    c = static_cast<char32_t>(text);
  } else if (shifted && p.get(0, 1) >= 32) {
    c = static_cast<char32_t>(p.get(0, 1));  // the shifted key, when reported
  } else if (shifted) {
    c = ShiftedUs(c);
  }
  if (modifiers & kKittyModCapsLock) {
    const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    if (lower && !shifted) c -= 0x20;
    if (upper && shifted) c += 0x20;
  }
  character(c, mods);
}

void KeyDecoder::keypad(int code, int mods, bool numLock) {
  if (code >= kKittyKp0 && code <= kKittyKp0 + 9) {
    const int digit = code - kKittyKp0;
    if (numLock && !(mods & (kModAlt | kModCtrl))) {
      keystroke({static_cast<std::uint8_t>('0' + digit), kKeypadScans[digit]}, mods);
      return;
    }
    static constexpr Key keys[] = {Key::Insert, Key::End, Key::Down, Key::PageDown, Key::Left,
                                   Key::Center, Key::Right, Key::Home, Key::Up, Key::PageUp};
    key(keys[digit], mods);
    return;
  }
  switch (code) {
    case kKittyKpDecimal:
      if (numLock) {
        keystroke({'.', 83}, mods);
      } else {
        key(Key::Delete, mods);
      }
      return;
    case kKittyKpDivide: keystroke({'/', 53}, mods); return;
    case kKittyKpMultiply: keystroke({'*', 55}, mods); return;
    case kKittyKpSubtract: keystroke({'-', 74}, mods); return;
    case kKittyKpAdd: keystroke({'+', 78}, mods); return;
    case kKittyKpEnter: key(Key::Enter, mods); return;
    case kKittyKpEqual: character('=', mods); return;
    case kKittyKpSeparator: character(',', mods); return;
    case kKittyKpLeft: key(Key::Left, mods); return;
    case kKittyKpRight: key(Key::Right, mods); return;
    case kKittyKpUp: key(Key::Up, mods); return;
    case kKittyKpDown: key(Key::Down, mods); return;
    case kKittyKpPageUp: key(Key::PageUp, mods); return;
    case kKittyKpPageDown: key(Key::PageDown, mods); return;
    case kKittyKpHome: key(Key::Home, mods); return;
    case kKittyKpEnd: key(Key::End, mods); return;
    case kKittyKpInsert: key(Key::Insert, mods); return;
    case kKittyKpDelete: key(Key::Delete, mods); return;
    case kKittyKpBegin: key(Key::Center, mods); return;
    default: return;
  }
}

void KeyDecoder::kittyModifier(int bit, int eventType) {
  // Only a terminal told to report them sends modifier keys on their own.
  if (!kittyActive_) return;
  const int before = kittyHeld_;
  if (eventType == 3) {
    kittyHeld_ &= ~bit;
  } else {
    kittyHeld_ |= bit;
  }
  if (kittyHeld_ != before) push({Event::Flags, FlagsOfHeld(kittyHeld_)});
}

void KeyDecoder::syncKittyModifiers(int modifiers) {
  // The modifiers a key reports are the truth: mend a press or a release
  // that never came (the window lost focus, say).
  const int before = kittyHeld_;
  const struct {
    int modifier, mask, key;
  } pairs[] = {
      {kModShift, kHeldLShift | kHeldRShift, kHeldLShift},
      {kModCtrl, kHeldLCtrl | kHeldRCtrl, kHeldLCtrl},
      {kModAlt, kHeldLAlt | kHeldRAlt, kHeldLAlt},
  };
  for (const auto& pair : pairs) {
    if (!(modifiers & pair.modifier)) {
      kittyHeld_ &= ~pair.mask;
    } else if (!(kittyHeld_ & pair.mask)) {
      kittyHeld_ |= pair.key;
    }
  }
  if (kittyHeld_ != before) push({Event::Flags, FlagsOfHeld(kittyHeld_)});
}

void KeyDecoder::sgrMouse(const Params& p, bool release) {
  const int b = p.get(0), x = p.get(1), y = p.get(2);
  if (b < 0 || x < 0 || y < 0) return;
  if (b & (64 | 128)) return;  // the wheel and the extra buttons
  moveTo(x - 1, y - 1);
  if (b & 32) return;  // motion
  const int code = b & 3;
  if (code == 3) {
    if (release) releaseAll();
    return;
  }
  button(code, !release);
}

void KeyDecoder::oldMouse(std::uint8_t b, std::uint8_t x, std::uint8_t y) {
  oldMouseReport(b - 32, x - 32, y - 32);
}

void KeyDecoder::oldMouseReport(int b, int x, int y) {
  if (b < 0 || x < 1 || y < 1) return;
  if (b & (64 | 128)) return;
  moveTo(x - 1, y - 1);
  if (b & 32) return;
  const int code = b & 3;
  if (code == 3) {
    releaseAll();
  } else {
    button(code, true);
  }
}

void KeyDecoder::moveTo(int column, int row) {
  column = std::max(column, 0);
  row = std::max(row, 0);
  if (column == mouseColumn_ && row == mouseRow_) return;
  mouseColumn_ = column;
  mouseRow_ = row;
  push({Event::Move, column, row});
}

void KeyDecoder::button(int terminalButton, bool down) {
  // The terminal counts left, middle, right; the mouse driver left, right, middle.
  static constexpr int kDriverButton[] = {0, 2, 1};
  const int driver = kDriverButton[terminalButton];
  const int bit = 1 << driver;
  if (down) {
    buttonsHeld_ |= bit;
  } else {
    buttonsHeld_ &= ~bit;
  }
  push({Event::Button, driver, down ? 1 : 0});
}

void KeyDecoder::releaseAll() {
  for (int driver = 0; driver < 3; ++driver) {
    if (buttonsHeld_ & (1 << driver)) push({Event::Button, driver, 0});
  }
  buttonsHeld_ = 0;
}

void KeyDecoder::character(char32_t c, int modifiers) {
  if (const auto k = BiosChar(c, modifiers)) keystroke(*k, modifiers);
}

void KeyDecoder::key(Key k, int modifiers) {
  if (paste_ && k == Key::Escape) return;
  if (const auto stroke = BiosKey(k, modifiers)) keystroke(*stroke, modifiers);
}

void KeyDecoder::keystroke(Keystroke k, int modifiers) {
  if (paste_) {
    push({Event::Keystroke, k.character, k.scan, true});
    return;
  }
  const int base = queuedFlags_;
  // Alt that the terminal does not report on its own (Esc + key, or a
  // modifier parameter): held around the keystroke, as the keyboard would.
  if ((modifiers & kModAlt) && !(base & 8)) {
    if (queue_.size() + 3 > kMaxQueue) return;  // all of the chord or nothing
    push({Event::Flags, base | FlagsOfModifiers(modifiers)});
    push({Event::Keystroke, k.character, k.scan});
    push({Event::Flags, base});
    return;
  }
  push({Event::Keystroke, k.character, k.scan});
}

void KeyDecoder::setKittyActive(bool on) {
  kittyActive_ = on;
  if (!on && kittyHeld_ != 0) {
    kittyHeld_ = 0;
    push({Event::Flags, 0});
  }
}

// ------------------------------------------------------------ handing over

void KeyDecoder::push(Event e) {
  if (queue_.size() >= kMaxQueue) {
    // Full: keystrokes and moves are lost; shift-state changes in a row
    // become the last of them; buttons go on only to a hard limit.
    if (e.kind == Event::Keystroke || e.kind == Event::Move) return;
    if (e.kind == Event::Flags && queue_.back().kind == Event::Flags) {
      queue_.back().a = queuedFlags_ = e.a;
      return;
    }
    if (queue_.size() >= 2 * kMaxQueue) return;
  }
  if (e.kind == Event::Flags) queuedFlags_ = e.a;
  // Moves in a row need only their last: the program reads a position.
  if (e.kind == Event::Move && !queue_.empty() && queue_.back().kind == Event::Move) {
    queue_.back() = e;
    return;
  }
  queue_.push_back(e);
}

bool KeyDecoder::flagsSeen(std::int64_t nowMs, const pc::InputSink& sink) const {
  return sink.shiftFlagReads() > flagsReads_ || nowMs >= flagsMs_ + kShiftLeadMs;
}

std::optional<std::int64_t> KeyDecoder::readyAt(const Event& e) const {
  switch (e.kind) {
    case Event::Flags: {
      const bool releasing = (flags_ & ~e.a) != 0;
      if (last_ == Last::Keystroke && releasing) {
        const std::int64_t latest = keyMs_ + kShiftHoldMaxMs;
        if (!keyTakenMs_) return latest;
        const std::int64_t after = (flags_ & ~e.a & 8) ? kShiftReleaseMs : 0;
        return std::min(*keyTakenMs_ + after, latest);
      }
      if (last_ == Last::Flags) return flagsMs_ + kShiftLeadMs;
      return std::nullopt;
    }
    case Event::Keystroke:
      if (last_ == Last::Flags) return flagsMs_ + kShiftLeadMs;
      return std::nullopt;
    case Event::Move:
    case Event::Button: {
      std::optional<std::int64_t> at;
      if (pointerUnseen_) at = pointerMs_ + kButtonHoldMs;
      if (e.kind == Event::Button && buttonMs_)
        at = std::max(at.value_or(0), *buttonMs_ + kButtonGapMs);
      return at;
    }
    default:
      return std::nullopt;
  }
}

bool KeyDecoder::ready(const Event& e, std::int64_t nowMs, const pc::InputSink& sink) const {
  switch (e.kind) {
    case Event::Flags: {
      if (e.a == flags_) return true;
      const bool releasing = (flags_ & ~e.a) != 0;
      if (last_ == Last::Keystroke && releasing) {
        // Released only once the program had its chance to see the
        // keystroke with the key still held.
        return nowMs >= *readyAt(e);
      }
      if (last_ == Last::Flags) return flagsSeen(nowMs, sink);
      return true;
    }
    case Event::Keystroke:
      if (last_ == Last::Flags && !flagsSeen(nowMs, sink)) return false;
      // Pasted text goes into the buffer one keystroke at a time.
      if (e.paced && sink.keystrokesPending()) return false;
      return true;
    case Event::Move:
    case Event::Button:
      if (e.kind == Event::Button && buttonMs_ && nowMs < *buttonMs_ + kButtonGapMs) return false;
      return !pointerUnseen_ || sink.mouseStatusReads() > pointerReads_ ||
             nowMs >= pointerMs_ + kButtonHoldMs;
    default:
      return true;
  }
}

void KeyDecoder::deliver(std::int64_t nowMs, pc::InputSink& sink) {
  while (true) {
    if (last_ == Last::Keystroke && !keyTakenMs_ && !sink.keystrokesPending()) keyTakenMs_ = nowMs;
    if (queue_.empty()) return;
    const Event e = queue_.front();
    if (!ready(e, nowMs, sink)) return;
    queue_.pop_front();
    if (e.kind == Event::Flags && e.a == flags_) continue;
    ++delivered_;
    switch (e.kind) {
      case Event::Flags:
        sink.shiftFlags(e.a);
        flags_ = e.a;
        last_ = Last::Flags;
        flagsMs_ = nowMs;
        flagsReads_ = sink.shiftFlagReads();
        break;
      case Event::Keystroke:
        sink.keystroke(static_cast<std::uint8_t>(e.a), static_cast<std::uint8_t>(e.b));
        last_ = Last::Keystroke;
        keyMs_ = nowMs;
        keyTakenMs_.reset();
        break;
      case Event::Move:
      case Event::Button:
        if (e.kind == Event::Move) {
          sink.mouseMoved(e.a, e.b);
        } else {
          sink.mouseButton(e.a, e.b != 0);
          buttonMs_ = nowMs;
          sinkButtons_ = e.b ? (sinkButtons_ | (1 << e.a)) : (sinkButtons_ & ~(1 << e.a));
        }
        pointerUnseen_ = e.kind == Event::Button || sinkButtons_ != 0;
        pointerMs_ = nowMs;
        pointerReads_ = sink.mouseStatusReads();
        break;
    }
  }
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  std::optional<std::int64_t> at;
  const auto consider = [&](std::int64_t t) { at = at ? std::min(*at, t) : t; };
  if (!pending_.empty()) consider(pendingMs_ + pendingTimeout());
  if (paste_) consider(pasteMs_ + kPasteTimeoutMs);
  if (!queue_.empty()) {
    if (const auto t = readyAt(queue_.front())) consider(*t);
  }
  return at;
}

bool KeyDecoder::idle() const {
  return pending_.empty() && !paste_ && queue_.empty();
}

}  // namespace quorbit::term
