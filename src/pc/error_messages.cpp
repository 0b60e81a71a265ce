/*
 * Finds the wording for an error number by searching one constant table from the top. Each row
 * fills either the closing report or the brief phrase and leaves the other null, so a caller must
 * check the pointer it wants before printing it.
 */
#include "pc/error_messages.h"

#include "pc/error_numbers.h"

namespace quorbit::pc {

namespace {

// The texts are string literals, so the pointers in a returned copy stay valid for the whole run.
constexpr ErrorMessages kMessages[] = {
    {kErrorOverflow, "Overflow. Program ends", nullptr},
    {kErrorOutOfMemory, "Out of memory. Remove TSR's, drivers, or change DOS buffer's", nullptr},
    {kErrorDivisionByZero, "Division by zero. Program ends", nullptr},
    {kErrorUnknown, "Unknown error. Program ends", nullptr},
    {kErrorDeviceFault, nullptr, "the disk or device failed"},
    {kErrorInternal, "Internal error. Program ends", nullptr},
    {kErrorFileNotFound, nullptr, "file not found"},
    {kErrorDeviceIo, nullptr, "the disk or device failed"},
    {kErrorFileExists, nullptr, "the file exists"},
    {kErrorDiskFull, nullptr, "the disk is full"},
    {kErrorBadFileName, nullptr, "the file name is too long"},
    {kErrorTooManyFiles, nullptr, "too many files are open"},
    {kErrorPermissionDenied, nullptr, "permission denied (the disk is read-only or the file is in use)"},
    {kErrorDiskNotReady, nullptr, "the disk is not ready"},
    {kErrorDiskMedia, nullptr, "the disk cannot be read"},
    {kErrorPathFileAccess, nullptr, "access denied"},
    {kErrorPathNotFound, nullptr, "path not found"},
};

}  // namespace

ErrorMessages MessagesOf(int number) {
  for (const ErrorMessages& row : kMessages)
    if (row.number == number) return row;
  // Sets the number alone and leaves both texts at their null defaults: 5 has no row and comes
  // back as 5, null, null.
  return {number};
}

}  // namespace quorbit::pc
