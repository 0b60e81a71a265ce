// The viewer's words for what went wrong, from the table of error messages
// the program shares: its own column only, never the program's report.
#include "helpview/failures.h"

#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "pc/error_numbers.h"

namespace quorbit::helpview {
namespace {

TEST(FailureText, EachNumberInTheViewersWords) {
  struct Case {
    int number;
    std::string words;
  };
  const Case cases[] = {
      {kInvalidDocument, "it is not a help document"},
      {kTopicOutOfRange, "no such topic"},
      {kTopicKindNotShown, "a topic of a kind that cannot be shown"},
      {pc::kErrorFileNotFound, "file not found"},
      {pc::kErrorPathNotFound, "path not found"},
      {pc::kErrorPathFileAccess, "access denied"},
      {pc::kErrorPermissionDenied, "permission denied (the disk is read-only or the file is in use)"},
      {pc::kErrorDiskFull, "the disk is full"},
      {pc::kErrorDiskNotReady, "the disk is not ready"},
      {pc::kErrorDiskMedia, "the disk cannot be read"},
      {pc::kErrorDeviceIo, "the disk or device failed"},
      {pc::kErrorDeviceFault, "the disk or device failed"},
      {pc::kErrorTooManyFiles, "too many files are open"},
      {pc::kErrorBadFileName, "the file name is too long"},
      {pc::kErrorFileExists, "the file exists"},
      // The program's reports that end it are not the viewer's words.
      {pc::kErrorOverflow, "DOS error 6"},
      {pc::kErrorInternal, "DOS error 51"},
      {pc::kErrorBadFileNumber, "DOS error 52"},
      {-3, "DOS error -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureText(c.number), c.words) << c.number;
}

}  // namespace
}  // namespace quorbit::helpview
