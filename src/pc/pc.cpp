/*
 * Wires the services together and passes device input on to them. Each input handler changes the
 * state first and then tells the idle logic, which restarts its count of quiet polls.
 */
#include "pc/pc.h"

namespace quorbit::pc {

// Members are built in the order the class declares them, so mouse receives idle before idle is
// constructed. Mouse's constructor may store that reference but must not call through it.
Pc::Pc(Device& device)
    : video(device.color()),
      mouse(idle, device.mouseDriver()),
      idle(device, *this, video, mouse),
      keyboard(idle),
      clock(device, idle),
      console(video, device, errors),
      dos(device, errors) {}

void Pc::keystroke(std::uint8_t character, std::uint8_t scan) {
  keyboard.push(character, scan);
  idle.delivered();
}

void Pc::shiftFlags(int flags) {
  keyboard.setShiftFlags(flags);
  idle.delivered();
}

void Pc::mouseMoved(int column, int row) {
  mouse.moveTo(column, row);
  idle.delivered();
}

void Pc::mouseButton(int button, bool down) {
  mouse.setButton(button, down);
  idle.delivered();
}

void Pc::mouseWheel(int steps) {
  mouse.turnWheel(steps);
  idle.delivered();
}

bool Pc::keystrokesPending() const { return !keyboard.empty(); }

bool Pc::keystrokeRoom() const { return !keyboard.full(); }

std::uint64_t Pc::shiftFlagReads() const { return keyboard.flagReads(); }

std::uint64_t Pc::mouseStatusReads() const { return mouse.statusReads(); }

}  // namespace quorbit::pc
