// How a failure of the host's file calls becomes the DOS failure the program
// knows: an error number, and for faults of the disk or a device also the
// critical-error code that DOS would have passed to its handler.
#include <cerrno>

#include "pc/dos.h"
#include "pc/error_numbers.h"

namespace quorbit::pc {

namespace {

enum class Access { Any, Reading, Writing };

constexpr int kNoDeviceError = -1;

struct HostError {
  int errnoValue;
  Access access;
  int deviceErrorCode;  // kNoDeviceError, or the critical-error code
  int number;           // on a disk; a character device's is DeviceErrorNumber's
};

// The first row that matches errno and the kind of access decides.
constexpr HostError kHostErrors[] = {
    // The caller makes it 76 when the directory is missing.
    {ENOENT, Access::Any, kNoDeviceError, kErrorFileNotFound},
    {ENOTDIR, Access::Any, kNoDeviceError, kErrorPathNotFound},
    {ELOOP, Access::Any, kNoDeviceError, kErrorPathNotFound},
    {ENOSPC, Access::Any, kNoDeviceError, kErrorDiskFull},
    {EDQUOT, Access::Any, kNoDeviceError, kErrorDiskFull},
    {EFBIG, Access::Any, kNoDeviceError, kErrorDiskFull},
    {EROFS, Access::Any, 0, kErrorPermissionDenied},  // write-protected disk
    // A read-only file or a directory: DOS reports a path/file access error
    // there, not the write-protect's 70.
    {EACCES, Access::Any, kNoDeviceError, kErrorPathFileAccess},
    {EPERM, Access::Any, kNoDeviceError, kErrorPathFileAccess},
    {EISDIR, Access::Any, kNoDeviceError, kErrorPathFileAccess},
    {ENOTEMPTY, Access::Any, kNoDeviceError, kErrorPathFileAccess},
    {EEXIST, Access::Any, kNoDeviceError, kErrorFileExists},
    {EMFILE, Access::Any, kNoDeviceError, kErrorTooManyFiles},
    {ENFILE, Access::Any, kNoDeviceError, kErrorTooManyFiles},
    {ENAMETOOLONG, Access::Any, kNoDeviceError, kErrorBadFileName},
    {EBADF, Access::Any, kNoDeviceError, kErrorBadFileNumber},
    {ESPIPE, Access::Any, kNoDeviceError, kErrorBadFileMode},  // no seeking
    {EINVAL, Access::Any, kNoDeviceError, kErrorIllegalFunctionCall},
    {ENOMEM, Access::Any, kNoDeviceError, kErrorOutOfMemory},
    // Sharing or lock violations.
    {EBUSY, Access::Any, kNoDeviceError, kErrorPermissionDenied},
    {ETXTBSY, Access::Any, kNoDeviceError, kErrorPermissionDenied},
    {EAGAIN, Access::Any, kNoDeviceError, kErrorPermissionDenied},
    // Drive not ready: 24 instead on a character device.
    {ENXIO, Access::Any, 2, kErrorDiskNotReady},
    {ENODEV, Access::Any, 2, kErrorDiskNotReady},
    {ENOMEDIUM, Access::Any, 2, kErrorDiskNotReady},
    {ETIMEDOUT, Access::Any, 2, kErrorDiskNotReady},
    {EIO, Access::Reading, 11, kErrorDeviceIo},     // read fault
    {EIO, Access::Writing, 10, kErrorDeviceFault},  // write fault
};

// Anything else is a general failure, which the user may retry or skip.
constexpr HostError kGeneralFailure = {0, Access::Any, 12, kErrorDeviceIo};

const HostError& Lookup(int errnoValue, bool writing) {
  const Access access = writing ? Access::Writing : Access::Reading;
  for (const HostError& row : kHostErrors)
    if (row.errnoValue == errnoValue && (row.access == Access::Any || row.access == access))
      return row;
  return kGeneralFailure;
}

}  // namespace

int DosDeviceErrorCode(int errnoValue, bool writing) {
  return Lookup(errnoValue, writing).deviceErrorCode;
}

int DosErrorNumber(int errnoValue, bool writing) { return Lookup(errnoValue, writing).number; }

int DeviceErrorNumber(int deviceErrorCode, bool characterDevice, bool sharingViolation) {
  if (sharingViolation) return kErrorPermissionDenied;
  switch (deviceErrorCode) {
    case 0:
      return kErrorPermissionDenied;
    case 1:
      return kErrorDeviceUnavailable;
    case 2:
      return characterDevice ? kErrorDeviceTimeout : kErrorDiskNotReady;
    case 7:
      return characterDevice ? kErrorDeviceIo : kErrorDiskMedia;
    case 9:
      return kErrorOutOfPaper;
    case 10:
      return kErrorDeviceFault;
    default:
      return kErrorDeviceIo;
  }
}

}  // namespace quorbit::pc
