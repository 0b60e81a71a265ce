#pragma once
// DOS on this platform: the working directory, find first, files, file
// attributes, the version, the command interpreter. There are no drive
// letters: the current drive is "" and the directory is the working
// directory. Failing calls raise their error on the error path with the
// error numbers of the error trap (see dos_errors.cpp for the errno table).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorbit::pc {

class Device;
class ErrorPath;

enum class OpenMode {
  Read,       // existing file, reading
  Write,      // created or truncated, writing
  ReadWrite,  // created when missing, reading and writing (a file of records)
};

// A fault that the next file operation meets instead of doing its work.
struct InjectedFault {
  int errnoValue = 0;        // an errno, mapped as a real one would be
  int deviceErrorCode = -1;  // or a DOS critical-error code 0-15
  std::string deviceName;    // for a device error; empty: the file's device
  bool characterDevice = false;
  bool persistent = false;   // true: every following operation fails too
  bool writesOnly = false;   // only an operation that writes (or creates, renames, removes) meets it
  int passes = 0;            // operations it would meet that it lets through first
};

struct FindResult {
  std::string name;
  int attributes = 0;
  long size = 0;
};

class Dos {
 public:
  Dos(Device& device, ErrorPath& errors) : device_(device), errors_(errors) {}
  ~Dos() { closeAll(); }  // the host's descriptors do not outlive the machine
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  std::string currentDrive() const { return {}; }
  std::string currentDirectory() const;  // absolute; "/" at the root
  void changeDirectory(const std::string& path);

  // Find first: true when a file matching path (a name, or a pattern with
  // * and ?) exists with attributes within attributeMask (0x27 finds
  // read-only, hidden, system and archive files). Names match with their
  // case; a name without a dot also matches a pattern ending in ".*".
  bool findFirst(const std::string& path, int attributeMask, FindResult* found = nullptr);

  // Handles start at 5, as DOS's first free one. A failing call raises its
  // error; after Ignore, open returns 0, read returns 0 bytes and leaves the
  // buffer unchanged, write writes nothing (returns 0), seek returns the
  // unchanged position, size returns 0, attributes returns 0, findFirst
  // returns false, and changeDirectory and setAttributes change nothing.
  // The fault seam covers every call here that touches a file except close
  // and closeAll, which always release the handle.
  int open(const std::string& path, OpenMode mode);
  long read(int handle, void* buffer, long count);
  long write(int handle, const void* buffer, long count);
  long seek(int handle, long offset);  // from the start of the file
  long size(int handle);
  void close(int handle);
  void closeAll();
  int openFiles() const { return static_cast<int>(files_.size()); }

  int attributes(const std::string& path);  // 1 read-only, 2 hidden, 0x10 dir, 0x20 archive
  // Whether path leads through a symbolic link that someone else may have
  // planted: a link in a directory others may write to, owned by neither
  // the user nor the directory's owner. Opening for writing refuses such a
  // path with error 75, so that nothing is written through it.
  bool plantedLink(const std::string& path) const;
  void setAttributes(const std::string& path, int attributes);

  // Replacing a file whole (AH=5Ah, 68h, 56h, 41h). createUnique makes a
  // new empty file of a name no file has in directory and opens it for
  // reading and writing; `created` is its path. On this platform the new
  // file gets the permission bits of modelFile when one is named, so that a
  // replacement renamed over it keeps its mode. A failure returns 0 after
  // Ignore.
  int createUnique(const std::string& directory, std::string& created, const std::string& modelFile = {});
  // The file's data on the disk before the call returns.
  void commit(int handle);
  // On this platform an existing file of the new name is replaced in one
  // step, so a reader finds the old file or the new one, never neither.
  void rename(const std::string& from, const std::string& to);
  void remove(const std::string& path);

  // The DOS version, major in the low byte and minor in the high byte as
  // INT 21h AH=30h gives it.
  int version() const { return 0x0005; }
  // The full path of the running program, as DOS hands it to a program
  // behind its environment; "" when the host cannot tell.
  std::string programPath() const;
  long freeConventionalMemory() const;

  // The command interpreter: one command line, or an interactive shell for
  // an empty one. Error 7 when there is no memory to start it, error 5 when
  // it cannot be started otherwise.
  int runCommandInterpreter(const std::string& commandLine);

  // The fault seam for tests.
  void injectFault(const InjectedFault& fault) { fault_ = fault; }
  void clearFault() { fault_.reset(); }

 private:
  struct OpenFile {
    int fd;            // the host's descriptor
    std::string path;  // as opened, for the device it lies on
  };
  void checkFault(const std::string& deviceOf, bool writing = false);
  // The open file of a handle, once the fault seam has had its say; error 52
  // for a handle that is not open.
  const OpenFile& checkedHandle(int handle, bool writing);
  Device& device_;
  ErrorPath& errors_;
  std::map<int, OpenFile> files_;  // by DOS handle
  std::optional<InjectedFault> fault_;
};

// The error number for an errno met by a file operation on a disk, and the
// device-error code for the device faults (-1 when it is not one). writing
// tells a write fault from a read fault for EIO.
int DosErrorNumber(int errnoValue, bool writing = false);
int DosDeviceErrorCode(int errnoValue, bool writing = false);
// The error number chosen from a critical-error code, as DOS reports it.
int DeviceErrorNumber(int deviceErrorCode, bool characterDevice, bool sharingViolation = false);
// A short name of the device or mount a path lies on, for the prompt; the
// mounts are the host's, or those of mountTable (the text of
// /proc/self/mountinfo).
std::string DeviceNameOf(const std::string& path);
std::string DeviceNameOf(const std::string& path, std::string_view mountTable);

}  // namespace quorbit::pc
