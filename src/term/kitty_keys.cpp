// Keys reported by their code point: the kitty keyboard protocol (with its
// modifier keys pressed and released on their own) and xterm's
// modifyOtherKeys.
#include <algorithm>

#include "pc/scan_codes.h"
#include "term/key_interpreter.h"

namespace quorbit::term {
namespace {

// Kitty's numbers for keys that have no character.
enum : int {
  kKittyCapsLock = 57358,
  kKittyLockLast = 57362,
  kKittyPrivateFirst = 57344,  // the private use area: F13 and beyond, media keys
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
  kKittyPrivateEnd = 63744,
};
constexpr int kKittyModCapsLock = 64, kKittyModNumLock = 128;

// Modifier keys held (kitty), one bit per physical key.
constexpr int kHeldLShift = 1, kHeldRShift = 2, kHeldLCtrl = 4, kHeldRCtrl = 8, kHeldLAlt = 16,
              kHeldRAlt = 32;

// The shift-flag byte: 1 right shift, 2 left shift, 4 ctrl, 8 alt.
int FlagsOfHeld(int held) {
  int flags = 0;
  if (held & kHeldRShift) flags |= 1;
  if (held & kHeldLShift) flags |= 2;
  if (held & (kHeldLCtrl | kHeldRCtrl)) flags |= 4;
  if (held & (kHeldLAlt | kHeldRAlt)) flags |= 8;
  return flags;
}

// The keypad's digit keys with Num Lock: their scan codes.
constexpr std::uint8_t kKeypadScans[] = {
    pc::kScanInsert, pc::kScanEnd,   pc::kScanDown, pc::kScanPageDown, pc::kScanLeft,
    pc::kScanKeypad5, pc::kScanRight, pc::kScanHome, pc::kScanUp,      pc::kScanPageUp,
};

}  // namespace

void KeyInterpreter::kittyKey(const CsiParams& p) {
  const int code = p.value(0, -1);
  if (code < 0) return;
  const int eventType = EventType(p);
  switch (code) {
    case kKittyLeftShift: kittyModifier(kHeldLShift, eventType); return;
    case kKittyRightShift: kittyModifier(kHeldRShift, eventType); return;
    case kKittyLeftControl: kittyModifier(kHeldLCtrl, eventType); return;
    case kKittyRightControl: kittyModifier(kHeldRCtrl, eventType); return;
    case kKittyLeftAlt: kittyModifier(kHeldLAlt, eventType); return;
    case kKittyRightAlt: kittyModifier(kHeldRAlt, eventType); return;
    default: break;
  }
  codePoint(code, Modifiers(p), eventType, p);
}

void KeyInterpreter::codePoint(int code, int modifiers, int eventType, const CsiParams& p) {
  const int mods = modifiers & 7;
  // Other modifier keys, locks, media keys: nothing a PC keyboard has.
  if (code >= kKittyCapsLock && code <= kKittyLockLast) return;
  if (code >= kKittyLeftShift && code < kKittyPrivateEnd) return;
  if (kittyActive_) syncKittyModifiers(mods);
  if (eventType == kRelease) return;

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
  if (code >= kKittyPrivateFirst && code < kKittyPrivateEnd) return;
  if (code < 32 || code > 0x10FFFF) return;

  char32_t c = static_cast<char32_t>(code);
  // Field 2: the text the key types, when the terminal reports it.
  const int text = p.value(2, -1);
  const bool shifted = (mods & kModShift) != 0;
  if (text >= 32 && !(mods & (kModCtrl | kModAlt))) {
    c = static_cast<char32_t>(text);
  } else if (shifted && p.sub(0, 1, -1) >= 32) {
    c = static_cast<char32_t>(p.sub(0, 1, -1));  // the shifted key, when reported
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

void KeyInterpreter::keypad(int code, int mods, bool numLock) {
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
        keystroke({'.', pc::kScanDelete}, mods);
      } else {
        key(Key::Delete, mods);
      }
      return;
    case kKittyKpDivide: keystroke({'/', pc::kScanSlash}, mods); return;
    case kKittyKpMultiply: keystroke({'*', pc::kScanKeypadStar}, mods); return;
    case kKittyKpSubtract: keystroke({'-', pc::kScanKeypadMinus}, mods); return;
    case kKittyKpAdd: keystroke({'+', pc::kScanKeypadPlus}, mods); return;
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

void KeyInterpreter::kittyModifier(int bit, int eventType) {
  // Only a terminal told to report them sends modifier keys on their own.
  if (!kittyActive_) return;
  const int before = kittyHeld_;
  if (eventType == kRelease) {
    kittyHeld_ &= ~bit;
  } else {
    kittyHeld_ |= bit;
  }
  if (kittyHeld_ != before) heldChanged();
}

void KeyInterpreter::syncKittyModifiers(int modifiers) {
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
  if (kittyHeld_ != before) heldChanged();
}

void KeyInterpreter::heldChanged() {
  made_.push_back({.kind = PcInput::Kind::Flags, .a = FlagsOfHeld(kittyHeld_)});
}

}  // namespace quorbit::term
