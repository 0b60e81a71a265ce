#include "terminal_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "shared/context.h"
#include "program/program.h"
#include "pc/pc.h"
#include "pc/pc_error.h"
#include "term/terminal.h"
#include "term/terminal_device.h"

namespace quorbit {

namespace {

// After the monochrome refusal, once the terminal is the shell's again: what
// the user can do about it.
void SayWhyNoColours() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    std::fprintf(stderr, "quorbit: no colours without TERM; set it, for example TERM=xterm-256color\n");
  } else {
    // Shown as printable ASCII only: a control character in the variable
    // must not reach the terminal as a command.
    std::string shown;
    for (const char* c = term; *c != '\0' && shown.size() < 64; ++c)
      shown += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    std::fprintf(stderr, "quorbit: no colours with TERM=%s; set it, for example TERM=xterm-256color\n",
                 shown.c_str());
  }
}

}  // namespace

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
    device.end(machine.video, false);
    std::fprintf(stderr, "quorbit: %s\n", e.what());
    return 0;
  } catch (...) {
    device.end(machine.video, false);
    return 0;
  }
  device.end(machine.video);
  if (!device.color()) SayWhyNoColours();
  return 0;
}

}  // namespace quorbit
