#pragma once
// Runs a piece of program code on a fresh machine with a scripted device and
// tells how it came out.
#include <functional>
#include <memory>
#include <string>

#include "core/context.h"
#include "pc/pc.h"
#include "support/scripted_device.h"

namespace quorbit::testing {

enum class Outcome {
  Returned,  // the code returned
  Ended,     // the program ended (ProgramEnd)
  OutOfScript,  // the code waited for input the script did not have
};
std::string ToString(Outcome outcome);

struct Machine {
  explicit Machine(ScriptedDevice::Options options = {});
  ScriptedDevice device;
  pc::Pc pc;
  Context ctx;
  // Runs code; a PcError that escapes it fails the test.
  Outcome run(const std::function<void()>& code);
};

}  // namespace quorbit::testing
