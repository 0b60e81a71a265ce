#pragma once
// The stand-alone viewer's command line, and how its own file is made.
#include <cstddef>
#include <cstdint>
#include <optional>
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

// args without the program's name. "--" ends the options. An unknown
// option is wrong wherever it stands, and --help and --version take no
// words.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The texts of a viewer called name (its file's name as it was started):
// one that carries a document takes a topic, the viewer alone a document
// and a topic.
std::string UsageText(const std::string& name, bool carriesDocument);   // --help
std::string ShortUsage(const std::string& name, bool carriesDocument);  // after a wrong option, on the standard error
extern const char* const kVersionText;                                  // --version

// Whether the program file at path has something behind its image: then it
// is meant to carry a document (quorbit-help), else it is the viewer alone.
// Nothing when the file cannot be read.
std::optional<bool> CarriesDocument(const std::string& path);

// The bytes an ELF executable's own image takes, counted from its start to
// the end of its section header table, from the file's first bytes (64 or
// more); 0 when they are no ELF header. A longer file has something
// appended behind the program.
std::uint64_t ElfImageSize(const std::uint8_t* bytes, std::size_t size);

}  // namespace quorbit::helpview
