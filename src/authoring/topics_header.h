#pragma once
// A C++ header that names the topic numbers of a help document, for a
// program that opens its own help at a topic: its code names the topic, so
// a topic renumbered in the sources changes the number with it, and one
// renamed or taken out fails to compile instead of opening the wrong page.
#include <string>
#include <vector>

#include "authoring/compiler.h"

namespace quorbit {

// The constant of a topic name: k, then each run of letters and digits with
// its first character in upper case and the rest in lower case ("F1
// CALCULATE BASE" gives kF1CalculateBase); "" for a name without either.
std::string TopicConstant(const std::string& name);

struct TopicsHeader {
  std::string text;                 // empty when there are errors
  std::vector<SourceError> errors;  // at the topic lines, in order
};

// The header of the numbered topics, topic n at n - 1: each topic's constant
// in namespace quorbit::topics. A name that gives no constant, or the
// constant of an earlier topic, is an error at its topic line.
TopicsHeader MakeTopicsHeader(const std::vector<CompiledTopic>& topics);

}  // namespace quorbit
