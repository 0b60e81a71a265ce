/*
 * Wires a scripted device, a PC and a program context into one machine, runs code on it and turns
 * the way that code stops into an Outcome tests can compare.
 */
#include "support/harness.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace quorbit::test {

std::string ToString(Outcome outcome) {
  switch (outcome) {
    case Outcome::Returned: return "returned";
    case Outcome::Ended: return "ended";
    case Outcome::OutOfScript: return "waited for input after the script ran out";
  }
  return "?";
}

Machine::Machine(ScriptedDevice::Options options) : device(options), pc(device), ctx(pc) {}

void Machine::useDefaults() {
  ctx.screenLines = 25;
  ctx.colors = {7, 1, 1, 4};
}

void PaintBackdrop(Machine& m) {
  for (int r = 0; r < m.ctx.screenLines; ++r)
    for (int c = 0; c < 80; ++c) {
      // Characters stay within B0 to D7 and attributes within 10 to 7F (hex): cell (0,0) gets
      // B0/10, the cell below it B7/13.
      const auto ch = static_cast<std::uint8_t>(0xB0 + (r * 7 + c) % 40);
      const auto attr = static_cast<std::uint8_t>(0x10 + (r * 3 + c * 5) % 0x70);
      m.pc.video.setCell(0, c, r, pc::MakeCell(ch, attr));
    }
}

Outcome Machine::run(const std::function<void()>& code) {
  try {
    code();
    return Outcome::Returned;
  } catch (const pc::ProgramEnd&) {
    return Outcome::Ended;
  } catch (const ScriptExhausted&) {
    return Outcome::OutOfScript;
  } catch (const pc::PcError& e) {
    // ADD_FAILURE is not fatal, so the test carries on after this and sees Returned.
    ADD_FAILURE() << "a PC error escaped the program: error " << e.number;
    return Outcome::Returned;
  }
}

}  // namespace quorbit::test
