#include "terminal_main.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "app/context.h"
#include "core/program.h"
#include "pc/pc.h"
#include "pc/pc_error.h"
#include "term/terminal.h"
#include "term/terminal_device.h"

namespace quorbit {

int RunInTerminal(DeviceFront* front) {
  std::unique_ptr<term::Terminal> terminal;
  try {
    terminal = std::make_unique<term::Terminal>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorbit: %s\n", e.what());
    return 1;
  }
  term::TerminalDevice device(*terminal);
  pc::Pc machine(front ? front->device(device) : device);
  if (front) front->attach(machine);
  Context ctx(machine);
  device.start();
  try {
    RunProgram(ctx);
  } catch (const pc::ProgramEnd&) {
  } catch (const std::exception& e) {
    device.end(machine.video);
    std::fprintf(stderr, "quorbit: %s\n", e.what());
    return 0;
  } catch (...) {
    device.end(machine.video);
    return 0;
  }
  device.end(machine.video);
  return 0;
}

}  // namespace quorbit
