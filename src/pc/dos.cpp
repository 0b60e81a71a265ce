#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "pc/device.h"
#include "pc/errors.h"

namespace quorbit::pc {

namespace {

bool IsCharacterLike(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

bool PathIsCharacterDevice(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && IsCharacterLike(st.st_mode);
}

std::string Parent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The failure a host call met, as the error the program knows. A device
// fault names its device; a character device gets its own numbers.
[[noreturn]] void Fail(int err, const std::string& path, bool writing, bool characterDevice) {
  const int code = DosDeviceErrorCode(err, writing);
  if (code < 0) throw PcError(DosErrorNumber(err, writing));
  throw PcError(DeviceErrorNumber(code, characterDevice), code, DeviceNameOf(path));
}

[[noreturn]] void FailFd(int err, int fd, const std::string& path, bool writing) {
  struct stat st {};
  const bool chr = ::fstat(fd, &st) == 0 && IsCharacterLike(st.st_mode);
  Fail(err, path, writing, chr);
}

// DOS wild cards: * any run of characters, ? one character. Case matters,
// as it does to the host's file system. A name without an extension also
// matches a pattern ending in ".*", so "*.*" finds every file, as on DOS.
bool WildMatch(const char* p, const char* n) {
  for (; *p; ++p, ++n) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (const char* s = n; *s; ++s)
        if (WildMatch(p + 1, s)) return true;
      return WildMatch(p + 1, n + std::strlen(n));
    }
    if (!*n) return false;
    if (*p != '?' && *p != *n) return false;
  }
  return *n == 0;
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  if (WildMatch(pattern.c_str(), name.c_str())) return true;
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return WildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

int AttributesOf(const std::string& name, const struct stat& st) {
  int attributes = 0;
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attributes |= 0x01;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= 0x02;
  if (S_ISDIR(st.st_mode))
    attributes |= 0x10;
  else if (S_ISREG(st.st_mode))
    attributes |= 0x20;
  else
    attributes |= 0x04;  // devices and pipes are system files to DOS
  return attributes;
}

// Hidden, system and directory entries are found only when asked for;
// read-only and archive ones always.
bool WithinMask(int attributes, int mask) { return (attributes & 0x16 & ~mask) == 0; }

// Mount points are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(),
                                            [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::string DiskName(const std::string& existing, const struct stat& st) {
  std::string real = existing;
  if (char* resolved = ::realpath(existing.c_str(), nullptr)) {
    real = resolved;
    std::free(resolved);
  }
  std::ifstream mounts("/proc/self/mountinfo");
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
std::string DeviceNameOf(const std::string& path) {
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
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name.resize(8, ' ');
    return name;
  }
  return DiskName(existing, st);
}

std::string Dos::currentDirectory() const {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";  // the directory has gone: the root, as DOS falls back
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

void Dos::checkFault(const std::string& deviceOf, bool writing) {
  if (!fault_) return;
  const InjectedFault fault = *fault_;
  if (!fault.persistent) fault_.reset();
  if (fault.deviceErrorCode >= 0) {
    std::string name = fault.deviceName.empty() ? DeviceNameOf(deviceOf) : fault.deviceName;
    throw PcError(DeviceErrorNumber(fault.deviceErrorCode, fault.characterDevice),
                  fault.deviceErrorCode, std::move(name));
  }
  if (fault.errnoValue != 0) {
    const int code = DosDeviceErrorCode(fault.errnoValue, writing);
    if (code < 0) throw PcError(DosErrorNumber(fault.errnoValue, writing));
    std::string name = fault.deviceName.empty() ? DeviceNameOf(deviceOf) : fault.deviceName;
    throw PcError(DeviceErrorNumber(code, fault.characterDevice), code, std::move(name));
  }
}

int Dos::hostFd(int handle) const {
  const auto it = files_.find(handle);
  return it == files_.end() ? -1 : it->second;
}

void Dos::changeDirectory(const std::string& path) {
  errors_.guarded([&] {
    checkFault(path);
    if (::chdir(path.c_str()) == 0) return;
    const int err = errno;
    // CHDIR names a path, so a missing one is "path not found".
    if (err == ENOENT) throw PcError(76);
    Fail(err, path, false, false);
  });
}

bool Dos::findFirst(const std::string& path, int attributeMask, FindResult* found) {
  return errors_.guarded(
      [&]() -> bool {
        checkFault(path);
        const std::string directory = Parent(path);
        const std::string pattern = BaseName(path);
        if (pattern.empty()) return false;
        // A missing or unreadable directory finds nothing, as DOS reports
        // "no more files"; only faults of the disk reach the error path.
        auto quiet = [](int err) {
          return err == ENOENT || err == ENOTDIR || err == EACCES || err == ENAMETOOLONG ||
                 err == ELOOP;
        };
        auto report = [&](const std::string& name, const struct stat& st) {
          const int attributes = AttributesOf(name, st);
          if (!WithinMask(attributes, attributeMask)) return false;
          if (found) *found = FindResult{name, attributes, static_cast<long>(st.st_size)};
          return true;
        };
        if (pattern.find_first_of("*?") == std::string::npos) {
          struct stat st {};
          if (::stat(path.c_str(), &st) != 0) {
            if (quiet(errno)) return false;
            Fail(errno, path, false, false);
          }
          return report(pattern, st);
        }
        DIR* dir = ::opendir(directory.c_str());
        if (!dir) {
          if (quiet(errno)) return false;
          Fail(errno, directory, false, false);
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        const int readError = errno;
        ::closedir(dir);
        if (readError != 0) Fail(readError, directory, false, false);
        // Directory order is the file system's; sorted, the first match is
        // the same on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
          if (name == "." || name == ".." || !NameMatches(pattern, name)) continue;
          struct stat st {};
          const std::string full = directory == "/" ? "/" + name : directory + "/" + name;
          if (::stat(full.c_str(), &st) != 0) continue;
          if (report(name, st)) return true;
        }
        return false;
      },
      false);
}

int Dos::open(const std::string& path, OpenMode mode) {
  return errors_.guarded(
      [&] {
        checkFault(path, mode != OpenMode::Read);
        int flags = O_CLOEXEC;
        switch (mode) {
          case OpenMode::Read:
            flags |= O_RDONLY;
            break;
          case OpenMode::Write:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
          case OpenMode::ReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
        }
        if (mode != OpenMode::Read) {
          // A read-only file refuses writing to everybody, as on DOS, where
          // no user is above the attribute.
          struct stat existing {};
          if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
              (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            Fail(EACCES, path, true, false);
        }
        int fd;
        do fd = ::open(path.c_str(), flags, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
          const int err = errno;
          if (err == ENOENT) {
            struct stat st {};
            const std::string directory = Parent(path);
            if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw PcError(76);
          }
          Fail(err, path, mode != OpenMode::Read, PathIsCharacterDevice(path));
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
          ::close(fd);
          throw PcError(DosErrorNumber(EISDIR));  // a directory is no file to DOS
        }
        int handle = 5;
        while (files_.count(handle)) ++handle;
        files_[handle] = fd;
        paths_[handle] = path;
        return handle;
      },
      0);
}

long Dos::read(int handle, void* buffer, long count) {
  return errors_.guarded(
      [&]() -> long {
        const int fd = hostFd(handle);
        if (fd < 0) throw PcError(52);
        checkFault(paths_[handle], false);
        if (count <= 0) return 0;
        // Read aside first: a read that fails and is skipped leaves the
        // caller's buffer as it was, and a retry starts where this one did.
        std::vector<char> data(static_cast<std::size_t>(count));
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        long done = 0;
        while (done < count) {
          const ssize_t n = ::read(fd, data.data() + done, static_cast<std::size_t>(count - done));
          if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            if (start >= 0) ::lseek(fd, start, SEEK_SET);
            FailFd(err, fd, paths_[handle], false);
          }
          if (n == 0) break;
          done += n;
          if (!regular) break;  // a device gives what it has
        }
        std::memcpy(buffer, data.data(), static_cast<std::size_t>(done));
        return done;
      },
      0L);
}

long Dos::write(int handle, const void* buffer, long count) {
  return errors_.guarded(
      [&]() -> long {
        const int fd = hostFd(handle);
        if (fd < 0) throw PcError(52);
        checkFault(paths_[handle], true);
        if (count <= 0) return 0;
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        const char* bytes = static_cast<const char*>(buffer);
        long done = 0;
        while (done < count) {
          const ssize_t n = ::write(fd, bytes + done, static_cast<std::size_t>(count - done));
          if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            // A write that failed half-way (a full disk) is taken back as
            // far as it grew the file, so a skipped write has written
            // nothing and a retry starts where this one did.
            if (regular && start >= 0 && done > 0) {
              if (start + done > st.st_size) {
                const int ignored = ::ftruncate(fd, std::max<off_t>(st.st_size, start));
                (void)ignored;
              }
              ::lseek(fd, start, SEEK_SET);
            }
            FailFd(err, fd, paths_[handle], true);
          }
          done += n;
        }
        return done;
      },
      0L);
}

long Dos::seek(int handle, long offset) {
  const int current = hostFd(handle);
  const long unchanged = current < 0 ? 0 : static_cast<long>(::lseek(current, 0, SEEK_CUR));
  return errors_.guarded(
      [&]() -> long {
        const int fd = hostFd(handle);
        if (fd < 0) throw PcError(52);
        checkFault(paths_[handle], false);
        const off_t at = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
        if (at < 0) FailFd(errno, fd, paths_[handle], false);
        return static_cast<long>(at);
      },
      unchanged < 0 ? 0 : unchanged);
}

long Dos::size(int handle) {
  return errors_.guarded(
      [&]() -> long {
        const int fd = hostFd(handle);
        if (fd < 0) throw PcError(52);
        checkFault(paths_[handle], false);
        struct stat st {};
        if (::fstat(fd, &st) != 0) FailFd(errno, fd, paths_[handle], false);
        return static_cast<long>(st.st_size);
      },
      0L);
}

void Dos::close(int handle) {
  errors_.guarded([&] {
    const int fd = hostFd(handle);
    if (fd < 0) throw PcError(52);
    // The host releases the descriptor even when close reports a failure,
    // so the handle is free again in any case.
    ::close(fd);
    files_.erase(handle);
    paths_.erase(handle);
  });
}

void Dos::closeAll() {
  for (const auto& [handle, fd] : files_) ::close(fd);
  files_.clear();
  paths_.clear();
}

int Dos::attributes(const std::string& path) {
  return errors_.guarded(
      [&] {
        checkFault(path);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) Fail(errno, path, false, false);
        return AttributesOf(BaseName(path), st);
      },
      0);
}

void Dos::setAttributes(const std::string& path, int attributes) {
  errors_.guarded([&] {
    checkFault(path, true);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail(errno, path, true, false);
    // Only read-only maps onto the host; hidden, system and archive are
    // what the name and the file's kind make them.
    mode_t mode = st.st_mode & 07777;
    if (attributes & 0x01)
      mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
      mode |= S_IWUSR;
    if (::chmod(path.c_str(), mode) != 0) Fail(errno, path, true, false);
  });
}

// What DOS would leave a program of this size below 640 KB with the usual
// drivers loaded high: a fixed 560 KB, since the host has no such limit and
// the figure is only shown to the user.
long Dos::freeConventionalMemory() const { return 573440; }

int Dos::runCommandInterpreter(const std::string& commandLine) {
  return errors_.guarded(
      [&] {
        const int status = device_.runCommand(commandLine);
        if (status == -ENOMEM || status == -EAGAIN) throw PcError(7);
        if (status < 0) throw PcError(5);
        return status;
      },
      -1);
}

}  // namespace quorbit::pc
