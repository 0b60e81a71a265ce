/*
 * Turns a browser key into what a PC BIOS would put in its keyboard buffer. FindPcKey looks up the
 * physical key in a table sorted at compile time; KeyWord then combines that entry with the held
 * shift flags and the text the browser reports. Keys that type take their character from the
 * user's layout, while the rest use the BIOS words stored in the table. In those words 0 stands
 * for no keystroke throughout.
 */
#include "web/key_map.h"

#include <algorithm>
#include <array>

#include "pc/code_page.h"
#include "pc/keyboard.h"
#include "pc/scan_codes.h"
#include "pc/utf8.h"

namespace quorbit::web {

namespace {

// Packs a BIOS word, scan code in the high byte and character in the low one: W(30, 1) is 0x1E01,
// Ctrl+A. Without a character the low byte is 0, which marks an extended key.
constexpr std::uint16_t W(int scan, int character = 0) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

// One row of the table: the browser's code for a physical key and the PC key it stands for.
struct Entry {
  std::string_view code;
  PcKey key;
};

// A key that types the user's character: Ctrl and Alt from the table.
constexpr PcKey Typing(int scan, std::uint16_t ctrl, std::uint16_t alt) { return {static_cast<std::uint8_t>(scan), 0, 0, 0, ctrl, alt}; }
// A letter: Ctrl makes its control code, Alt its scan code alone.
constexpr PcKey Letter(int scan, char letter) { return Typing(scan, W(scan, letter - 'A' + 1), W(scan)); }
// A key of the same word plain and with Shift.
constexpr PcKey Named(int scan, std::uint16_t plain, std::uint16_t shift, std::uint16_t ctrl, std::uint16_t alt) {
  return {static_cast<std::uint8_t>(scan), 0, plain, shift, ctrl, alt};
}
// F1 ... F10 (n = 0 ... 9) in their four runs.
constexpr PcKey Function(int n) {
  // Each run has consecutive scan codes, so n is added to the first of each. F11 and F12 lie
  // outside the runs and are spelled out in the table.
  return Named(pc::kScanF1 + n, W(pc::kScanF1 + n), W(pc::kScanShiftF1 + n), W(pc::kScanCtrlF1 + n), W(pc::kScanAltF1 + n));
}
// A cursor key: on the keypad without Num Lock, or the grey one beside it.
constexpr PcKey Cursor(int scan, int ctrl, int alt) { return Named(scan, W(scan), W(scan), W(ctrl), W(alt)); }
// Carries a flag but no words, so pressing a shift key by itself gives no keystroke.
constexpr PcKey Shifting(int scan, int flag) { return {static_cast<std::uint8_t>(scan), flag, 0, 0, 0, 0}; }

// The order of rows is free, since kKeys sorts them, but each code may stand here only once for
// the search to be definite. Left and right Ctrl share a scan code and a flag, as do the two Alt
// keys, whereas the two Shift keys have their own. The keypad's digit keys have 0 for Alt and so
// give nothing with it. The lock keys, ContextMenu and Pause have no words at all: they are known
// keys that type nothing.
constexpr Entry kKeyList[] = {
      {"AltLeft", Shifting(56, pc::kAlt)},
      {"AltRight", Shifting(56, pc::kAlt)},
      {"ArrowDown", Cursor(pc::kScanDown, 145, 160)},
      {"ArrowLeft", Cursor(pc::kScanLeft, pc::kScanCtrlLeft, 155)},
      {"ArrowRight", Cursor(pc::kScanRight, pc::kScanCtrlRight, 157)},
      {"ArrowUp", Cursor(pc::kScanUp, 141, 152)},
      {"Backquote", Typing(41, 0, W(41))},
      {"Backslash", Typing(43, W(43, 28), W(43))},
      {"Backspace", Named(14, W(14, 8), W(14, 8), W(14, 127), W(14))},
      {"BracketLeft", Typing(26, W(26, 27), W(26))},
      {"BracketRight", Typing(27, W(27, 29), W(27))},
      {"Comma", Typing(51, 0, W(51))},
      {"ControlLeft", Shifting(29, pc::kCtrl)},
      {"ControlRight", Shifting(29, pc::kCtrl)},
      {"Delete", Cursor(pc::kScanDelete, 147, 163)},
      {"Digit0", Typing(11, 0, W(pc::kScanAlt0))},
      {"Digit1", Typing(2, 0, W(pc::kScanAlt1))},
      {"Digit2", Typing(3, W(3), W(pc::kScanAlt1 + 1))},
      {"Digit3", Typing(4, 0, W(pc::kScanAlt1 + 2))},
      {"Digit4", Typing(5, 0, W(pc::kScanAlt1 + 3))},
      {"Digit5", Typing(6, 0, W(pc::kScanAlt1 + 4))},
      {"Digit6", Typing(7, W(7, 30), W(pc::kScanAlt1 + 5))},
      {"Digit7", Typing(8, 0, W(pc::kScanAlt1 + 6))},
      {"Digit8", Typing(9, 0, W(pc::kScanAlt1 + 7))},
      {"Digit9", Typing(10, 0, W(pc::kScanAlt1 + 8))},
      {"End", Cursor(pc::kScanEnd, 117, 159)},
      {"Enter", Named(28, W(28, 13), W(28, 13), W(28, 10), W(28))},
      {"Equal", Typing(13, 0, W(pc::kScanAltEquals))},
      {"Escape", Named(1, W(1, 27), W(1, 27), W(1, 27), W(1))},
      {"F1", Function(0)},
      {"F10", Function(9)},
      {"F11", Named(87, W(133), W(135), W(137), W(139))},
      {"F12", Named(88, W(134), W(136), W(138), W(140))},
      {"F2", Function(1)},
      {"F3", Function(2)},
      {"F4", Function(3)},
      {"F5", Function(4)},
      {"F6", Function(5)},
      {"F7", Function(6)},
      {"F8", Function(7)},
      {"F9", Function(8)},
      {"Home", Cursor(pc::kScanHome, 119, 151)},
      {"Insert", Cursor(pc::kScanInsert, 146, 162)},
      {"IntlBackslash", Typing(86, 0, 0)},
      {"KeyA", Letter(30, 'A')},
      {"KeyB", Letter(48, 'B')},
      {"KeyC", Letter(46, 'C')},
      {"KeyD", Letter(32, 'D')},
      {"KeyE", Letter(18, 'E')},
      {"KeyF", Letter(33, 'F')},
      {"KeyG", Letter(34, 'G')},
      {"KeyH", Letter(35, 'H')},
      {"KeyI", Letter(23, 'I')},
      {"KeyJ", Letter(36, 'J')},
      {"KeyK", Letter(37, 'K')},
      {"KeyL", Letter(38, 'L')},
      {"KeyM", Letter(50, 'M')},
      {"KeyN", Letter(49, 'N')},
      {"KeyO", Letter(24, 'O')},
      {"KeyP", Letter(25, 'P')},
      {"KeyQ", Letter(16, 'Q')},
      {"KeyR", Letter(19, 'R')},
      {"KeyS", Letter(31, 'S')},
      {"KeyT", Letter(20, 'T')},
      {"KeyU", Letter(22, 'U')},
      {"KeyV", Letter(47, 'V')},
      {"KeyW", Letter(17, 'W')},
      {"KeyX", Letter(45, 'X')},
      {"KeyY", Letter(21, 'Y')},
      {"KeyZ", Letter(44, 'Z')},
      {"Minus", Typing(12, W(12, 31), W(pc::kScanAltMinus))},
      {"Numpad0", Cursor(pc::kScanInsert, 146, 0)},
      {"Numpad1", Cursor(pc::kScanEnd, 117, 0)},
      {"Numpad2", Cursor(pc::kScanDown, 145, 0)},
      {"Numpad3", Cursor(pc::kScanPageDown, 118, 0)},
      {"Numpad4", Cursor(pc::kScanLeft, pc::kScanCtrlLeft, 0)},
      {"Numpad5", Named(pc::kScanKeypad5, 0, 0, W(143), 0)},
      {"Numpad6", Cursor(pc::kScanRight, pc::kScanCtrlRight, 0)},
      {"Numpad7", Cursor(pc::kScanHome, 119, 0)},
      {"Numpad8", Cursor(pc::kScanUp, 141, 0)},
      {"Numpad9", Cursor(pc::kScanPageUp, 132, 0)},
      {"NumpadAdd", Named(pc::kScanKeypadPlus, W(78, '+'), W(78, '+'), W(144), W(78))},
      {"NumpadDecimal", Cursor(pc::kScanDelete, 147, 0)},
      {"NumpadDivide", Named(pc::kScanSlash, W(53, '/'), W(53, '/'), W(149), W(164))},
      {"NumpadEnter", Named(28, W(28, 13), W(28, 13), W(28, 10), W(166))},
      {"NumpadMultiply", Named(pc::kScanKeypadStar, W(55, '*'), W(55, '*'), W(150), W(55))},
      {"NumpadSubtract", Named(pc::kScanKeypadMinus, W(74, '-'), W(74, '-'), W(142), W(74))},
      {"PageDown", Cursor(pc::kScanPageDown, 118, 161)},
      {"PageUp", Cursor(pc::kScanPageUp, 132, 153)},
      {"Period", Typing(52, 0, W(52))},
      {"Quote", Typing(40, 0, W(40))},
      {"Semicolon", Typing(39, 0, W(39))},
      {"ShiftLeft", Shifting(42, pc::kShiftLeft)},
      {"ShiftRight", Shifting(54, pc::kShiftRight)},
      {"Slash", Typing(53, 0, W(53))},
      {"Space", Named(57, W(57, ' '), W(57, ' '), W(57, ' '), W(57, ' '))},
      {"Tab", Named(15, W(15, 9), W(pc::kScanShiftTab), W(148), W(165))},
      {"CapsLock", Named(58, 0, 0, 0, 0)},
      {"NumLock", Named(69, 0, 0, 0, 0)},
      {"ScrollLock", Named(70, 0, 0, 0, 0)},
      {"ContextMenu", Named(93, 0, 0, 0, 0)},
      {"Pause", Named(69, 0, 0, 0, 0)},
};

// Sorted by code, for the search.
constexpr auto kKeys = [] {
  // Runs at compile time, so the table needs no setup before the first lookup.
  std::array<Entry, std::size(kKeyList)> keys{};
  std::copy(std::begin(kKeyList), std::end(kKeyList), keys.begin());
  std::sort(keys.begin(), keys.end(), [](const Entry& a, const Entry& b) { return a.code < b.code; });
  return keys;
}();

// The one code point of a UTF-8 text, or nothing when it holds another
// number of them (a key's name).
std::optional<char32_t> OneCharacter(std::string_view text) {
  std::size_t at = 0;
  char32_t c = 0;
  // Text left over after the first code point means a name such as Enter; empty or malformed text
  // gives nothing either.
  if (!pc::DecodeUtf8(text, at, c) || at != text.size()) return std::nullopt;
  return c;
}

// Splits a table word into its two bytes: 0x1E01 becomes character 1 with scan code 0x1E. Word 0
// becomes no keystroke.
std::optional<Keystroke> FromWord(std::uint16_t word) {
  if (word == 0) return std::nullopt;
  return Keystroke{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

}  // namespace

const PcKey* FindPcKey(std::string_view code) {
  // Finds the first code not less than the one asked for, which may be a different key, hence the
  // comparison afterwards. The pointer returned goes into the static table and stays valid.
  const auto it = std::lower_bound(kKeys.begin(), kKeys.end(), code,
                                   [](const Entry& e, std::string_view c) { return e.code < c; });
  return it != kKeys.end() && it->code == code ? &it->key : nullptr;
}

std::optional<Keystroke> KeyWord(const PcKey& key, std::string_view typed, int flags, bool altGraph) {
  // Some systems report AltGr as Ctrl and Alt held together; with altGraph set both are ignored,
  // so that the character it typed gets through.
  const bool alt = (flags & pc::kAlt) && !altGraph;
  const bool ctrl = (flags & pc::kCtrl) && !altGraph;
  const bool shift = (flags & (pc::kShiftLeft | pc::kShiftRight)) != 0;
  // Decided by the table alone, whatever the layout typed, and ahead of Ctrl, so Ctrl with Alt
  // counts as Alt.
  if (alt) return FromWord(key.alt);
  const std::optional<char32_t> character = OneCharacter(typed);
  if (ctrl) {
    // The control code of the letter the user's layout puts on the key.
    const char32_t lower = character ? (*character | 0x20) : 0;
    // Setting bit 0x20 folds capitals onto small letters. On a German layout the key KeyY types z,
    // so Ctrl with it gives character 26 and that key's own scan code, 21.
    if (lower >= 'a' && lower <= 'z')
      return Keystroke{static_cast<std::uint8_t>(lower - 'a' + 1), key.scan};
    // No letter was typed, so the table decides: Digit6 gives character 30, while Digit1 has 0 and
    // gives nothing.
    return FromWord(key.ctrl);
  }
  // Keys that are no character (Enter, Tab, F1, the cursor keys) and the
  // keypad's operators: the BIOS's own words.
  if (key.plain != 0 || key.shift != 0) {
    const std::uint16_t word = shift ? key.shift : key.plain;
    // The table's word stands if the browser sent a name or the very character in the word.
    // Otherwise the typed character wins: Numpad7 reported as Home gives the cursor word, but
    // reported as 7 it goes on below and types the digit.
    if (!character || (word & 0xFF) == *character) return FromWord(word);
  }
  // Names of keys without a word end here, and control characters and DEL are not passed on as
  // typed text.
  if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;
  std::uint8_t byte = 0;
  // A character outside code page 437 gives no keystroke. One inside it goes out as its code page
  // byte: é typed on Digit2 becomes 0x82 with scan code 3.
  if (!pc::Cp437FromUnicode(*character, byte)) return std::nullopt;
  return Keystroke{byte, key.scan};
}

}  // namespace quorbit::web
