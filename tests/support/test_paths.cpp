/*
 * Looks up paths by name in a text file beside the running executable. The first lookup reads the
 * whole file into a map that later lookups share; a missing file or an unknown name throws.
 */
#include "support/test_paths.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace quorbit::test {
namespace {

std::filesystem::path PathsFile() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path() / "test_paths";
}

const std::map<std::string, std::string>& Paths() {
  // If the read throws, the static stays uninitialized, so the next call tries again.
  static const std::map<std::string, std::string> paths = [] {
    std::map<std::string, std::string> read;
    std::ifstream in(PathsFile());
    if (!in) {
      throw std::runtime_error("cannot read " + PathsFile().string() +
                               ", which the build writes beside the test programs");
    }
    for (std::string line; std::getline(in, line);) {
      const std::size_t equals = line.find('=');
      // Splits at the first '=', so a path may hold more of them; a line without one is skipped.
      if (equals != std::string::npos) read[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return read;
  }();
  return paths;
}

}  // namespace

const char* TestPath(const char* name) {
  const auto found = Paths().find(name);
  if (found == Paths().end()) {
    throw std::runtime_error(PathsFile().string() + " names no " + name +
                             " (tests/CMakeLists.txt writes it with quorbit_test_path)");
  }
  return found->second.c_str();
}

}  // namespace quorbit::test
