// Quorbit in a terminal: the terminal, its device, the PC it drives and the
// program on that PC. Every way out gives the terminal back; the exit code is
// always 0.
#include <cstdio>
#include <exception>
#include <memory>

#include "app/context.h"
#include "core/program.h"
#include "pc/pc.h"
#include "pc/pc_error.h"
#include "term/terminal.h"
#include "term/terminal_device.h"

int main() {
  std::unique_ptr<quorbit::term::Terminal> terminal;
  try {
    terminal = std::make_unique<quorbit::term::Terminal>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorbit: %s\n", e.what());
    return 0;
  }
  quorbit::term::TerminalDevice device(*terminal);
  quorbit::pc::Pc machine(device);
  quorbit::Context ctx(machine);
  device.start();
  try {
    quorbit::RunProgram(ctx);
  } catch (const quorbit::pc::ProgramEnd&) {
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
