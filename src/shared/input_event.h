#pragma once
// The one shared event record, 30 bytes packed, as every caller of GetEvent
// reads it.
#include <cstdint>

namespace quorbit {

#pragma pack(push, 1)
struct InputEvent {
  std::int16_t kindField;    // 0 keyboard, 1 left press over a window, 3 menu command
  std::int16_t windowField;  // kind 1: the window under the mouse
  std::int16_t areaField;    // kind 1: 256 inside the frame
  char keyField;             // lastKey when GetEvent returned, " " when empty
  std::int16_t scanField;    // lastScan when GetEvent returned
  char hotKeyField;          // " " none, an Alt letter, or "?" for an unknown command
  char commandField[20];     // chosen menu label, space- or NUL-filled
};
#pragma pack(pop)
static_assert(sizeof(InputEvent) == 30);

}  // namespace quorbit
