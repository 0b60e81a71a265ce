#pragma once
// The extended scan codes of the keyboard BIOS: what follows the NUL of a key
// that has no character.
namespace quorbit::pc {

inline constexpr int kScanShiftTab = 15;
inline constexpr int kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63;
inline constexpr int kScanF6 = 64, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68;
inline constexpr int kScanHome = 71, kScanUp = 72, kScanPageUp = 73, kScanLeft = 75;
inline constexpr int kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPageDown = 81;
inline constexpr int kScanInsert = 82, kScanDelete = 83;
inline constexpr int kScanCtrlLeft = 115, kScanCtrlRight = 116;
// The first of each run of modified function keys (F1 ... F10) and of the
// Alt digits (Alt+1 ... Alt+9, then Alt+0, Alt+minus, Alt+equals).
inline constexpr int kScanShiftF1 = 84, kScanCtrlF1 = 94, kScanAltF1 = 104;
inline constexpr int kScanAlt1 = 120, kScanAlt0 = 129, kScanAltMinus = 130, kScanAltEquals = 131;

// Keys that type a character, by the scan code that comes with it.
inline constexpr int kScanSlash = 53, kScanKeypadStar = 55, kScanKeypadMinus = 74;
inline constexpr int kScanKeypad5 = 76, kScanKeypadPlus = 78;

// Alt combinations. The letter keys come in rows of consecutive codes, each
// named by its first key: Q W E R T Y U I O P and the key right of P from
// 16; A S D F G H J K L and the two keys right of L from 30; the # key (43)
// and then Z X C V B N M.
inline constexpr int kScanAltBackspace = 14;
inline constexpr int kScanAltQ = 16, kScanAltA = 30, kScanAltHash = 43;
inline constexpr int kScanAltF10 = 113;

}  // namespace quorbit::pc
