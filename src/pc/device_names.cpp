// The name of the device a path lies on, as the device-error prompt shows it.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "pc/ascii.h"
#include "pc/dos.h"
#include "pc/dos_host.h"

namespace quorbit::pc {

namespace {

using host::BaseName;
using host::IsCharacterLike;
using host::Parent;

// Mount points are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The mount that holds existing, preferring the mounts of its own device and
// among those the deepest: named after its source device, else its mount
// point, else (the root) its file system type.
std::string DiskName(const std::string& existing, const struct stat& st,
                     std::string_view mountTable) {
  std::string real = existing;
  if (char* resolved = ::realpath(existing.c_str(), nullptr)) {
    real = resolved;
    std::free(resolved);
  }
  std::istringstream mounts{std::string(mountTable)};
  std::string line, best;
  std::size_t bestLength = 0;
  bool bestSameDevice = false;
  const std::string device =
      std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  while (std::getline(mounts, line)) {
    // id parent major:minor root mount-point options [optional...] - type source ...
    std::istringstream in(line);
    std::string id, parent, majorMinor, root, mountPoint, field;
    in >> id >> parent >> majorMinor >> root >> mountPoint;
    while (in >> field && field != "-") {
    }
    std::string type, source;
    in >> type >> source;
    mountPoint = Unescape(mountPoint);
    const bool prefix = mountPoint == "/" ||
                        (real.compare(0, mountPoint.size(), mountPoint) == 0 &&
                         (real.size() == mountPoint.size() || real[mountPoint.size()] == '/'));
    if (!prefix) continue;
    const bool sameDevice = majorMinor == device;
    if ((sameDevice && !bestSameDevice) || (sameDevice == bestSameDevice && mountPoint.size() >= bestLength)) {
      bestSameDevice = sameDevice;
      bestLength = mountPoint.size();
      source = Unescape(source);
      if (source.rfind("/dev/", 0) == 0)
        best = BaseName(source);
      else if (mountPoint != "/")
        best = BaseName(mountPoint);
      else
        best = type;
    }
  }
  if (best.empty()) best = "C";
  if (best.size() > 11) best.resize(11);
  return best + ":";
}

}  // namespace

// A disk is named after the device or mount the file lies on, "sda1:" or
// "tmp:", at most 12 characters like a drive letter and its colon; a
// character device by its 8-character header name, blank-padded ("TTY     ").
std::string DeviceNameOf(const std::string& path, std::string_view mountTable) {
  std::string existing = path.empty() ? "." : path;
  struct stat st {};
  for (int depth = 0; ::stat(existing.c_str(), &st) != 0; ++depth) {
    const std::string up = Parent(existing);
    if (up == existing || depth > 64) return "C:";
    existing = up;
  }
  if (IsCharacterLike(st.st_mode) && existing == path) {
    std::string name = BaseName(path);
    if (name.size() > 8) name.resize(8);
    name = AsciiUpper(name);
    name.resize(8, ' ');
    return name;
  }
  return DiskName(existing, st, mountTable);
}

std::string DeviceNameOf(const std::string& path) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string mountTable{std::istreambuf_iterator<char>(in), {}};
  return DeviceNameOf(path, mountTable);
}

}  // namespace quorbit::pc
