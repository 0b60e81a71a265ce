// The browser's keys as the PC's: KeyboardEvent.code and .key with the
// shift keys held, to the BIOS keystroke.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "web/key_map.h"

namespace quorbit::web {
namespace {

// One key event and the keystroke it has to give: code finds the key, then key, flags and altGraph
// decide what it means.
struct Case {
  const char* name;
  std::string code, key;
  int flags = 0;
  // Lets the character through although AltGr shows up as Ctrl and Alt together: KeyQ with "@" and
  // both flags still gives '@' and scan code 16.
  bool altGraph = false;
  // Empty where the key is known but makes no keystroke, as for CapsLock or Ctrl+1.
  std::optional<Keystroke> expected;
};

constexpr int kAlt = pc::kAlt, kCtrl = pc::kCtrl, kShift = pc::kShiftLeft;

TEST(KeyMap, KeysBecomeTheBiosKeystrokesOfTheirScanCodes) {
  // Each keystroke is the character, then the scan code. The scan code goes by the key's place,
  // the character by the layout: KeyY with "z" and Ctrl gives 26, as 'z' is 122 and 122 & 31 is
  // 26, yet keeps scan code 21. With a character of 0 the scan code alone tells the key, and it
  // can change with the flags: F1 is 59 alone and 84 with Shift.
  const Case cases[] = {
      {"a letter", "KeyA", "a", 0, false, Keystroke{'a', 30}},
      {"a capital", "KeyA", "A", kShift, false, Keystroke{'A', 30}},
      {"Alt+C opens a menu by its scan code", "KeyC", "c", kAlt, false, Keystroke{0, 46}},
      {"Ctrl+C", "KeyC", "c", kCtrl, false, Keystroke{3, 46}},
      {"the layout's letter makes the control code", "KeyY", "z", kCtrl, false, Keystroke{26, 21}},
      {"Alt+1", "Digit1", "1", kAlt, false, Keystroke{0, 120}},
      {"Alt+0", "Digit0", "0", kAlt, false, Keystroke{0, 129}},
      {"Ctrl+2 is NUL", "Digit2", "2", kCtrl, false, Keystroke{0, 3}},
      {"Ctrl+1 is nothing", "Digit1", "1", kCtrl, false, std::nullopt},
      {"F1", "F1", "F1", 0, false, Keystroke{0, 59}},
      {"F10", "F10", "F10", 0, false, Keystroke{0, 68}},
      {"Shift+F1", "F1", "F1", kShift, false, Keystroke{0, 84}},
      {"Alt+F4", "F4", "F4", kAlt, false, Keystroke{0, 107}},
      {"F11, which no terminal of the tests reports", "F11", "F11", 0, false, Keystroke{0, 133}},
      {"F12 with Ctrl", "F12", "F12", kCtrl, false, Keystroke{0, 138}},
      {"Enter", "Enter", "Enter", 0, false, Keystroke{13, 28}},
      {"Ctrl+Enter", "Enter", "Enter", kCtrl, false, Keystroke{10, 28}},
      {"Tab", "Tab", "Tab", 0, false, Keystroke{9, 15}},
      {"Shift+Tab", "Tab", "Tab", kShift, false, Keystroke{0, 15}},
      {"Escape", "Escape", "Escape", 0, false, Keystroke{27, 1}},
      {"Backspace", "Backspace", "Backspace", 0, false, Keystroke{8, 14}},
      {"Space", "Space", " ", 0, false, Keystroke{' ', 57}},
      {"a grey arrow", "ArrowUp", "ArrowUp", 0, false, Keystroke{0, 72}},
      {"Ctrl+Right", "ArrowRight", "ArrowRight", kCtrl, false, Keystroke{0, 116}},
      {"Alt+PgDn", "PageDown", "PageDown", kAlt, false, Keystroke{0, 161}},
      {"the keypad with Num Lock", "Numpad7", "7", 0, false, Keystroke{'7', 71}},
      {"the keypad without it", "Numpad7", "Home", 0, false, Keystroke{0, 71}},
      {"the keypad's plus", "NumpadAdd", "+", 0, false, Keystroke{'+', 78}},
      {"the keypad's Enter", "NumpadEnter", "Enter", 0, false, Keystroke{13, 28}},
      {"an umlaut of the user's layout", "Semicolon", "\xC3\xB6", 0, false, Keystroke{0x94, 39}},
      {"AltGr's third level is a character", "KeyQ", "@", kAlt | kCtrl, true, Keystroke{'@', 16}},
      {"a character the code page has not", "KeyE", "\xE2\x82\xAC", 0, true, std::nullopt},
      {"a dead key", "BracketLeft", "Dead", 0, false, std::nullopt},
      {"Caps Lock types nothing", "CapsLock", "CapsLock", 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const PcKey* key = FindPcKey(c.code);
    // Ends the test here, since the next step dereferences key.
    ASSERT_NE(key, nullptr) << c.name;
    const auto got = KeyWord(*key, c.key, c.flags, c.altGraph);
    // Has to come before the values are compared: past this line, a value in got means that
    // expected holds one too, so both can be dereferenced.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->character, c.expected->character) << c.name;
      EXPECT_EQ(got->scan, c.expected->scan) << c.name;
    }
  }
}

// Left and right Shift have separate flags, and a letter has 0. A code that isn't in the table,
// the empty one included, gives nullptr, unlike CapsLock, which is found but types nothing.
TEST(KeyMap, TheShiftKeysHoldTheirFlagsAndUnknownKeysAreNone) {
  EXPECT_EQ(FindPcKey("ShiftLeft")->shiftFlag, pc::kShiftLeft);
  EXPECT_EQ(FindPcKey("ShiftRight")->shiftFlag, pc::kShiftRight);
  EXPECT_EQ(FindPcKey("ControlRight")->shiftFlag, pc::kCtrl);
  EXPECT_EQ(FindPcKey("AltRight")->shiftFlag, pc::kAlt);
  EXPECT_EQ(FindPcKey("KeyA")->shiftFlag, 0);
  EXPECT_EQ(FindPcKey("MetaLeft"), nullptr);
  EXPECT_EQ(FindPcKey("AudioVolumeUp"), nullptr);
  EXPECT_EQ(FindPcKey(""), nullptr);
}

}  // namespace
}  // namespace quorbit::web
