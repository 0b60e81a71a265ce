#pragma once
// The error numbers a failure reaches the error trap with: one fixed
// numbering of failure conditions, shown to the user by number.
namespace quorbit::pc {

inline constexpr int kErrorSyntax = 2;             // a definition item is not what was asked for
inline constexpr int kErrorOutOfData = 4;          // the definition lines ended early
inline constexpr int kErrorIllegalFunctionCall = 5;  // an argument outside the accepted range
inline constexpr int kErrorOverflow = 6;
inline constexpr int kErrorOutOfMemory = 7;
inline constexpr int kErrorDivisionByZero = 11;
inline constexpr int kErrorUnknown = 21;
inline constexpr int kErrorDeviceTimeout = 24;
inline constexpr int kErrorDeviceFault = 25;
inline constexpr int kErrorOutOfPaper = 27;
inline constexpr int kErrorInternal = 51;
inline constexpr int kErrorBadFileNumber = 52;
inline constexpr int kErrorFileNotFound = 53;
inline constexpr int kErrorBadFileMode = 54;
inline constexpr int kErrorDeviceIo = 57;
inline constexpr int kErrorFileExists = 58;
inline constexpr int kErrorDiskFull = 61;
inline constexpr int kErrorBadFileName = 64;
inline constexpr int kErrorTooManyFiles = 67;
inline constexpr int kErrorDeviceUnavailable = 68;
inline constexpr int kErrorPermissionDenied = 70;
inline constexpr int kErrorDiskNotReady = 71;
inline constexpr int kErrorDiskMedia = 72;
inline constexpr int kErrorPathFileAccess = 75;
inline constexpr int kErrorPathNotFound = 76;

}  // namespace quorbit::pc
