// quorbit-author: compiles help sources into a help document.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/compiler.h"
#include "authoring/topics_header.h"
#include "options/option_parser.h"
#include "quorbit_version.h"

namespace {

// Exit statuses besides 0: 1 when the sources or their topic names hold errors, 2 when the command
// line, a file or the output fails, so a build script can tell them apart.
constexpr int kSourceErrors = 1;
constexpr int kUsageOrFileError = 2;

// The identifiers start at 1, so the 0 of line.first in main can mean that neither option was
// given.
enum { kHelp = 1, kVersion, kOutput, kBehind, kTopicsHeader };
constexpr quorbit::options::Option kOptions[] = {
    {kHelp, 'h', "help"}, {kVersion, 'V', "version"}, {kOutput, 'o', "output", true}, {kBehind, 0, "behind", true},
    {kTopicsHeader, 0, "topics-header", true}};

const char kUsage[] =
    "Usage: quorbit-author [--behind PROGRAM] -o DOCUMENT SOURCE...\n"
    "       quorbit-author --topics-header HEADER SOURCE...\n"
    "\n"
    "Compiles help sources into a help document. The sources are read one\n"
    "after the other as one text. Errors are reported as FILE:LINE: MESSAGE,\n"
    "and on any error nothing is written.\n"
    "\n"
    "  -o, --output DOCUMENT   the document to write (replaced as a whole)\n"
    "  --behind PROGRAM        the self-displaying form: a copy of PROGRAM with\n"
    "                          the document, the viewer's menu and topics and\n"
    "                          the trailer behind it\n"
    "  --topics-header HEADER  instead of a document, a C++ header of the topic\n"
    "                          numbers, each named after its topic: for topic 5\n"
    "                          \"F1 CALCULATE BASE\", kF1CalculateBase = 5 in\n"
    "                          namespace quorbit::topics\n"
    "  -h, --help              this text and the source language\n"
    "  -V, --version           the version\n"
    "\n"
    "The source language\n"
    "\n";

// Reads in binary, since PROGRAM comes through here as well as the sources. text is set only on
// success. An empty file succeeds with an empty text: inserting nothing sets the fail state of
// all, while the test looks at the bad state of in.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return false;
  text = all.str();
  return true;
}

// The directory to put the temporary file in: "help.doc" gives ".", "/help.doc" gives "/" and
// "out/help.doc" gives "out".
std::string Directory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a temporary file beside the document and renames it over the
// document, so a reader sees the old document or the new one, whole, and a
// failure leaves the old one as it was.
bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, mode_t mode, std::string& why) {
  std::string name = Directory(path) + "/.quorbit-author-XXXXXX";
  // mkstemp writes the name it chose over the six X, so it needs a writable copy with its
  // terminating null.
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const std::string temporary = pattern.data();
  int failure = 0;
  // write may take fewer bytes than it is offered, so done moves on by what it took, and a call
  // interrupted by a signal is repeated. The first real failure ends the loop.
  for (std::size_t done = 0; failure == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    else done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file for its owner alone, so the wanted mode has to be set; fchmod does it
  // whatever the umask.
  if (failure == 0 && ::fchmod(fd, mode) != 0) failure = errno;
  // The bytes go to the disk before the rename; otherwise a crash could leave the document's name
  // on an incomplete file.
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  // close runs after a failure too, so the descriptor is given back, but its own error counts only
  // when no earlier one is noted.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    // The message comes from the saved number, because the calls made since the failure may have
    // changed errno.
    why = std::strerror(failure);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

int Usage(const std::string& problem) {
  std::cerr << "quorbit-author: " << problem << "\n"
            << "Usage: quorbit-author [--behind PROGRAM] -o DOCUMENT SOURCE...\n"
            << "Try 'quorbit-author --help' for more.\n";
  return kUsageOrFileError;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong word is wrong wherever it stands, beside --help and --version
  // too; they take no source.
  using Problem = quorbit::options::ParsedLine::Problem;
  const quorbit::options::ParsedLine line =
      quorbit::options::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  if (line.problem == Problem::UnknownOption) return Usage("unknown option " + line.word);
  if (line.problem == Problem::MissingValue) return Usage(line.word + " needs a file name");
  if (const int asked = line.first({kHelp, kVersion})) {
    if (!line.arguments.empty()) return Usage("unexpected argument " + line.arguments.front());
    if (asked == kHelp)
      std::cout << kUsage << quorbit::kSourceLanguage;
    else
      std::cout << "quorbit-author (Quorbit) " QUORBIT_VERSION "\n";
    // Output that cannot be delivered, for example to a full disk, ends in status 2 instead of
    // passing for success.
    return std::cout.flush() ? 0 : kUsageOrFileError;
  }
  // An empty value for -o or --topics-header counts as not given. --behind goes by its presence,
  // so an empty PROGRAM still asks for the self-displaying form.
  std::string output = line.last(kOutput).value_or("");
  const std::optional<std::string> behind = line.last(kBehind);
  const std::string topicsHeader = line.last(kTopicsHeader).value_or("");
  const bool selfDisplaying = behind.has_value();
  const std::vector<std::string>& sourcePaths = line.arguments;
  if (!topicsHeader.empty() && (!output.empty() || selfDisplaying))
    return Usage("--topics-header writes the header alone, without -o or --behind");
  if (output.empty() && topicsHeader.empty()) return Usage("no document to write (-o DOCUMENT)");
  if (sourcePaths.empty()) return Usage("no source to compile");

  // Sources and PROGRAM are read completely before anything is written, so DOCUMENT may name the
  // same file as PROGRAM.
  std::vector<quorbit::SourceFile> sources;
  for (const std::string& path : sourcePaths) {
    quorbit::SourceFile source{path, {}};
    if (!ReadFile(path, source.text)) {
      std::cerr << "quorbit-author: cannot read " << path << ": " << std::strerror(errno) << "\n";
      return kUsageOrFileError;
    }
    sources.push_back(std::move(source));
  }
  quorbit::CompileOptions options;
  options.selfDisplaying = selfDisplaying;
  if (selfDisplaying) {
    std::string program;
    if (!ReadFile(*behind, program)) {
      std::cerr << "quorbit-author: cannot read " << *behind << ": " << std::strerror(errno) << "\n";
      return kUsageOrFileError;
    }
    options.program.assign(program.begin(), program.end());
  }

  // The compile runs for --topics-header too: the topic list is filled only when the sources have
  // no errors. The document is then dropped.
  const quorbit::CompileResult result = quorbit::CompileHelp(sources, options);
  for (const quorbit::SourceError& error : result.errors) std::cerr << error.text() << "\n";
  if (!result.ok()) return kSourceErrors;

  std::vector<std::uint8_t> bytes = result.document;
  if (!topicsHeader.empty()) {
    const quorbit::TopicsHeader header = quorbit::MakeTopicsHeader(result.topics);
    for (const quorbit::SourceError& error : header.errors) std::cerr << error.text() << "\n";
    if (!header.errors.empty()) return kSourceErrors;
    // The header's text takes the place of the document and its path that of the output, so both
    // forms share the one WriteWhole below.
    bytes.assign(header.text.begin(), header.text.end());
    output = topicsHeader;
  }
  std::string why;
  // The self-displaying form is a program.
  if (!WriteWhole(output, bytes, selfDisplaying ? 0755 : 0644, why)) {
    std::cerr << "quorbit-author: cannot write " << output << ": " << why << "\n";
    return kUsageOrFileError;
  }
  return 0;
}
