/*
 * Turns argument words into an action, composes the usage texts, and judges from a program file's
 * first bytes whether more data follows its ELF image. ParseCommandLine checks for an unknown
 * option first, then for a request for help or the version, and otherwise hands the plain words on
 * as a run. CarriesDocument reads the head of the file, has ElfImageSize compute where the image
 * ends, and compares that with the file's length. Its answer suits the carriesDocument flag of the
 * usage texts, which decides whether DOCUMENT is among the arguments.
 */
#include "helpview/command_line.h"

#include <filesystem>
#include <fstream>

#include "options/option_parser.h"
#include "quorbit_version.h"

namespace quorbit::helpview {

namespace {

// The length of a 64-bit ELF header, and the least that ElfImageSize accepts.
constexpr std::size_t kHeadBytes = 64;

// What follows the usage lines: the topic, the keys, printing.
constexpr const char* kAboutTopicAndKeys =
    "TOPIC is a topic's name in any case (help index) or # and its number ('#12',\n"
    "quoted for the shell); without it, or when no topic has that name, the help\n"
    "starts at QUORBIT HELP, as the program's help command does.\n"
    "\n"
    "  -h, --help     this text\n"
    "  -V, --version  the viewer's version\n"
    "\n"
    "Keys: the keys of Quorbit's help inside a topic; Esc, F10 or the right mouse\n"
    "button the menu (link history, bookmarks, printing, DOS shell), F1 the\n"
    "viewer's keys, Alt+X exit. Up to six bookmarks are kept: in the program's\n"
    "file when it is the user's own, else in ~/.local/share/quorbit.\n"
    "\n"
    "Print Current Screen and Eject Page run the command in QUORBIT_PRINT (for\n"
    "example lp) with the text on its standard input, Esc cancelling it; without\n"
    "it they append to QUORBIT.PRN in the current directory.\n";

std::string UsageLine(const std::string& name, bool carriesDocument) {
  return "Usage: " + name + (carriesDocument ? " [TOPIC]\n" : " DOCUMENT [TOPIC]\n");
}

}  // namespace

std::string UsageText(const std::string& name, bool carriesDocument) {
  const std::string what = carriesDocument
                               ? "Shows Quorbit's help document, which this program carries behind itself,\n"
                                 "in a terminal of 80 x 25.\n"
                               : "Shows a help document (DOCUMENT: a help file, or a program that carries\n"
                                 "one) in a terminal of 80 x 25.\n";
  return UsageLine(name, carriesDocument) + "\n" + what + kAboutTopicAndKeys;
}

std::string ShortUsage(const std::string& name, bool carriesDocument) {
  return UsageLine(name, carriesDocument) + "Try '" + name + " --help' for more.\n";
}

const char* const kVersionText = "quorbit-help (Quorbit) " QUORBIT_VERSION "\n";

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Numbered from 1, since the result of first() is tested as a condition below and 0 has to mean
  // that neither was given.
  enum { kHelp = 1, kVersion };
  constexpr options::Option kOptions[] = {{kHelp, 'h', "help"}, {kVersion, 'V', "version"}};
  // "#12" names a topic; "-" alone is no option either.
  const options::ParsedLine parsed = options::ParseOptions(args, kOptions);
  // Tested before the actions, so an unknown option wins even beside --help.
  if (parsed.problem != options::ParsedLine::Problem::None)
    return {CommandLine::Wrong, {}, "unknown option '" + parsed.word + "'"};
  CommandLine line;
  line.words = parsed.arguments;
  // The first of them is what is asked for.
  if (const int asked = parsed.first({kHelp, kVersion}))
    line.action = asked == kHelp ? CommandLine::Help : CommandLine::Version;
  // A plain run keeps its words, but "--help index" ends as Wrong with "unexpected argument
  // 'index'".
  if (line.action != CommandLine::Run && !line.words.empty())
    return {CommandLine::Wrong, {}, "unexpected argument '" + line.words.front() + "'"};
  return line;
}

// Distinguishes an unreadable file (nothing) from one with no data behind its image (false). An
// empty file counts as unreadable.
std::optional<bool> CarriesDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> head(kHeadBytes);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A file shorter than the head also ends the read in a failed state, so gcount decides: 10 bytes
  // read go on to ElfImageSize, which returns 0 for them, and the answer is false.
  if (!in.good() && in.gcount() == 0) return std::nullopt;
  if (ec) return std::nullopt;
  const std::uint64_t image = ElfImageSize(head.data(), static_cast<std::size_t>(in.gcount()));
  // With an image of 11920 bytes, a file of 11920 bytes gives false and one of 11921 gives true.
  // An image size of 0 means no usable ELF header and gives false too.
  return image != 0 && size > image;
}

std::uint64_t ElfImageSize(const std::uint8_t* b, std::size_t size) {
  // The length test must come first: it covers all the fixed offsets read below, the highest being
  // 0x3D.
  if (size < 64 || b[0] != 0x7F || b[1] != 'E' || b[2] != 'L' || b[3] != 'F') return 0;
  const bool wide = b[4] == 2, little = b[5] == 1;
  // Class 1 is 32-bit and class 2 is 64-bit. Big-endian files are refused because number() takes
  // the lowest byte first.
  if ((b[4] != 1 && !wide) || !little) return 0;
  auto number = [&](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    // Goes from the last byte down: the bytes 34 12 give 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  // Offset, entry size and entry count of the section header table. The 64-bit header has wider
  // addresses, which moves these fields further back.
  const std::uint64_t tableAt = wide ? number(0x28, 8) : number(0x20, 4);
  const std::uint64_t entrySize = wide ? number(0x3A, 2) : number(0x2E, 2);
  const std::uint64_t entries = wide ? number(0x3C, 2) : number(0x30, 2);
  if (tableAt == 0) return 0;
  // A table at 10000 with 30 entries of 64 bytes ends at 10000 + 1920 = 11920.
  return tableAt + entrySize * entries;
}

}  // namespace quorbit::helpview
