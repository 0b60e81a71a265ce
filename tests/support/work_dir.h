/*
 * Moves the process into a new temporary directory for an object's lifetime, and builds the bytes
 * of a configuration record. The current directory belongs to the whole process, so objects alive
 * at once must end in reverse order of creation, each returning to the directory it found.
 */
#pragma once
// A fresh empty directory that a test works in: the process's working
// directory for the test's length, removed with its files afterwards.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_contents.h"

namespace quorbit::test {

class WorkDir {
 public:
  WorkDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbit-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
    path_ = name.data();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkDir() {
    // The error_code overloads keep a failure here from throwing out of the destructor. Leaving
    // comes before deleting, so that the process does not stay in a removed directory.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  std::vector<std::uint8_t> read(const std::string& name) const { return FileBytes(file(name)); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

// A configuration record as the installation writes it, with other lines
// and colours.
inline std::vector<std::uint8_t> ConfigBytes(int lines, int t = 7, int b = 1, int w = 1, int c = 4) {
  std::vector<std::uint8_t> bytes = {'0', '1', '-', '0', '2', '-', '2', '0', '2', '6'};
  for (int v : {lines, t, b, w, c}) {
    // Low byte first: 300 (0x012C) becomes 0x2C, 0x01. With the ten leading characters the record
    // is 20 bytes.
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  return bytes;
}

}  // namespace quorbit::test
