#pragma once
// The stand-alone viewer's command line, and how its own file is made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorbit::helpview {

struct CommandLine {
  enum Action { Run, Help, Version, Wrong };
  Action action = Run;
  // The words after the options: the topic (its words joined by blanks),
  // behind a document's name when the viewer carries none.
  std::vector<std::string> words;
  std::string problem;  // what is wrong, for Wrong
};

// args without the program's name. "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;    // --help
extern const char* const kShortUsage;   // after a wrong option, on the standard error
extern const char* const kVersionText;  // --version

// The bytes an ELF executable's own image takes, counted from its start to
// the end of its section header table, from the file's first bytes (64 or
// more); 0 when they are no ELF header. A longer file has something
// appended behind the program.
std::uint64_t ElfImageSize(const std::uint8_t* bytes, std::size_t size);

}  // namespace quorbit::helpview
