// How a failure of the host's file calls becomes the DOS failure the program
// knows: an error number, and for faults of the disk or a device also the
// critical-error code that DOS would have passed to its handler.
//
//   errno                          code  number  condition
//   ENOENT                           -     53    file not found (76 when
//                                                the directory is missing,
//                                                decided by the caller)
//   ENOTDIR, ELOOP                   -     76    path not found
//   ENOSPC, EDQUOT, EFBIG            -     61    disk full
//   EROFS                            0     70    write-protected disk
//   EACCES, EPERM                    -     75    access denied: a read-only
//                                                file or a directory, which
//                                                DOS reports as a path/file
//                                                access error, not 70
//   EISDIR, ENOTEMPTY                -     75    path/file access error
//   EEXIST                           -     58    file already exists
//   EMFILE, ENFILE                   -     67    too many files
//   ENAMETOOLONG                     -     64    bad file name
//   EBADF                            -     52    bad file number
//   ESPIPE                           -     54    bad file mode (no seeking)
//   EINVAL                           -      5    argument out of range
//   ENOMEM                           -      7    out of memory
//   EBUSY, ETXTBSY, EAGAIN           -     70    sharing or lock violation
//   ENXIO, ENODEV, ENOMEDIUM,
//   ETIMEDOUT                        2     71    drive not ready (24 on a
//                                                character device)
//   EIO on a read                   11     57    read fault
//   EIO on a write                  10     25    write fault
//   anything else                   12     57    general failure: the user
//                                                may retry or skip it
#include <cerrno>

#include "pc/dos.h"

namespace quorbit::pc {

int DosDeviceErrorCode(int errnoValue, bool writing) {
  switch (errnoValue) {
    case EROFS:
      return 0;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ETIMEDOUT:
      return 2;
    case EIO:
      return writing ? 10 : 11;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case EMFILE:
    case ENFILE:
    case ENAMETOOLONG:
    case EBADF:
    case ESPIPE:
    case EINVAL:
    case ENOMEM:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return -1;
    default:
      return 12;
  }
}

int DosErrorNumber(int errnoValue, bool writing) {
  switch (errnoValue) {
    case ENOENT:
      return 53;
    case ENOTDIR:
    case ELOOP:
      return 76;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
      return 75;
    case EEXIST:
      return 58;
    case EMFILE:
    case ENFILE:
      return 67;
    case ENAMETOOLONG:
      return 64;
    case EBADF:
      return 52;
    case ESPIPE:
      return 54;
    case EINVAL:
      return 5;
    case ENOMEM:
      return 7;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return DeviceErrorNumber(-1, false, true);
    default:
      return DeviceErrorNumber(DosDeviceErrorCode(errnoValue, writing), false);
  }
}

int DeviceErrorNumber(int deviceErrorCode, bool characterDevice, bool sharingViolation) {
  if (sharingViolation) return 70;
  switch (deviceErrorCode) {
    case 0:
      return 70;
    case 1:
      return 68;
    case 2:
      return characterDevice ? 24 : 71;
    case 7:
      return characterDevice ? 57 : 72;
    case 9:
      return 27;
    case 10:
      return 25;
    default:
      return 57;
  }
}

}  // namespace quorbit::pc
