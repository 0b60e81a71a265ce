#pragma once
// The help compiler: help sources in, a help document out, or the errors of
// the sources as "file:line: message". The language is described in
// kSourceLanguage below (quorbit-author --help shows it).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit {

struct SourceFile {
  std::string name;  // as errors name it
  std::string text;  // UTF-8
};

struct CompileOptions {
  // The self-displaying form: the document behind this program, with the
  // menu block, the viewer's two topics and the trailer.
  bool selfDisplaying = false;
  std::vector<std::uint8_t> program;
};

struct SourceError {
  std::string file;
  int line = 0;
  std::string message;
  std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

// A numbered topic of the sources: its name (code page 437) and where its
// topic line stands.
struct CompiledTopic {
  std::string name;
  std::string file;
  int line = 0;
};

struct CompileResult {
  std::vector<std::uint8_t> document;  // empty when there are errors
  std::vector<SourceError> errors;     // in the order of the sources
  std::vector<CompiledTopic> topics;   // topic n at n - 1; empty when there are errors
  bool ok() const { return errors.empty(); }
};

// The sources are read one after the other, as one text: topics number on
// from one file to the next, and a link may name a topic of any of them.
CompileResult CompileHelp(const std::vector<SourceFile>& sources, const CompileOptions& options = {});

extern const std::string_view kSourceLanguage;

}  // namespace quorbit
