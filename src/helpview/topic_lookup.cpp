/*
 * Turns a reader's argument into a topic number of the open document. The fallback topic and the
 * sentence that names it are settled first, because both kinds of failed lookup return them; only
 * then is the argument tried as a number or as a name. A number that a lookup yields is used only
 * when it lies between 1 and the header's topic count.
 */
#include "helpview/topic_lookup.h"

#include <charconv>

#include "pc/ascii.h"

namespace quorbit::helpview {

TopicChoice ChooseTopic(HelpDocument& doc, const std::string& argument) {
  const std::string wanted(pc::Trim(argument, " \t"));
  const int count = doc.header.topicCount;
  // Quorbit's help starts where the program's help command does, also when
  // the topic asked for is not there.
  int entry = 0;
  if (FindTopic(doc, kEntryTopicName, entry) != 0 || entry < 1 || entry > count) entry = 0;
  const TopicChoice start{entry == 0 ? 1 : entry, {}};
  const std::string instead =
      entry == 0 ? " The first topic is shown." : std::string(" ") + kEntryTopicName + " is shown instead.";
  if (wanted.empty()) return start;
  if (wanted[0] == '#') {
    int number = 0;
    const char* first = wanted.data() + 1;
    const char* last = wanted.data() + wanted.size();
    const auto [end, problem] = std::from_chars(first, last, number);
    // Stopping short of the end rejects "#12x", and from_chars itself fails on "#+3" or a number
    // too large for int. With 40 topics "#40" passes, while "#0" and "#41" fall through to the
    // message.
    if (problem == std::errc() && end == last && first != last && number >= 1 && number <= count)
      return {number, {}};
    return {start.topic,
            "There is no topic " + wanted + ": the document's topics are #1 to #" + std::to_string(count) + "." + instead};
  }
  const std::string name = pc::AsciiUpper(wanted);
  int topic = 0;
  if (FindTopic(doc, name, topic) == 0 && topic >= 1 && topic <= count) return {topic, {}};
  return {start.topic, "No topic is named \"" + name + "\"." + instead};
}

}  // namespace quorbit::helpview
