#pragma once
// The topic named on the command line: "#" and a number name a topic by its
// number, anything else by its name, found by binary search over the name
// index in upper case.
#include <string>

#include "help/document.h"

namespace quorbit::helpview {

struct TopicChoice {
  int topic = 1;
  std::string message;  // why the first topic is shown instead; "" when found
};

// Topic 1 for an empty argument; topic 1 and a message for a name or a
// number that no topic has.
TopicChoice ChooseTopic(HelpDocument& doc, const std::string& argument);

}  // namespace quorbit::helpview
