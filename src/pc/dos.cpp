#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/device.h"
#include "pc/dos_host.h"
#include "pc/error_numbers.h"
#include "pc/errors.h"

namespace quorbit::pc {

namespace host {

bool IsCharacterLike(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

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

[[noreturn]] void Fail(int err, const std::string& path, bool writing, bool characterDevice) {
  const int code = DosDeviceErrorCode(err, writing);
  if (code < 0) throw PcError(DosErrorNumber(err, writing));
  throw PcError(DeviceErrorNumber(code, characterDevice), code, DeviceNameOf(path));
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

}  // namespace host

namespace {

using host::AttributesOf;
using host::BaseName;
using host::Fail;
using host::IsCharacterLike;
using host::Parent;

bool PathIsCharacterDevice(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && IsCharacterLike(st.st_mode);
}

// A directory without any write permission refuses new names to everybody,
// as a read-only file refuses writing: no user is above the attribute.
void CheckDirectoryWritable(const std::string& directory) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    Fail(EACCES, directory, true, false);
}

[[noreturn]] void FailFd(int err, int fd, const std::string& path, bool writing) {
  struct stat st {};
  const bool chr = ::fstat(fd, &st) == 0 && IsCharacterLike(st.st_mode);
  Fail(err, path, writing, chr);
}

}  // namespace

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
  if (fault_->writesOnly && !writing) return;
  if (fault_->passes > 0) {
    --fault_->passes;
    return;
  }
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

const Dos::OpenFile& Dos::checkedHandle(int handle, bool writing) {
  const auto it = files_.find(handle);
  if (it == files_.end()) throw PcError(kErrorBadFileNumber);
  checkFault(it->second.path, writing);
  return it->second;
}

void Dos::changeDirectory(const std::string& path) {
  errors_.guarded([&] {
    checkFault(path);
    if (::chdir(path.c_str()) == 0) return;
    const int err = errno;
    // CHDIR names a path, so a missing one is "path not found".
    if (err == ENOENT) throw PcError(kErrorPathNotFound);
    Fail(err, path, false, false);
  });
}

int Dos::open(const std::string& path, OpenMode mode) {
  return errors_.guarded(
      [&] {
        checkFault(path, mode != OpenMode::Read);
        // Never waits: a FIFO or a device would hold the open (or a read)
        // until someone answers at its other end.
        int flags = O_CLOEXEC | O_NONBLOCK;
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
        if (mode != OpenMode::Read && host::PlantedLink(path)) Fail(EACCES, path, true, false);
        struct stat existing {};
        if (::stat(path.c_str(), &existing) == 0) {
          // A directory, a FIFO, a device or a socket is no file to use:
          // access denied, as DOS says of a directory.
          if (!S_ISREG(existing.st_mode)) throw PcError(kErrorPathFileAccess);
          // A read-only file refuses writing to everybody, as on DOS, where
          // no user is above the attribute.
          if (mode != OpenMode::Read && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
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
            if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
              throw PcError(kErrorPathNotFound);
          }
          Fail(err, path, mode != OpenMode::Read, PathIsCharacterDevice(path));
        }
        // What was opened is checked again: the name may have changed
        // hands in between.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
          ::close(fd);
          throw PcError(kErrorPathFileAccess);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        int handle = 5;
        while (files_.count(handle)) ++handle;
        files_[handle] = OpenFile{fd, path};
        return handle;
      },
      0);
}

long Dos::read(int handle, void* buffer, long count) {
  return errors_.guarded(
      [&]() -> long {
        const OpenFile& file = checkedHandle(handle, false);
        const int fd = file.fd;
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
            FailFd(err, fd, file.path, false);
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
        const OpenFile& file = checkedHandle(handle, true);
        const int fd = file.fd;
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
            FailFd(err, fd, file.path, true);
          }
          done += n;
        }
        return done;
      },
      0L);
}

