#pragma once
// A whole file's bytes, for tests that look at what a program wrote or
// read. The stream buffer is copied in blocks: a character at a time through
// istreambuf_iterator is several calls per byte in an unoptimised sanitizer
// build, seconds for a program of a few megabytes. A file that cannot be
// opened reads as empty, as a file not yet written.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorbit::test {

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  const std::string text = FileText(path);
  return {text.begin(), text.end()};
}

}  // namespace quorbit::test
