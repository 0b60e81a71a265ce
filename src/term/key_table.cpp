/*
 * Turns terminal input into BIOS keystrokes in two separate halves. A KeyTable maps a byte
 * sequence to a binding, which holds either a key, fit for BiosKey, or a character, fit for
 * BiosChar. Those two functions pick the character and scan code from constant tables built at
 * compile time, and return nothing where the PC has no such keystroke. They keep no state between
 * calls; what changes at run time is a table's own map, where a sequence added again replaces its
 * earlier binding.
 */
#include "term/key_table.h"

#include <array>
#include <utility>

#include "pc/code_page.h"
#include "pc/scan_codes.h"

namespace quorbit::term {
namespace {

// Packs a keystroke with the scan code in the high byte and the character in the low one, so both
// must stay within 0 to 255: K(28, 13) is 0x1C0D. FromCode takes it apart again.
constexpr std::uint16_t K(int scan, int character = 0) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

// BIOS keystrokes of the keys that are not characters: plain, with Shift,
// with Ctrl, with Alt (Alt wins over Ctrl, Ctrl over Shift). 0: no keystroke.
struct KeyCodes {
  std::uint16_t plain, shift, ctrl, alt;
};

// F1 ... F10 (n = 0 ... 9) in their four runs.
constexpr KeyCodes FunctionKey(int n) {
  // Adding n works because each of the four runs of scan codes is consecutive.
  return {K(pc::kScanF1 + n), K(pc::kScanShiftF1 + n), K(pc::kScanCtrlF1 + n), K(pc::kScanAltF1 + n)};
}

// Indexed by the value of Key, so the rows must stand in the order of the enumerators. The
// assertion below checks the number of rows but not their order: swapping two enumerators would
// still compile and give wrong keystrokes.
constexpr KeyCodes kKeyCodes[] = {
    {0, 0, 0, 0},                                   // None
    FunctionKey(0), FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4),
    FunctionKey(5), FunctionKey(6), FunctionKey(7), FunctionKey(8), FunctionKey(9),
    {K(133), K(135), K(137), K(139)},               // F11
    {K(134), K(136), K(138), K(140)},               // F12
    {K(pc::kScanUp), K(pc::kScanUp), K(141), K(152)},
    {K(pc::kScanDown), K(pc::kScanDown), K(145), K(160)},
    {K(pc::kScanLeft), K(pc::kScanLeft), K(pc::kScanCtrlLeft), K(155)},
    {K(pc::kScanRight), K(pc::kScanRight), K(pc::kScanCtrlRight), K(157)},
    {K(pc::kScanHome), K(pc::kScanHome), K(119), K(151)},
    {K(pc::kScanEnd), K(pc::kScanEnd), K(117), K(159)},
    {K(pc::kScanPageUp), K(pc::kScanPageUp), K(132), K(153)},
    {K(pc::kScanPageDown), K(pc::kScanPageDown), K(118), K(161)},
    {K(pc::kScanInsert), K(pc::kScanInsert), K(146), K(162)},
    {K(pc::kScanDelete), K(pc::kScanDelete), K(147), K(163)},
    {0, K(pc::kScanKeypad5, '5'), K(143), 0},       // Center
    {K(15, 9), K(pc::kScanShiftTab), K(148), K(165)},  // Tab
    {K(pc::kScanShiftTab), K(pc::kScanShiftTab), K(pc::kScanShiftTab), K(165)},  // BackTab
    {K(28, 13), K(28, 13), K(28, 10), K(28)},       // Enter
    {K(14, 8), K(14, 8), K(14, 127), K(14)},        // Backspace
    {K(1, 27), K(1, 27), K(1, 27), K(1)},           // Escape
};
static_assert(std::size(kKeyCodes) == static_cast<std::size_t>(Key::Escape) + 1);

// Zero can stand for no keystroke because a real one has a scan code or a character: K(28),
// Alt+Enter, has character 0 but is 0x1C00 as a whole.
std::optional<Keystroke> FromCode(std::uint16_t code) {
  if (code == 0) return std::nullopt;
  return Keystroke{static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)};
}

// The US keyboard: each printable ASCII character's key (scan code) and the
// key's unshifted character.
struct CharKey {
  std::uint8_t scan = 0;
  char base = 0;
};