long Dos::seek(int handle, long offset) {
  const auto current = files_.find(handle);
  const long unchanged =
      current == files_.end() ? 0 : static_cast<long>(::lseek(current->second.fd, 0, SEEK_CUR));
  return errors_.guarded(
      [&]() -> long {
        const OpenFile& file = checkedHandle(handle, false);
        const int fd = file.fd;
        const off_t at = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
        if (at < 0) FailFd(errno, fd, file.path, false);
        return static_cast<long>(at);
      },
      unchanged < 0 ? 0 : unchanged);
}

long Dos::size(int handle) {
  return errors_.guarded(
      [&]() -> long {
        const OpenFile& file = checkedHandle(handle, false);
        const int fd = file.fd;
        struct stat st {};
        if (::fstat(fd, &st) != 0) FailFd(errno, fd, file.path, false);
        return static_cast<long>(st.st_size);
      },
      0L);
}

void Dos::close(int handle) {
  errors_.guarded([&] {
    const auto it = files_.find(handle);
    if (it == files_.end()) throw PcError(kErrorBadFileNumber);
    // The host releases the descriptor even when close reports a failure,
    // so the handle is free again in any case.
    ::close(it->second.fd);
    files_.erase(it);
  });
}

void Dos::closeAll() {
  for (const auto& [handle, file] : files_) ::close(file.fd);
  files_.clear();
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

bool Dos::plantedLink(const std::string& path) const { return host::PlantedLink(path); }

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

int Dos::createUnique(const std::string& directory, std::string& created, const std::string& modelFile) {
  created.clear();
  return errors_.guarded(
      [&] {
        const std::string where = directory.empty() ? "." : directory;
        checkFault(where, true);
        mode_t mode = 0;
        if (!modelFile.empty()) {
          struct stat model {};
          if (::stat(modelFile.c_str(), &model) != 0) Fail(errno, modelFile, false, false);
          mode = model.st_mode & 07777;
        }
        CheckDirectoryWritable(where);
        std::string pattern = where + (where.back() == '/' ? "" : "/") + ".quorbit-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
          const int err = errno;
          struct stat st {};
          if (err == ENOENT || (::stat(where.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)))
            throw PcError(kErrorPathNotFound);
          Fail(err, where, true, false);
        }
        if (!modelFile.empty() && ::fchmod(fd, mode) != 0) {
          const int err = errno;
          ::close(fd);
          ::unlink(name.data());
          Fail(err, where, true, false);
        }
        int handle = 5;
        while (files_.count(handle)) ++handle;
        files_[handle] = OpenFile{fd, name.data()};
        created = name.data();
        return handle;
      },
      0);
}

void Dos::commit(int handle) {
  errors_.guarded([&] {
    const OpenFile& file = checkedHandle(handle, true);
    if (::fsync(file.fd) != 0) FailFd(errno, file.fd, file.path, true);
  });
}

void Dos::rename(const std::string& from, const std::string& to) {
  errors_.guarded([&] {
    checkFault(to, true);
    CheckDirectoryWritable(Parent(from));
    CheckDirectoryWritable(Parent(to));
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    const int err = errno;
    if (err == ENOENT) {
      struct stat st {};
      if (::stat(Parent(to).c_str(), &st) != 0) throw PcError(kErrorPathNotFound);
    }
    Fail(err, to, true, false);
  });
}

void Dos::remove(const std::string& path) {
  errors_.guarded([&] {
    checkFault(path, true);
    CheckDirectoryWritable(Parent(path));
    struct stat st {};
    // DOS deletes files, never directories.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(EISDIR, path, true, false);
    if (::unlink(path.c_str()) != 0) Fail(errno, path, true, false);
  });
}

std::string Dos::programPath() const {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// What DOS would leave a program of this size below 640 KB with the usual
// drivers loaded high: a fixed 560 KB, since the host has no such limit and
// the figure is only shown to the user.
long Dos::freeConventionalMemory() const { return 573440; }

int Dos::runCommandInterpreter(const std::string& commandLine) {
  return errors_.guarded(
      [&] {
        const int status = device_.runCommand(commandLine);
        if (status == -ENOMEM || status == -EAGAIN) throw PcError(kErrorOutOfMemory);
        if (status < 0) throw PcError(kErrorIllegalFunctionCall);
        return status;
      },
      -1);
}

}  // namespace quorbit::pc
