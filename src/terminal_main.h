#pragma once
// Quorbit in a terminal: the terminal, its device, the PC it drives and the
// program on that PC. Every way out gives the terminal back; the exit code is
// 0 once the program ran, 1 when there was no terminal to run it in.
namespace quorbit {

namespace pc {
class Device;
class Pc;
}  // namespace pc

// What a test build of the program puts between the terminal's device and
// the machine (a device that fails the disk on request). The program itself
// runs with nothing there.
class DeviceFront {
 public:
  virtual ~DeviceFront() = default;
  // The device the machine is built on, given the terminal's.
  virtual pc::Device& device(pc::Device& terminal) = 0;
  // The machine, before the program starts on it.
  virtual void attach(pc::Pc& machine) = 0;
};

int RunInTerminal(DeviceFront* front = nullptr);

}  // namespace quorbit