// Files both characters of a key under the same entry: 'a' and 'A' give {30, 'a'}, '1' and '!'
// give {2, '1'}. Control codes and 127 keep a zero entry.
constexpr std::array<CharKey, 128> MakeCharKeys() {
  std::array<CharKey, 128> keys{};
  struct Row {
    const char* plain;
    const char* shifted;
    const std::uint8_t* scans;
  };
  constexpr std::uint8_t row1[] = {41, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  constexpr std::uint8_t row2[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 43};
  constexpr std::uint8_t row3[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
  constexpr std::uint8_t row4[] = {44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
  const Row rows[] = {
      {"`1234567890-=", "~!@#$%^&*()_+", row1},
      {"qwertyuiop[]\\", "QWERTYUIOP{}|", row2},
      {"asdfghjkl;'", "ASDFGHJKL:\"", row3},
      {"zxcvbnm,./", "ZXCVBNM<>?", row4},
  };
  for (const Row& row : rows) {
    // The end of the plain string stops the loop, so the shifted string and the scan codes of a
    // row must be at least as long and in the same key order.
    for (int i = 0; row.plain[i] != 0; ++i) {
      keys[static_cast<unsigned char>(row.plain[i])] = {row.scans[i], row.plain[i]};
      keys[static_cast<unsigned char>(row.shifted[i])] = {row.scans[i], row.plain[i]};
    }
  }
  // Space has the same character with and without Shift, so it stands outside the rows.
  keys[' '] = {57, ' '};
  return keys;
}

constexpr std::array<CharKey, 128> kCharKeys = MakeCharKeys();

// Code page 437 byte of a code point in its upper half, 0 if none: a
// typed character never becomes a control code.
std::uint8_t Cp437Byte(char32_t c) {
  std::uint8_t byte = 0;
  return pc::Cp437FromUnicode(c, byte) && byte >= 0x80 ? byte : 0;
}

}  // namespace

// A zero in the chosen column is final and does not fall back to the plain one: Alt with Center
// gives nothing. Ctrl+Shift+Tab takes the Ctrl column, 0/148. Modifier bits other than these three
// are ignored.
std::optional<Keystroke> BiosKey(Key key, int modifiers) {
  const auto index = static_cast<std::size_t>(key);
  if (index >= std::size(kKeyCodes)) return std::nullopt;
  const KeyCodes& codes = kKeyCodes[index];
  if (modifiers & kModAlt) return FromCode(codes.alt);
  if (modifiers & kModCtrl) return FromCode(codes.ctrl);
  if (modifiers & kModShift) return FromCode(codes.shift);
  return FromCode(codes.plain);
}

char32_t ShiftedUs(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  static constexpr std::string_view plain = "`1234567890-=[]\\;',./";
  static constexpr std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
  // Without this bound the cast to char could cut a larger code point down to an ASCII one: U+0131
  // would pass for '1'.
  if (c < 128) {
    const auto at = plain.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<unsigned char>(shifted[at]);
  }
  // Latin-1 letters: the upper-case form.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  return c;
}

// Shift is not looked at here: c must already be the shifted character, as ShiftedUs makes it. Alt
// is tested before Ctrl, so it wins when both are held.
std::optional<Keystroke> BiosChar(char32_t c, int modifiers) {
  const bool alt = (modifiers & kModAlt) != 0;
  const bool ctrl = (modifiers & kModCtrl) != 0;
  if (c >= 32 && c < 127) {
    const CharKey key = kCharKeys[c];
    // Alt and Ctrl go by the key and not by the character on it, so Alt+! gives the same 0/120 as
    // Alt+1.
    const char base = key.base;
    if (alt) {
      if (base >= '1' && base <= '9') return Keystroke{0, static_cast<std::uint8_t>(pc::kScanAlt1 + base - '1')};
      if (base == '0') return Keystroke{0, pc::kScanAlt0};
      if (base == '-') return Keystroke{0, pc::kScanAltMinus};
      if (base == '=') return Keystroke{0, pc::kScanAltEquals};
      if (base == ' ') return Keystroke{' ', key.scan};
      return Keystroke{0, key.scan};
    }
    if (ctrl) {
      // Letters become 1 to 26, whatever their case: Ctrl+C is 'c' - 'a' + 1 = 3, with scan code
      // 46.
      if (base >= 'a' && base <= 'z') return Keystroke{static_cast<std::uint8_t>(base - 'a' + 1), key.scan};
      // Cases name the unshifted character, so Ctrl+@ arrives as '2' and Ctrl+_ as '-'. Keys not
      // listed give no keystroke with Ctrl.
      switch (base) {
        case '2': return Keystroke{0, 3};
        case '6': return Keystroke{30, 7};
        case '-': return Keystroke{31, 12};
        case '[': return Keystroke{27, 26};
        case ']': return Keystroke{29, 27};
        case '\\': return Keystroke{28, 43};
        case ' ': return Keystroke{' ', 57};
        default: return std::nullopt;
      }
    }
    return Keystroke{static_cast<std::uint8_t>(c), key.scan};
  }
  // Control codes and 127 end here too; Enter, Tab and the like have their keystrokes in BiosKey.
  if (c < 0x80 || c > 0x10FFFF) return std::nullopt;
  // The umlauts sit where the German keyboard has them, which is what the
  // Alt-letter table of the program expects.
  if (alt) {
    switch (c) {
      case U'ü': case U'Ü': return Keystroke{0, 26};
      case U'ö': case U'Ö': return Keystroke{0, 39};
      case U'ä': case U'Ä': return Keystroke{0, 40};
      default: return std::nullopt;
    }
  }
  if (ctrl) return std::nullopt;
  const std::uint8_t byte = Cp437Byte(c);
  if (byte == 0) return std::nullopt;
  // Scan code 0, as the character has no key in the US table: U+00FC gives 129/0.
  return Keystroke{byte, 0};
}

void KeyTable::add(std::string sequence, Key key, int modifiers) {
  if (sequence.empty()) return;
  bindings_[std::move(sequence)] = Binding{key, 0, modifiers};
}

// Key::None marks the binding as a character, so a reader must check the key first.
void KeyTable::addCharacter(std::string sequence, char32_t character) {
  if (sequence.empty()) return;
  bindings_[std::move(sequence)] = Binding{Key::None, character, 0};
}

// The map's transparent comparison allows the search without making a std::string. The pointer
// stays valid while other sequences are added, but not beyond the table's life; adding the same
// sequence again changes what it points to.
const KeyTable::Binding* KeyTable::find(std::string_view sequence) const {
  const auto it = bindings_.find(sequence);
  return it == bindings_.end() ? nullptr : &it->second;
}

KeyTable KeyTable::Xterm() {
  KeyTable t;
  const std::string csi = "\x1b[", ss3 = "\x1bO";
  // Cursor keys and their relatives, in both the normal (CSI) and the
  // application (SS3) form; modified forms carry their modifiers as a
  // parameter and are found through these.
  const std::pair<char, Key> letters[] = {
      {'A', Key::Up},   {'B', Key::Down}, {'C', Key::Right}, {'D', Key::Left},
      {'H', Key::Home}, {'F', Key::End},  {'E', Key::Center}, {'P', Key::F1},
      {'Q', Key::F2},   {'R', Key::F3},   {'S', Key::F4},
  };
  for (const auto& [final, key] : letters) {
    t.add(csi + final, key);
    t.add(ss3 + final, key);
  }
  t.add(csi + "G", Key::Center);  // Linux console keypad 5
  t.add(csi + "Z", Key::BackTab);
  const std::pair<int, Key> tilde[] = {
      {1, Key::Home},  {2, Key::Insert}, {3, Key::Delete}, {4, Key::End},
      {5, Key::PageUp}, {6, Key::PageDown}, {7, Key::Home}, {8, Key::End},
      {11, Key::F1},  {12, Key::F2},  {13, Key::F3},  {14, Key::F4},
      {15, Key::F5},  {17, Key::F6},  {18, Key::F7},  {19, Key::F8},
      {20, Key::F9},  {21, Key::F10}, {23, Key::F11}, {24, Key::F12},
  };
  for (const auto& [number, key] : tilde) t.add(csi + std::to_string(number) + "~", key);
  // Linux console function keys.
  const Key linuxF[] = {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5};
  // The second bracket keeps these apart from the cursor keys: ESC [ [ C is F3, while ESC [ C is
  // Right.
  for (int i = 0; i < 5; ++i) t.add(csi + "[" + static_cast<char>('A' + i), linuxF[i]);
  // rxvt: Shift and Ctrl with the cursor keys.
  const std::pair<char, Key> rxvt[] = {{'a', Key::Up}, {'b', Key::Down}, {'c', Key::Right}, {'d', Key::Left}};
  // Here the introducer tells the modifier: ESC [ a is Shift+Up, ESC O a is Ctrl+Up.
  for (const auto& [final, key] : rxvt) {
    t.add(csi + final, key, kModShift);
    t.add(ss3 + final, key, kModCtrl);
  }
  // The keypad in application mode.
  t.add(ss3 + "M", Key::Enter);
  // Paired by position, so both strings must keep the same length and order: 'j' gives '*', 'p'
  // gives '0' and 'X' gives '='.
  const std::string_view keypad = "jklmnopqrstuvwxyX";
  const std::string_view keypadChars = "*+,-./0123456789=";
  for (std::size_t i = 0; i < keypad.size(); ++i) {
    t.addCharacter(ss3 + keypad[i], static_cast<unsigned char>(keypadChars[i]));
  }
  return t;
}

}  // namespace quorbit::term
