// quorbit-help: the stand-alone help viewer in a terminal. Its own file
// carries the help document behind the program; a viewer that carries none
// shows the document named on its command line.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "shared/context.h"
#include "document/document.h"
#include "helpview/bookmark_file.h"
#include "helpview/command_line.h"
#include "helpview/leftovers.h"
#include "helpview/opening.h"
#include "helpview/standalone.h"
#include "pc/pc.h"
#include "pc/pc_error.h"
#include "term/cp437.h"
#include "term/terminal.h"
#include "term/terminal_device.h"

namespace {

namespace helpview = quorbit::helpview;

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// The name the program was started by, as its messages give it.
std::string ProgramName(int argc, char** argv, bool carriesDocument) {
  std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  name = name.substr(name.find_last_of('/') + 1);
  if (!name.empty()) return name;
  return carriesDocument ? "quorbit-help" : "quorbit-helpview";
}

}  // namespace

int main(int argc, char** argv) {
  const helpview::CommandLine line = helpview::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.action != helpview::CommandLine::Run) {
    const bool carries = helpview::CarriesDocument("/proc/self/exe").value_or(true);
    const std::string name = ProgramName(argc, argv, carries);
    switch (line.action) {
      case helpview::CommandLine::Help:
        std::cout << helpview::UsageText(name, carries);
        return std::cout.flush() ? 0 : kFailed;
      case helpview::CommandLine::Version:
        std::cout << helpview::kVersionText;
        return std::cout.flush() ? 0 : kFailed;
      default:
        std::cerr << name << ": " << line.problem << "\n" << helpview::ShortUsage(name, carries);
        return kWrongUsage;
    }
  }

  // As the program: the screen goes to standard output's terminal and the
  // keys come from it, never into or out of a file.
  const bool in = isatty(STDIN_FILENO) != 0, out = isatty(STDOUT_FILENO) != 0;
  if (!in || !out) {
    const char* which = !in && !out ? "input and output are" : !in ? "input is" : "output is";
    std::fprintf(stderr, "quorbit-help: standard %s not a terminal; start it in a terminal\n", which);
    return kFailed;
  }

  std::unique_ptr<quorbit::term::Terminal> terminal;
  try {
    terminal = std::make_unique<quorbit::term::Terminal>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorbit-help: %s\n", e.what());
    return kFailed;
  }
  // A signal that ends the viewer ends its print command and removes a new
  // file it was writing too.
  quorbit::term::Terminal::atFatalSignal(&helpview::EndLeftovers);
  quorbit::term::TerminalDevice device(*terminal);
  quorbit::pc::Pc machine(device);
  quorbit::Context ctx(machine);

  helpview::StandAloneSetup setup;
  quorbit::HelpDocument doc(machine);
  const helpview::Opening opening =
      helpview::OpenDocumentToShow(machine, doc, machine.dos.programPath(), line.words, setup);
  if (!opening.ok) {
    std::cerr << opening.error << "\n";
    return opening.exitCode;
  }
  if (const char* command = std::getenv("QUORBIT_PRINT")) setup.print.command = command;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const struct passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  setup.dataDirectory = helpview::UserDataDirectory(std::getenv("XDG_DATA_HOME"), home);
  setup.glyph = [](std::uint8_t c) { return quorbit::term::Cp437Utf8(c); };

  device.start();
  helpview::StandAloneEnd end;
  try {
    end = helpview::RunStandAlone(ctx, doc, setup);
  } catch (const quorbit::pc::ProgramEnd&) {
  } catch (const std::exception& e) {
    device.end(machine.video);
    std::fprintf(stderr, "quorbit-help: %s\n", e.what());
    return kFailed;
  } catch (...) {
    device.end(machine.video);
    return kFailed;
  }
  device.end(machine.video);
  if (!end.message.empty()) std::cerr << end.message << "\n";
  return end.exitCode;
}
