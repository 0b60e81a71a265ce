#include "helpview/command_line.h"

namespace quorbit::helpview {

const char* const kUsageText =
    "Usage: quorbit-help [TOPIC]\n"
    "       quorbit-help DOCUMENT [TOPIC]   (a viewer that carries no document)\n"
    "\n"
    "Shows Quorbit's help document, which this program carries behind itself,\n"
    "in a terminal of 80 x 25. TOPIC is a topic's name in any case (help index)\n"
    "or # and its number ('#12', quoted for the shell); without it the help\n"
    "starts at QUORBIT HELP, as the program's help command does.\n"
    "\n"
    "  -h, --help     this text\n"
    "  -V, --version  the viewer's version\n"
    "\n"
    "Keys: the keys of Quorbit's help inside a topic; Esc, F10 or the right mouse\n"
    "button the menu (link history, bookmarks, printing, DOS shell), F1 the\n"
    "viewer's keys, Alt+X exit. Up to six bookmarks are written back into the\n"
    "program's file when it ends.\n"
    "\n"
    "Print Current Screen and Eject Page run the command in QUORBIT_PRINT (for\n"
    "example lp) with the text on its standard input; without it they append to\n"
    "QUORBIT.PRN in the current directory.\n";

const char* const kShortUsage =
    "Usage: quorbit-help [TOPIC]\n"
    "Try 'quorbit-help --help' for more.\n";

const char* const kVersionText = "quorbit-help (Quorbit) 1.0\n";

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && (arg == "-h" || arg == "--help")) return {CommandLine::Help, {}, {}};
    if (options && (arg == "-V" || arg == "--version")) return {CommandLine::Version, {}, {}};
    // "#12" names a topic; "-" alone is no option either.
    if (options && arg.size() > 1 && arg[0] == '-')
      return {CommandLine::Wrong, {}, "unknown option '" + arg + "'"};
    line.words.push_back(arg);
  }
  return line;
}

std::uint64_t ElfImageSize(const std::uint8_t* b, std::size_t size) {
  if (size < 64 || b[0] != 0x7F || b[1] != 'E' || b[2] != 'L' || b[3] != 'F') return 0;
  const bool wide = b[4] == 2, little = b[5] == 1;
  if ((b[4] != 1 && !wide) || !little) return 0;
  auto number = [&](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  const std::uint64_t tableAt = wide ? number(0x28, 8) : number(0x20, 4);
  const std::uint64_t entrySize = wide ? number(0x3A, 2) : number(0x2E, 2);
  const std::uint64_t entries = wide ? number(0x3C, 2) : number(0x30, 2);
  if (tableAt == 0) return 0;
  return tableAt + entrySize * entries;
}

}  // namespace quorbit::helpview
