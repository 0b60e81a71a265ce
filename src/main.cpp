// Quorbit: the program in the controlling terminal.
//
// The options are answered before anything touches the terminal, so
// `quorbit --help | less` or a script asking for the version never sees the
// screen switch.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "options/option_parser.h"
#include "quorbit_version.h"
#include "terminal_main.h"

namespace {

constexpr char kUsage[] = "Usage: quorbit [--help | --version]\n";

constexpr char kHelp[] =
    "Usage: quorbit [--help | --version]\n"
    "\n"
    "A programmer's tool box on a DOS-style text screen: a number-base\n"
    "calculator, the ASCII table, key scan codes, a byte coder, a calendar,\n"
    "colour and mouse settings, a DOS command line and shell, and hypertext\n"
    "help.\n"
    "\n"
    "It runs in a colour terminal of at least 80 columns and 25 lines, and\n"
    "keeps its settings in QUORBIT.CFG in the directory it is started in.\n"
    "F10 (or Alt) opens the menu bar, F1 shows help, F2 quits.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "See quorbit(1) for the keys, the mouse and the files.\n";

}  // namespace

int main(int argc, char** argv) {
  namespace options = quorbit::options;
  enum { kHelpOption = 1, kVersionOption };
  constexpr options::Option kOptions[] = {{kHelpOption, 'h', "help"}, {kVersionOption, 'V', "version"}};
  // Every word is looked at before anything is done: an unknown option or
  // an argument is a usage error wherever it stands (the first of them is
  // named), and of --help and --version the first one given is answered.
  const options::ParsedLine line = options::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  if (!line.arguments.empty() || line.problem != options::ParsedLine::Problem::None) {
    // Reading stopped at an unknown option: an argument before it came first.
    if (!line.arguments.empty())
      std::fprintf(stderr, "quorbit: unexpected argument '%s'\n", line.arguments.front().c_str());
    else
      std::fprintf(stderr, "quorbit: unknown option '%s'\n", line.word.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (const int asked = line.first({kHelpOption, kVersionOption})) {
    std::fputs(asked == kHelpOption ? kHelp : "quorbit " QUORBIT_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // The program draws on its standard output's terminal and reads keys from
  // it; redirected, it would write its screen into a file or wait for keys
  // that never come.
  const bool in = isatty(STDIN_FILENO) != 0, out = isatty(STDOUT_FILENO) != 0;
  if (!in || !out) {
    const char* which = !in && !out ? "input and output are" : !in ? "input is" : "output is";
    std::fprintf(stderr, "quorbit: standard %s not a terminal; start it in a terminal\n", which);
    return 1;
  }
  return quorbit::RunInTerminal();
}
