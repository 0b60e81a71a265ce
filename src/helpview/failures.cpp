#include "helpview/failures.h"

#include "document/document.h"
#include "pc/error_messages.h"

namespace quorbit::helpview {

std::string FailureText(int number) {
  // The help reader's own results first; then the DOS error numbers.
  switch (number) {
    case kInvalidDocument:
      return "it is not a help document";
    case kTopicOutOfRange:
      return "no such topic";
    case kTopicKindNotShown:
      return "a topic of a kind that cannot be shown";
    default:
      break;
  }
  if (const char* words = pc::MessagesOf(number).brief) return words;
  return "DOS error " + std::to_string(number);
}

}  // namespace quorbit::helpview
