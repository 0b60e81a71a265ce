/*
 * Turns the topic list of a compile into the text of a C++ header with one integer constant per
 * topic. A single pass derives each constant from the topic's name and collects either its line or
 * an error. The text is put together only when the whole pass found no error.
 */
#include "authoring/topics_header.h"

#include <map>

#include "pc/ascii.h"

namespace quorbit {

namespace {

// Only ASCII: code page 437's other letters cannot stand in a name of C++.
bool IsAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string TopicConstant(const std::string& name) {
  std::string constant;
  bool wordStart = true;
  for (char c : name) {
    if (!IsAsciiLetterOrDigit(c)) {
      wordStart = true;
      continue;
    }
    constant += wordStart ? pc::AsciiUpper(c) : pc::AsciiLower(c);
    wordStart = false;
  }
  // The k also keeps a name that starts with a digit valid in C++: "4 KEYS" gives k4Keys.
  return constant.empty() ? constant : "k" + constant;
}

TopicsHeader MakeTopicsHeader(const std::vector<CompiledTopic>& topics) {
  TopicsHeader header;
  std::string lines;
  std::map<std::string, std::size_t> earlier;  // constant -> index of its topic
  for (std::size_t i = 0; i < topics.size(); ++i) {
    const CompiledTopic& topic = topics[i];
    const std::string constant = TopicConstant(topic.name);
    if (constant.empty()) {
      header.errors.push_back(
          {topic.file, topic.line, "the topic's name has no letter or digit to name its constant after"});
      continue;
    }
    // emplace leaves an existing entry alone, so it points at the first topic with this constant.
    // "MENU KEYS" and "MENU-KEYS" both give kMenuKeys, and the second is the error.
    const auto [it, added] = earlier.emplace(constant, i);
    if (!added) {
      const CompiledTopic& first = topics[it->second];
      const std::string where =
          first.file == topic.file ? "line " + std::to_string(first.line) : first.file + ":" + std::to_string(first.line);
      header.errors.push_back({topic.file, topic.line,
                               "the topic's name gives the constant " + constant + ", which topic " +
                                   std::to_string(it->second + 1) + " has already (" + where + ")"});
      continue;
    }
    lines += "inline constexpr int " + constant + " = " + std::to_string(i + 1) + ";\n";
  }
  // All errors are reported together, and text stays empty.
  if (!header.errors.empty()) return header;
  header.text =
      "#pragma once\n"
      "// The topic numbers of a help document, named after its topics: written\n"
      "// by quorbit-author --topics-header from the document's sources.\n"
      "\n"
      "namespace quorbit::topics {\n"
      "\n" +
      lines +
      "\n"
      "}  // namespace quorbit::topics\n";
  return header;
}

}  // namespace quorbit
