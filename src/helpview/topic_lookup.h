#pragma once
// The topic named on the command line: "#" and a number name a topic by its
// number, anything else by its name, found by binary search over the name
// index in upper case.
#include <string>

#include "document/document.h"

namespace quorbit::helpview {

struct TopicChoice {
  int topic = 1;
  std::string message;  // why the first topic is shown instead; "" when found
};

// The topic a reader starts at when none is named: the entry topic of
// Quorbit's help, as the program's help command opens it.
inline constexpr const char* kEntryTopicName = "QUORBIT HELP";

// For an empty argument the entry topic (topic 1 in a document without
// one); the same and a message for a name or a number that no topic has.
TopicChoice ChooseTopic(HelpDocument& doc, const std::string& argument);

}  // namespace quorbit::helpview
