#include "helpview/failures.h"

#include "document/document.h"
#include "pc/error_numbers.h"

namespace quorbit::helpview {

std::string FailureText(int number) {
  switch (number) {
    case kInvalidDocument:
      return "it is not a help document";
    case kTopicOutOfRange:
      return "no such topic";
    case kTopicKindNotShown:
      return "a topic of a kind that cannot be shown";
    case pc::kErrorFileNotFound:
      return "file not found";
    case pc::kErrorPathNotFound:
      return "path not found";
    case pc::kErrorPathFileAccess:
      return "access denied";
    case pc::kErrorPermissionDenied:
      return "permission denied (the disk is read-only or the file is in use)";
    case pc::kErrorDiskFull:
      return "the disk is full";
    case pc::kErrorDiskNotReady:
      return "the disk is not ready";
    case pc::kErrorDiskMedia:
      return "the disk cannot be read";
    case pc::kErrorDeviceIo:
    case pc::kErrorDeviceFault:
      return "the disk or device failed";
    case pc::kErrorTooManyFiles:
      return "too many files are open";
    case pc::kErrorBadFileName:
      return "the file name is too long";
    case pc::kErrorFileExists:
      return "the file exists";
    default:
      return "DOS error " + std::to_string(number);
  }
}

}  // namespace quorbit::helpview
