#pragma once
// Runs a piece of program code on a fresh machine with a scripted device and
// tells how it came out.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shared/context.h"
#include "pc/pc.h"
#include "support/scripted_device.h"

namespace quorbit::test {

enum class Outcome {
  Returned,  // the code returned
  Ended,     // the program ended (ProgramEnd)
  OutOfScript,  // the code waited for input the script did not have
};
std::string ToString(Outcome outcome);
inline std::ostream& operator<<(std::ostream& os, Outcome o) { return os << ToString(o); }

struct Machine {
  explicit Machine(ScriptedDevice::Options options = {});
  ScriptedDevice device;
  pc::Pc pc;
  Context ctx;
  // 25 lines and the installation's colours (7, 1, 1, 4).
  void useDefaults();
  // Runs code; a PcError that escapes it fails the test.
  Outcome run(const std::function<void()>& code);
};

// Paints page 0 of m's screen (its screenLines rows) as a desktop-like
// screen in which every cell differs from its neighbours in character and
// attribute, so that a cell drawn, restored or left in the wrong place shows.
void PaintBackdrop(Machine& m);

}  // namespace quorbit::test
