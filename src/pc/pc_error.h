#pragma once
// How failures travel through the machine. A failing service raises a
// PcError on the machine's error path (errors.h); the program's error trap,
// installed there like a critical-error vector, decides what happens next.
#include <stdexcept>
#include <string>

namespace quorbit::pc {

struct PcError : std::runtime_error {
  explicit PcError(int number_, int deviceErrorCode_ = -1, std::string deviceName_ = {})
      : std::runtime_error("error " + std::to_string(number_)),
        number(number_), deviceErrorCode(deviceErrorCode_), deviceName(std::move(deviceName_)) {}
  int number;           // the program's error number (5, 53, 57, 70, ...)
  int deviceErrorCode;  // DOS critical-error code 0-15, -1 when not a device error
  std::string deviceName;
};

// Thrown to end the program in an orderly way (quit, fatal error, refused
// installation). main catches it, so every way out restores the terminal.
struct ProgramEnd {
  int exitCode = 0;
};

}  // namespace quorbit::pc
