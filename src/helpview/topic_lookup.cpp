#include "helpview/topic_lookup.h"

#include <charconv>

#include "pc/ascii.h"

namespace quorbit::helpview {

TopicChoice ChooseTopic(HelpDocument& doc, const std::string& argument) {
  const std::string wanted(pc::Trim(argument, " \t"));
  const int count = doc.header.topicCount;
  if (wanted.empty()) {
    // Quorbit's help starts where the program's help command does.
    int entry = 0;
    if (FindTopic(doc, kEntryTopicName, entry) == 0 && entry >= 1 && entry <= count) return {entry, {}};
    return {};
  }
  if (wanted[0] == '#') {
    int number = 0;
    const char* first = wanted.data() + 1;
    const char* last = wanted.data() + wanted.size();
    const auto [end, problem] = std::from_chars(first, last, number);
    if (problem == std::errc() && end == last && first != last && number >= 1 && number <= count)
      return {number, {}};
    return {1, "There is no topic " + wanted + ": the document's topics are #1 to #" + std::to_string(count) +
                   ". The first topic is shown."};
  }
  const std::string name = pc::AsciiUpper(wanted);
  int topic = 0;
  if (FindTopic(doc, name, topic) == 0 && topic >= 1 && topic <= count) return {topic, {}};
  return {1, "No topic is named \"" + name + "\". The first topic is shown."};
}

}  // namespace quorbit::helpview
