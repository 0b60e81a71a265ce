/*
 * Turns help source text into the bytes of a finished document, or into a list of errors with
 * their file and line. The reading pass sorts statements into topics, colour sets and menu data,
 * and later passes check and expand each topic's text, resolve its links and lay everything out.
 * The passes share the members of one Compiler and must run in that order, because topics, colour
 * sets and names may be used before the source defines them. Errors are collected rather than
 * thrown, so one run reports as many as it can, and bytes are laid out only when there are none.
 */
#include "authoring/compiler.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "document/pack_line.h"
#include "document/document_format.h"
#include "pc/code_page.h"
#include "document/expand_line.h"
#include "pc/ascii.h"
#include "pc/utf8.h"

namespace quorbit {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kMostLines = 255;
constexpr int kMostLinks = 255;
constexpr int kMostTopics = 32767;    // topic numbers are signed 16-bit in a link target
constexpr int kMostStoredBytes = 32767;  // a topic's line starts are signed 16-bit
constexpr std::string_view kBlanks = " \t";

// A place in the sources: file is an index into the list of sources from 0, line counts from 1.
// Errors carry it until run() swaps the index for the file's name.
struct Pos {
  int file = 0;
  int line = 0;
};

// The ways a link can be written. Name and Number are looked up among the topics in
// resolveLinks(), while Next and Back become special target values that name no fixed topic.
enum class DestinationKind { Name, Number, Next, Back };

// A link's goal as written, before it is known whether such a topic exists. The name is filled in
// for Name alone and the number for Number alone.
struct Destination {
  DestinationKind kind = DestinationKind::Name;
  std::string name;  // code page 437, upper case
  int number = 0;
};

// One link, built in three steps: textLine() sets its place and span, finishLink() its
// destination, text and hot letter, and resolveLinks() its target.
struct LinkSource {
  Pos pos;
  int line = 0;
  // Counted from 1 in visible characters, so colour switches earlier in the line do not move it.
  int column = 0;
  // The distance from the link's first character to its last, one less than its width: 4 for a
  // link shown as Index.
  int span = 0;
  Destination destination;
  std::string text;  // code page 437
  int hotLetter = 0;
  // A topic number from 1 up, or kTargetNextTopic or kTargetBack. It stays 0 when resolving fails,
  // but then the error keeps the document from being laid out.
  int target = 0;  // resolved
};

// A line of text is kept raw until all the files are read, because its {NAME} switches need the
// topic's colour set, which may be defined further on.
struct TextLine {
  Pos pos;
  std::string raw;  // UTF-8, after the '|'
};

// Numbered topics can be reached by links and have a neighbour before and after. Keys and About
// are the two viewer pages, which have no number or name and are written out in the
// self-displaying form alone.
enum class Role { Numbered, Keys, About };

// Everything known about one topic. The statements fill the upper part while the files are read,
// and workOutTopic() derives the lower part from it.
struct TopicSource {
  Pos pos;
  Role role = Role::Numbered;
  // The topic's place among the numbered ones, from 1, so topic n sits at index n - 1 of topics_.
  // It stays 0 for the keys and about pages.
  int number = 0;
  std::string name;  // code page 437

  // Where each statement was seen. An empty one means the topic has no such line, which serves
  // both to refuse a second one and to find what is missing.
  std::optional<Pos> window, frame, colors, continued, history, initialLink;
  int left = 0, top = 0, width = 0, height = 0;
  int frameStyle = 0;
  std::string colorSet;
  std::map<std::string, int> colorOverrides;
  int kind = kKindWindow;
  int historyRule = kHistoryThisTopic;
  // The link selected first, 1 unless an initial-link line says otherwise. The range check against
  // the topic's links is made for an explicit line alone, so the default does no harm in a topic
  // without links.
  int initial = 1;
  std::vector<TextLine> text;
  bool broken = false;  // a line of its own was wrong: nothing more is checked

  // Worked out from the text.
  std::vector<std::string> lines;  // expanded
  // In reading order, line by line and left to right. initial-link counts in this order, and the
  // link records are written in it.
  std::vector<LinkSource> links;
  TopicHeader header;
};

// Attributes by lower-case name. colorSetLine() stores a set only when it has frame, text, link
// and selected; further names are free for use in {NAME} switches.
struct ColorSet {
  Pos pos;
  std::map<std::string, int> attributes;
};

struct MenuItem {
  Pos pos;
  MenuLabel label;
};

// Splits at runs of blanks and tabs, so no word is empty. The words are views into the text and
// live no longer than it does.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    i = text.find_first_not_of(kBlanks, i);
    if (i == std::string_view::npos) break;
    std::size_t end = text.find_first_of(kBlanks, i);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Takes a decimal number that fills the whole word. from_chars knows no plus sign, so one is
// skipped first; "12x" and a number too big for an int are refused.
bool ParseNumber(std::string_view word, int& value) {
  if (word.empty()) return false;
  const char* first = word.data();
  if (*first == '+') ++first;
  const char* last = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last;
}

// Takes one or two hexadecimal digits, with or without 0x before them. The prefix goes only when
// something follows it: "0x9C" is read as 9C, while a bare "0x" keeps its x and fails.
bool ParseAttribute(std::string_view word, int& value) {
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
  if (word.empty() || word.size() > 2) return false;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  return ec == std::errc() && ptr == word.data() + word.size();
}

// Four digits up to U+FFFF, six above. For U+20AC the shifts 12, 8, 4 and 0 pick out 2, 0, A and
// C.
std::string CodePoint(char32_t c) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "U+";
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
  return out;
}

// The first ASCII letter or digit, in upper case: "(index)" gives 'I'. A text with neither gives
// 0, no hot letter.
int HotLetterOf(std::string_view text) {
  for (char c : text) {
    const char upper = pc::AsciiUpper(c);
    if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return upper;
  }
  return 0;
}

// Serves for one run. It keeps references to the sources and options, which must outlive it, and
// its members carry the results of one pass to the next.
class Compiler {
 public:
  Compiler(const std::vector<SourceFile>& sources, const CompileOptions& options)
      : sources_(sources), options_(options) {}

  // Every file is read before anything is checked. Links are resolved after the texts of all
  // topics are worked out, since working out a text is what creates its links.
  CompileResult run() {
    for (int f = 0; f < static_cast<int>(sources_.size()); ++f) readFile(f);
    checkTopics();
    for (TopicSource& topic : topics_) workOutTopic(topic);
    for (TopicSource& topic : specials_) workOutTopic(topic);
    resolveLinks();
    CompileResult result;
    // layOut() relies on what an error-free source guarantees: links resolved, sizes within their
    // fields and, when asked for, both viewer pages present. It can still report an error of its
    // own, so sorting and the check for errors come after it.
    if (errors_.empty()) result.document = layOut();
    // The passes report in their own order, and this brings the errors back to the order of the
    // sources. A stable sort keeps several errors of one line as they were found.
    std::stable_sort(errors_.begin(), errors_.end(), [](const auto& a, const auto& b) {
      return a.first.file != b.first.file ? a.first.file < b.first.file : a.first.line < b.first.line;
    });
    for (const auto& [pos, message] : errors_)
      result.errors.push_back({sources_[static_cast<std::size_t>(pos.file)].name, pos.line, message});
    if (!result.errors.empty()) {
      result.document.clear();
      return result;
    }
    for (const TopicSource& topic : topics_)
      result.topics.push_back({topic.name, sources_[static_cast<std::size_t>(topic.pos.file)].name, topic.pos.line});
    return result;
  }

 private:
  // Only records the error. The caller decides whether to give up on the statement or go on
  // looking for more.
  void error(Pos pos, std::string message) { errors_.emplace_back(pos, std::move(message)); }

  // Where an earlier line is, seen from a later one.
  std::string where(Pos from, Pos earlier) const {
    if (from.file == earlier.file) return "line " + std::to_string(earlier.line);
    return sources_[static_cast<std::size_t>(earlier.file)].name + ":" + std::to_string(earlier.line);
  }

  // The source's end, for what is missing from all of it.
  Pos end() const {
    if (sources_.empty()) return {};
    const std::string& text = sources_.back().text;
    int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (text.empty() || text.back() != '\n') ++lines;
    return {static_cast<int>(sources_.size()) - 1, std::max(lines, 1)};
  }

  // A code page 437 form of UTF-8 text without markup.
  bool ToCodePage(Pos pos, std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = 0;
      if (!pc::DecodeUtf8(text, i, c)) {
        error(pos, "the text is not UTF-8");
        return false;
      }
      std::uint8_t byte = 0;
      if (!pc::Cp437FromUnicode(c, byte)) {
        error(pos, "the character " + CodePoint(c) + " has no code page 437 form");
        return false;
      }
      out += static_cast<char>(byte);
    }
    return true;
  }

  // Cuts a file into lines numbered from 1, with LF or CR LF endings. A newline at the very end
  // opens no further line, because the rest is then empty and the loop stops.
  void readFile(int file) {
    std::string_view text = sources_[static_cast<std::size_t>(file)].text;
    for (int number = 1; !text.empty(); ++number) {
      const std::size_t newline = text.find('\n');
      std::string_view line = text.substr(0, newline);
      text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      statement({file, number}, line);
    }
  }

  // The topic that a text line or topic statement belongs to: the one opened last, numbered or
  // special. Colour set and menu lines in between do not close it. The topic carries over from one
  // file to the next.
  TopicSource* current(Pos pos, std::string_view what) {
    if (inSpecial_) return &specials_.back();
    if (topics_.empty()) {
      error(pos, Quoted(what) + " belongs to a topic: it comes after a topic line");
      return nullptr;
    }
    return &topics_.back();
  }

  // Handles one source line. Empty lines and lines starting with '#' are skipped, leading blanks
  // do not matter, and the first word chooses the handler.
  void statement(Pos pos, std::string_view line) {
    const std::string_view trimmed = pc::Trim(line, kBlanks);
    if (trimmed.empty() || trimmed[0] == '#') return;
    if (trimmed[0] == '|') {
      if (TopicSource* topic = current(pos, "|")) {
        // The bar is searched in the untrimmed line, and blanks after it are kept as the text's
        // indentation. Blanks at the end go before escapes are read, so a line that must end in a
        // blank can write it as \x20.
        const std::string_view body = line.substr(line.find('|') + 1);
        const std::size_t last = body.find_last_not_of(kBlanks);
        topic->text.push_back({pos, std::string(body.substr(0, last == std::string_view::npos ? 0 : last + 1))});
      }
      return;
    }
    const std::vector<std::string_view> words = Words(trimmed);
    const std::string_view keyword = words[0];
    const std::vector<std::string_view> args(words.begin() + 1, words.end());
    // topic and menu-item take the rest of the line as it stands, because cutting it into words
    // would lose the runs of blanks inside a name or label.
    const std::string_view rest = pc::Trim(trimmed.substr(keyword.size()), kBlanks);
    if (keyword == "topic") return topicLine(pos, rest);
    if (keyword == "color-set") return colorSetLine(pos, args);
    if (keyword == "menu") return menuLine(pos, args);
    if (keyword == "menu-item") return menuItemLine(pos, rest);
    static const std::string_view kTopicWords[] = {"window",  "frame",   "colors",      "kind",
                                                   "continued", "history", "initial-link"};
    // The word is checked before current() is asked, so a misspelt statement ahead of the first
    // topic is called unknown rather than misplaced.
    if (std::find(std::begin(kTopicWords), std::end(kTopicWords), keyword) == std::end(kTopicWords)) {
      error(pos, "unknown statement " + Quoted(keyword));
      return;
    }
    TopicSource* topic = current(pos, keyword);
    if (!topic) return;
    topicStatement(pos, topic, keyword, args);
  }

  // Values are checked before once() marks the statement as seen, and stored only after it agrees.
  // A wrong line therefore does not count as the first one, and of two good lines the earlier
  // keeps its values.
  void topicStatement(Pos pos, TopicSource* topic, std::string_view keyword,
                      const std::vector<std::string_view>& args) {
    // A wrong value leaves the topic unchecked, so its other lines do not
    // report what follows from it.
    auto bad = [&](std::string message) {
      error(pos, std::move(message));
      topic->broken = true;
    };
    // Marks the statement as seen, or reports the repetition and returns false. A repetition does
    // not mark the topic broken, since the values of the first line are still good to check.
    auto once = [&](std::optional<Pos>& seen) {
      if (seen) {
        error(pos, "the topic has a " + Quoted(keyword) + " line already (" + where(pos, *seen) + ")");
        return false;
      }
      seen = pos;
      return true;
    };
    if (keyword == "window") {
      int v[4] = {};
      if (args.size() != 4 || !ParseNumber(args[0], v[0]) || !ParseNumber(args[1], v[1]) ||
          !ParseNumber(args[2], v[2]) || !ParseNumber(args[3], v[3])) {
        bad("window takes four numbers: column, row, width, height");
        return;
      }
      // Each number is checked by itself here. Whether the window still fits once its position,
      // frame and shadow are added up is left to workOutTopic(), as the frame line may come later.
      if (v[0] < 1 || v[1] < 1 || v[2] < 1 || v[3] < 1 || v[0] > kScreenColumns || v[1] > kScreenRows ||
          v[2] > kScreenColumns || v[3] > kScreenRows) {
        bad("the window lies off the 80 x 25 screen");
        return;
      }
      if (!once(topic->window)) return;
      topic->left = v[0], topic->top = v[1], topic->width = v[2], topic->height = v[3];
    } else if (keyword == "frame") {
      frameLine(*topic, args, once, bad);
    } else if (keyword == "colors") {
      // The set's name plus pairs makes an odd count: "colors MAIN text 1F" has three words after
      // the keyword.
      if (args.empty() || args.size() % 2 == 0) {
        bad("colors takes a colour set, then names and attributes");
        return;
      }
      std::map<std::string, int> overrides;
      // attributePairs() has reported the error already, so the topic is marked broken directly
      // instead of through bad(), which would report a second one.
      if (!attributePairs(pos, args, 1, overrides)) {
        topic->broken = true;
        return;
      }
      if (!once(topic->colors)) return;
      topic->colorSet = std::string(args[0]);
      topic->colorOverrides = std::move(overrides);
    } else if (keyword == "kind") {
      int kind = 0;
      if (args.size() == 1 && args[0] == "window") kind = kKindWindow;
      else if (args.size() == 1 && args[0] == "popup") kind = kKindPopup;
      else if (args.size() != 1 || !ParseNumber(args[0], kind) || kind < 0 || kind > 255) {
        bad("kind is window, popup or a number from 0 to 255");
        return;
      }
      topic->kind = kind;
    } else if (keyword == "continued") {
      if (!args.empty()) {
        bad("continued takes nothing after it");
        return;
      }
      once(topic->continued);
    } else if (keyword == "history") {
      int rule = 0;
      if (args.size() == 1 && args[0] == "none") rule = kHistoryNothing;
      else if (args.size() == 1 && args[0] == "this") rule = kHistoryThisTopic;
      else if (args.size() == 1 && args[0] == "previous") rule = kHistoryPreviousTopic;
      else {
        bad("history is this, none or previous");
        return;
      }
      if (once(topic->history)) topic->historyRule = rule;
    } else if (keyword == "initial-link") {
      int link = 0;
      if (args.size() != 1 || !ParseNumber(args[0], link) || link < 0 || link > kMostLinks) {
        bad("initial-link takes a link number from 0 to 255");
        return;
      }
      if (once(topic->initialLink)) topic->initial = link;
    }
  }

  // A template because once and bad are lambdas of topicStatement(), whose types have no name to
  // write here.
  template <class Once, class Bad>
  void frameLine(TopicSource& topic, const std::vector<std::string_view>& args, Once& once, Bad& bad) {
    // The names are shorthand for numbers that could also be written directly: "double" and "2"
    // give the same frame.
    static const std::pair<std::string_view, int> kStyles[] = {
        {"single", 1}, {"double", 2}, {"double-horizontal", 3}, {"double-vertical", 4}, {"blank", 32}};
    bool shadow = args.size() == 2 && args[1] == "shadow";
    int style = 0;
    bool known = !args.empty() && (args.size() == 1 || shadow);
    if (known) {
      const auto named = std::find_if(std::begin(kStyles), std::end(kStyles),
                                      [&](const auto& s) { return s.first == args[0]; });
      if (named != std::end(kStyles)) {
        style = named->second;
      } else if (ParseNumber(args[0], style) && style >= -255 && style <= 255) {
        // A minus sign asks for the shadow just as the word does. "-2", "2 shadow" and "double
        // shadow" all end up as -2.
        if (style < 0) shadow = true;
        style = std::abs(style);
      } else {
        known = false;
      }
    }
    if (!known) {
      bad("frame is single, double, double-horizontal, double-vertical, blank or a character code, "
          "then shadow for a shadow");
      return;
    }
    // The shadow is stored as the sign of the style, and 0 has no negative form to carry it.
    if (shadow && style == 0) {
      bad("a frame of character 0 cannot cast a shadow");
      return;
    }
    if (once(topic.frame)) topic.frameStyle = shadow ? -style : style;
  }

  // Reads name and attribute pairs from index from on. Callers have checked that the count is even
  // from there. On false the map may be half filled, and both callers throw it away.
  bool attributePairs(Pos pos, const std::vector<std::string_view>& args, std::size_t from,
                      std::map<std::string, int>& attributes) {
    for (std::size_t i = from; i + 1 < args.size(); i += 2) {
      int value = 0;
      if (!ParseAttribute(args[i + 1], value)) {
        error(pos, Quoted(args[i + 1]) + " is no attribute: two hexadecimal digits, as 9C");
        return false;
      }
      // Names are folded before the test for repetition, so Text and text clash. textLine() folds
      // the names in its switches the same way.
      const std::string name = pc::AsciiLower(args[i]);
      if (attributes.count(name)) {
        error(pos, "the attribute " + Quoted(name) + " is named twice");
        return false;
      }
      attributes[name] = value;
    }
    return true;
  }

  void colorSetLine(Pos pos, const std::vector<std::string_view>& args) {
    if (args.empty() || args.size() % 2 == 0) {
      error(pos, "color-set takes a name, then names and attributes");
      return;
    }
    ColorSet set;
    set.pos = pos;
    if (!attributePairs(pos, args, 1, set.attributes)) return;
    // With these four present, attributeOf() finds a value for every attribute the topic header
    // needs. Without them its -1 would end up in the header.
    for (const char* needed : {"frame", "text", "link", "selected"})
      if (!set.attributes.count(needed)) {
        error(pos, "the colour set has no " + Quoted(needed) + " attribute");
        return;
      }
    // Unlike attribute names, the name of a set keeps its case, so a colors line must spell it
    // exactly alike.
    const std::string name(args[0]);
    if (const auto it = colorSets_.find(name); it != colorSets_.end()) {
      error(pos, "the colour set " + Quoted(name) + " is defined already (" + where(pos, it->second.pos) + ")");
      return;
    }
    colorSets_[name] = std::move(set);
  }

  // Opens a topic, which receives the statements and text lines that follow until the next topic
  // line.
  void topicLine(Pos pos, std::string_view rest) {
    TopicSource topic;
    topic.pos = pos;
    if (rest == "keys" || rest == "about") {
      topic.role = rest == "keys" ? Role::Keys : Role::About;
      for (const TopicSource& seen : specials_)
        if (seen.role == topic.role) {
          error(pos, "the sources have a \"topic " + std::string(rest) + "\" already (" + where(pos, seen.pos) + ")");
          break;
        }
      // A second page of the same role is added even though it is an error. The lines after it
      // then land in a topic of their own and do not raise false repetitions in the first.
      specials_.push_back(std::move(topic));
      inSpecial_ = true;
      return;
    }
    inSpecial_ = false;
    const int next = static_cast<int>(topics_.size()) + 1;
    topic.number = next;
    // The topic is added before its number and name are checked. Otherwise its lines would fall to
    // the topic before it, and the numbers of all later topics would be off by one.
    topics_.push_back(std::move(topic));
    TopicSource& added = topics_.back();
    std::string_view name = rest;
    if (!rest.empty() && rest[0] != '"') {
      const std::size_t blank = rest.find_first_of(kBlanks);
      const std::string_view numberWord = rest.substr(0, blank);
      int number = 0;
      if (!ParseNumber(numberWord, number)) {
        error(pos, "a topic line is: topic, its number if you like, and its name in quotes");
        return;
      }
      // A written number serves as a check alone: the topic keeps its place in the order whatever
      // the number says.
      if (number != next) error(pos, "this is topic " + std::to_string(next) + ", not " + std::to_string(number));
      name = blank == std::string_view::npos ? std::string_view() : pc::Trim(rest.substr(blank), kBlanks);
    }
    // The length test comes first because a lone quote would pass as both the opening and the
    // closing one.
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') {
      error(pos, "the topic's name comes in quotes: topic \"NAME\"");
      return;
    }
    name = name.substr(1, name.size() - 2);
    std::string converted;
    if (!ToCodePage(pos, name, converted)) return;
    // These rules keep names reachable. Link destinations are folded to upper case before the
    // lookup, a destination starting with '#' is read as a number or a keyword, and the length is
    // stored in 16 bits.
    if (converted.empty()) error(pos, "the topic's name is empty");
    else if (converted != pc::AsciiUpper(converted)) error(pos, "topic names are upper case: " + Quoted(name));
    else if (converted[0] == '#') error(pos, "a topic's name does not start with '#'");
    else if (converted.size() > 0xFFFF) error(pos, "the topic's name is too long");
    added.name = std::move(converted);
  }

  // The line has one fixed form, such as "menu width 20 labels 70 hot 74 selection 0F", with the
  // width in decimal and the attributes in hexadecimal. Without such a line the shipped values
  // stand.
  void menuLine(Pos pos, const std::vector<std::string_view>& args) {
    int width = 0, labels = 0, hot = 0, selection = 0;
    if (args.size() != 8 || args[0] != "width" || !ParseNumber(args[1], width) || width < 1 || width > 78 ||
        args[2] != "labels" || !ParseAttribute(args[3], labels) || args[4] != "hot" ||
        !ParseAttribute(args[5], hot) || args[6] != "selection" || !ParseAttribute(args[7], selection)) {
      error(pos, "menu is: menu width N labels HH hot HH selection HH");
      return;
    }
    if (menu_) {
      error(pos, "the sources have a menu line already (" + where(pos, *menu_) + ")");
      return;
    }
    menu_ = pos;
    menuWidth_ = width, menuAttribute_ = labels, hotAttribute_ = hot, selectionAttribute_ = selection;
  }

  void menuItemLine(Pos pos, std::string_view rest) {
    std::string converted;
    if (!ToCodePage(pos, rest, converted)) return;
    // One key, one blank, then at least one character of text: "A About" gives the key A and the
    // label About. The test works on the converted form, where each character is one byte, so a
    // key outside ASCII also fills just index 0.
    if (converted.size() < 3 || converted[1] != ' ') {
      error(pos, "menu-item is: menu-item KEY TEXT");
      return;
    }
    if (menuItems_.size() == kMenuLabels) {
      error(pos, "the menu has ten items already");
      return;
    }
    // What is counted is the text together with the blank before it, all but the key. A text of
    // 254 characters makes 255 and passes.
    if (converted.size() - 1 > 255) {
      error(pos, "the menu item is longer than 254 characters");
      return;
    }
    menuItems_.push_back({pos, {converted[0], std::string(pc::Trim(converted.substr(2), " "))}});
  }

  // Checks that need the whole set of sources but not the text of any topic.
  void checkTopics() {
    if (topics_.empty()) error(end(), "the sources hold no topic");
    if (static_cast<int>(topics_.size()) > kMostTopics)
      error(topics_[kMostTopics].pos, "a document holds at most 32767 topics");
    // emplace keeps the first owner of a name, so each later one is reported against it. Topics
    // whose name could not be read are left out, having had their error already.
    std::map<std::string, const TopicSource*> names;
    for (const TopicSource& topic : topics_) {
      if (topic.name.empty()) continue;
      const auto [it, added] = names.emplace(topic.name, &topic);
      if (!added)
        error(topic.pos, "the name " + Quoted(topic.name) + " is topic " + std::to_string(it->second->number) +
                             "'s already (" + where(topic.pos, it->second->pos) + ")");
    }
    // The viewer pages are demanded in the self-displaying form alone. There a menu has either no
    // items, in which case layOut() uses the shipped labels, or a full set; more than ten cannot
    // occur, as menuItemLine() refuses them.
    if (options_.selfDisplaying) {
      for (Role role : {Role::Keys, Role::About})
        if (std::none_of(specials_.begin(), specials_.end(), [&](const TopicSource& t) { return t.role == role; }))
          error(end(), std::string("the self-displaying form needs the viewer's ") +
                           (role == Role::Keys ? "key help (topic keys)" : "about page (topic about)"));
      if (!menuItems_.empty() && menuItems_.size() != kMenuLabels)
        error(menuItems_.back().pos, "the menu has " + std::to_string(menuItems_.size()) + " items, not ten");
    }
  }

  // The topic's own overrides win over its colour set, and may also add names that the set lacks.
  // -1 says that neither knows the name, which lets textLine() go on to read it as hexadecimal.
  int attributeOf(const TopicSource& topic, const std::string& name) const {
    if (const auto o = topic.colorOverrides.find(name); o != topic.colorOverrides.end()) return o->second;
    const auto set = colorSets_.find(topic.colorSet);
    if (set == colorSets_.end()) return -1;
    const auto a = set->second.attributes.find(name);
    return a == set->second.attributes.end() ? -1 : a->second;
  }

  // Checks one topic and fills in its header, lines and links. A topic with a broken or missing
  // statement is left without links, so resolveLinks() has nothing further to report about it.
  void workOutTopic(TopicSource& topic) {
    if (topic.broken) return;
    const std::string what = topic.role == Role::Keys    ? "the key help"
                             : topic.role == Role::About ? "the about page"
                                                         : "the topic";
    bool complete = true;
    for (const auto& [seen, word] : {std::pair{&topic.window, "window"}, {&topic.frame, "frame"},
                                     {&topic.colors, "colors"}})
      if (!*seen) {
        error(topic.pos, what + " has no " + Quoted(word) + " line");
        complete = false;
      }
    if (topic.colors && !colorSets_.count(topic.colorSet)) {
      error(*topic.colors, "no colour set is named " + Quoted(topic.colorSet));
      complete = false;
    }
    if (!complete) return;
    // The header must have its attributes before the text is expanded, because textLine() writes
    // linkAttribute and textAttribute into the lines.
    TopicHeader& h = topic.header;
    h.left = topic.left, h.top = topic.top, h.width = topic.width, h.height = topic.height;
    h.frameStyle = topic.frameStyle;
    h.frameAttribute = attributeOf(topic, "frame");
    h.textAttribute = attributeOf(topic, "text");
    h.linkAttribute = attributeOf(topic, "link");
    h.selectedAttribute = attributeOf(topic, "selected");
    h.initialLink = topic.initial;
    h.kind = topic.kind;
    h.continued = topic.continued ? 1 : 0;
    h.historyRule = topic.historyRule;

    // The frame is one cell around the text; a shadow two columns to the
    // right of it and one row below.
    const bool shadow = topic.frameStyle < 0;
    // The left column and top row are those of the frame. A window at 1, 1 of 78 by 23 reaches
    // column 80 and row 25 and just fits; with a shadow it would reach 82 and 26.
    const int right = topic.left + topic.width + 1 + (shadow ? 2 : 0);
    const int bottom = topic.top + topic.height + 1 + (shadow ? 1 : 0);
    if (right > kScreenColumns || bottom > kScreenRows)
      error(*topic.window, std::string("the window with its frame") + (shadow ? " and shadow" : "") +
                               " reaches column " + std::to_string(right) + ", row " + std::to_string(bottom) +
                               ": off the 80 x 25 screen");

    int stored = 0;
    for (const TextLine& line : topic.text) {
      if (static_cast<int>(topic.lines.size()) == kMostLines) {
        error(line.pos, "a topic holds at most 255 lines");
        break;
      }
      std::string expanded;
      // A line in error still takes its place as an empty one, so the links of later lines keep
      // their true line numbers.
      if (!textLine(topic, line, static_cast<int>(topic.lines.size()) + 1, expanded)) expanded.clear();
      // The stored size is what StoreLine() makes of the line, not its expanded length. layOut()
      // calls it again for the same lines, so the size checked here is the size written.
      stored += static_cast<int>(StoreLine(expanded).bytes.size());
      topic.lines.push_back(std::move(expanded));
    }
    if (static_cast<int>(topic.links.size()) > kMostLinks)
      error(topic.links[kMostLinks].pos, "a topic holds at most 255 links");
    if (stored > kMostStoredBytes) error(topic.pos, "the topic's lines take more than 32767 bytes");
    // Only a number written in the source is checked, and only in a topic that has links. 0 passes
    // as well.
    if (topic.initialLink && !topic.links.empty() && topic.initial > static_cast<int>(topic.links.size()))
      error(*topic.initialLink, "the topic has " + std::to_string(topic.links.size()) +
                                    (topic.links.size() == 1 ? " link" : " links") + ", no link " +
                                    std::to_string(topic.initial));
    // The viewer pages have no neighbours in the numbering, so these two rules are for numbered
    // topics alone. Each dereferenced position is set, because only its own statement can turn the
    // condition on.
    if (topic.role == Role::Numbered) {
      if (topic.continued && topic.number == static_cast<int>(topics_.size()))
        error(*topic.continued, "the last topic cannot be continued: no topic follows it");
      if (topic.historyRule == kHistoryPreviousTopic && topic.number == 1)
        error(*topic.history, "topic 1 has no topic before it");
    }
    h.lineCount = static_cast<int>(topic.lines.size());
    h.linkCount = static_cast<int>(topic.links.size());
  }

  // One line of text with its colour switches and links, expanded.
  bool textLine(TopicSource& topic, const TextLine& source, int lineNumber, std::string& out) {
    const Pos pos = source.pos;
    const std::string_view raw = source.raw;
    int visible = 0;
    std::optional<LinkSource> link;
    std::string linkVisible;  // code page 437
    std::vector<std::string> fields;  // after the visible part, raw
    const int errorsBefore = static_cast<int>(errors_.size());

    // A character of the visible text, or of a link's destination or text.
    auto put = [&](std::uint8_t byte) {
      if (link && !fields.empty()) {
        fields.back() += static_cast<char>(byte);
        return;
      }
      out += static_cast<char>(byte);
      ++visible;
      if (link) linkVisible += static_cast<char>(byte);
    };
    // Takes the next character at i, which DecodeUtf8 moves past it. The loop below advances i by
    // itself only for markup and escapes.
    auto character = [&](std::size_t& i) {
      char32_t decoded = 0;
      if (!pc::DecodeUtf8(raw, i, decoded)) {
        error(pos, "the line is not UTF-8");
        return false;
      }
      std::uint8_t byte = 0;
      if (!pc::Cp437FromUnicode(decoded, byte)) {
        error(pos, decoded == '\t' ? std::string("a tab in a line of text: use blanks")
                                   : "the character " + CodePoint(decoded) + " has no code page 437 form");
        return false;
      }
      put(byte);
      return true;
    };
    for (std::size_t i = 0; i < raw.size();) {
      const char c = raw[i];
      // Escapes are read before all other markup, so \] and \| also work inside a link's
      // destination and text.
      if (c == '\\') {
        if (i + 1 >= raw.size()) {
          error(pos, "a '\\' at the end of the line");
          return false;
        }
        const char e = raw[i + 1];
        if (std::string_view("{}[]|\\").find(e) != std::string_view::npos) {
          put(static_cast<std::uint8_t>(e));
          i += 2;
          continue;
        }
        int byte = 0;
        // Two characters must follow the x. \x41 takes four characters of source and puts the one
        // byte 41.
        if (e == 'x' && i + 4 <= raw.size() && ParseAttribute(raw.substr(i + 2, 2), byte)) {
          // The expanded line marks a switch by a 0 byte, so a 0 as text would turn the byte after
          // it into an attribute.
          if (byte == 0) {
            error(pos, "byte 0 starts a colour switch: write {HH} for one");
            return false;
          }
          put(static_cast<std::uint8_t>(byte));
          i += 4;
          continue;
        }
        error(pos, std::string("unknown escape \\") + e + ": \\{ \\} \\[ \\] \\| \\\\ and \\xHH are known");
        return false;
      }
      // Past a link's visible part only '|' and ']' mean something.
      if (link && !fields.empty() && c != ']' && c != '|') {
        if (!character(i)) return false;
        continue;
      }
      if (c == '{') {
        const std::size_t close = raw.find('}', i);
        if (close == std::string_view::npos) {
          error(pos, "a '{' without its '}'");
          return false;
        }
        // A link record holds only a place and a span, with one attribute for the whole link, so a
        // change of colour within it is refused.
        if (link) {
          error(pos, "a colour switch inside a link");
          return false;
        }
        const std::string name = pc::AsciiLower(raw.substr(i + 1, close - i - 1));
        // Names are tried first, so an attribute whose name looks like hexadecimal digits hides
        // that number. {1E} is taken as the attribute 1E when no attribute is called 1e.
        int value = attributeOf(topic, name);
        if (value < 0 && !ParseAttribute(name, value)) {
          error(pos, "{" + name + "} is neither an attribute of the topic's colours nor two hexadecimal digits");
          return false;
        }
        out += '\0';
        out += static_cast<char>(value);
        i = close + 1;
        continue;
      }
      if (c == '[') {
        if (link) {
          error(pos, "a '[' inside a link");
          return false;
        }
        link = LinkSource{};
        link->pos = pos;
        link->line = lineNumber;
        // Taken before any character of the link is put, hence the 1 added to those already
        // visible.
        link->column = visible + 1;
        linkVisible.clear();
        fields.clear();
        out += '\0';
        out += static_cast<char>(topic.header.linkAttribute);
        ++i;
        continue;
      }
      // Opens the next field, destination first and text second. Outside a link a bar is an
      // ordinary character and falls through to character().
      if (c == '|' && link) {
        fields.emplace_back();
        ++i;
        continue;
      }
      if (c == ']') {
        if (!link) {
          error(pos, "a ']' without its '['");
          return false;
        }
        // Refused before finishLink() is called; otherwise the span would come out as -1.
        if (linkVisible.empty()) {
          error(pos, "an empty link");
          return false;
        }
        if (!finishLink(*link, linkVisible, fields)) return false;
        link->span = static_cast<int>(linkVisible.size()) - 1;
        topic.links.push_back(std::move(*link));
        link.reset();
        // Behind a link the text attribute again, whatever came before it.
        out += '\0';
        out += static_cast<char>(topic.header.textAttribute);
        ++i;
        continue;
      }
      if (!character(i)) return false;
    }
    if (link) {
      error(pos, "a link that leaves its line: '[' without its ']'");
      return false;
    }
    // Width counts only visible characters, while the limit below counts switches too. A line can
    // break either one without the other, so neither check returns early.
    if (visible > topic.width)
      error(pos, "the line is " + std::to_string(visible) + " characters wide, wider than its window (" +
                     std::to_string(topic.width) + ")");
    if (static_cast<int>(out.size()) > kMaxExpandedLine)
      error(pos, "the line takes " + std::to_string(out.size()) + " bytes with its colour switches, more than " +
                     std::to_string(kMaxExpandedLine));
    // Comparing the number of errors covers the two checks above, which report without returning.
    return static_cast<int>(errors_.size()) == errorsBefore;
  }

  // Works out where a link leads and what text it carries. [Index] leads to the topic INDEX with
  // the text Index; [here|Index] leads to the same topic with the text here; a third part replaces
  // the text.
  bool finishLink(LinkSource& link, const std::string& visible, const std::vector<std::string>& fields) {
    if (fields.size() > 2) {
      error(link.pos, "a link is [VISIBLE], [VISIBLE|DESTINATION] or [VISIBLE|DESTINATION|TEXT]");
      return false;
    }
    const std::string trimmedVisible(pc::Trim(visible, " "));
    if (fields.empty()) {
      link.destination = {DestinationKind::Name, pc::AsciiUpper(trimmedVisible), 0};
    } else {
      const std::string destination(pc::Trim(fields[0], kBlanks));
      const std::string lower = pc::AsciiLower(destination);
      int number = 0;
      // The two keywords are tried before the number form, which would fail on them. Whether a
      // number or name exists is not known until resolveLinks().
      if (lower == "#next") link.destination = {DestinationKind::Next, {}, 0};
      else if (lower == "#back") link.destination = {DestinationKind::Back, {}, 0};
      else if (!lower.empty() && lower[0] == '#' && ParseNumber(lower.substr(1), number))
        link.destination = {DestinationKind::Number, {}, number};
      else if (destination.empty() || destination[0] == '#') {
        error(link.pos, "a link leads to a topic name, #NUMBER, #next or #back, not " + Quoted(destination));
        return false;
      } else
        link.destination = {DestinationKind::Name, pc::AsciiUpper(destination), 0};
    }
    if (fields.size() == 2) {
      link.text = std::string(pc::Trim(fields[1], kBlanks));
    } else {
      link.text = trimmedVisible;
    }
    if (link.text.size() > 0xFFFF) {
      error(link.pos, "the link's text is too long");
      return false;
    }
    // Taken from the text, not from the visible part: in [here|Index|Quick start] it is Q.
    link.hotLetter = HotLetterOf(link.text);
    return true;
  }

  // Turns each destination into a target number. Errors go to the link's own line, and the loop
  // goes on, so all bad links are reported together.
  void resolveLinks() {
    std::map<std::string, int> numbers;
    for (const TopicSource& topic : topics_)
      if (!topic.name.empty()) numbers.emplace(topic.name, topic.number);
    const int count = static_cast<int>(topics_.size());
    auto resolve = [&](TopicSource& topic) {
      for (LinkSource& link : topic.links) {
        switch (link.destination.kind) {
          case DestinationKind::Name: {
            const auto it = numbers.find(link.destination.name);
            if (it == numbers.end()) error(link.pos, "no topic is named " + Quoted(link.destination.name));
            else link.target = it->second;
            break;
          }
          case DestinationKind::Number:
            if (link.destination.number < 1 || link.destination.number > count)
              error(link.pos, "there is no topic " + std::to_string(link.destination.number) + " (topics 1 to " +
                                  std::to_string(count) + ")");
            else link.target = link.destination.number;
            break;
          // The target is the same value for every topic, so only the end of the numbering is
          // checked. The viewer pages have no place in it and are not tested.
          case DestinationKind::Next:
            if (topic.role == Role::Numbered && topic.number == count)
              error(link.pos, "the last topic has no next topic");
            link.target = kTargetNextTopic;
            break;
          case DestinationKind::Back:
            link.target = kTargetBack;
            break;
        }
      }
    };
    for (TopicSource& topic : topics_) resolve(topic);
    for (TopicSource& topic : specials_) resolve(topic);
  }

  // The first page of the role, or null. layOut() uses the result unchecked, since in the
  // self-displaying form checkTopics() has reported a missing page and layOut() is then not
  // reached.
  const TopicSource* special(Role role) const {
    for (const TopicSource& topic : specials_)
      if (topic.role == role) return &topic;
    return nullptr;
  }

  // Works in two rounds: it first adds up the place of every part, then writes the parts. Both
  // rounds must go through them in the same order and with the same sizes, or the stored offsets
  // point to the wrong bytes.
  std::vector<std::uint8_t> layOut() {
    const bool self = options_.selfDisplaying;
    // The records in file order; the viewer's own two first.
    std::vector<const TopicSource*> records;
    if (self) records = {special(Role::Keys), special(Role::About)};
    for (const TopicSource& topic : topics_) records.push_back(&topic);

    // One target per destination and text, in the order of first use.
    std::map<std::pair<int, std::string>, int> targetIndex;
    // Links refer to this list by numbers from 1, across all topics. Two links to topic 3 with the
    // text Index share one entry; with different texts they take two.
    std::vector<std::pair<int, std::string>> targets;
    std::vector<std::vector<std::uint8_t>> recordBytes;
    for (const TopicSource* topic : records) {
      std::vector<std::uint8_t> bytes;
      AppendTopicHeader(bytes, topic->header);
      for (const LinkSource& link : topic->links) {
        const std::pair<int, std::string> key{link.target, link.text};
        auto [it, added] = targetIndex.emplace(key, static_cast<int>(targets.size()) + 1);
        if (added) targets.push_back(key);
        AppendLinkRecord(bytes, {link.line, link.column, it->second, link.span, link.hotLetter});
      }
      // All lines are stored first, because the entries with their sizes come before the bytes of
      // any line.
      std::vector<StoredLine> stored;
      for (const std::string& line : topic->lines) stored.push_back(StoreLine(line));
      for (const StoredLine& line : stored)
        AppendLineEntry(bytes, {static_cast<int>(line.bytes.size()), line.packed ? 1 : 0});
      for (const StoredLine& line : stored) bytes.insert(bytes.end(), line.bytes.begin(), line.bytes.end());
      recordBytes.push_back(std::move(bytes));
    }

    std::vector<std::uint8_t> menu;
    if (self) {
      std::vector<MenuLabel> labels;
      for (const MenuItem& item : menuItems_) labels.push_back(item.label);
      if (labels.empty()) labels = ShippedMenuLabels();
      AppendMenuBlock(menu, labels);
    }

    // Where everything goes, counted from the start of the carrying file.
    std::uint64_t at = self ? options_.program.size() : 0;
    const std::uint64_t headerAt = at;
    at += kHeaderSize;
    const std::uint64_t menuAt = at;
    at += menu.size();
    std::vector<std::uint64_t> recordAt(records.size());
    // Runs on through both loops over the records: after the viewer's two it stands at 2,
    // otherwise at 0, which is where the numbered topics begin.
    std::size_t r = 0;
    if (self) {
      for (; r < 2; ++r) {
        recordAt[r] = at;
        at += recordBytes[r].size();
      }
    }
    const std::uint64_t nameIndexAt = at;
    at += topics_.size() * 2;
    std::vector<std::uint64_t> nameAt;
    for (const TopicSource& topic : topics_) {
      nameAt.push_back(at);
      at += topic.name.size();
    }
    std::vector<std::uint64_t> textAt;
    for (const auto& target : targets) {
      textAt.push_back(at);
      at += target.second.size();
    }
    const std::uint64_t targetTableAt = at;
    at += targets.size() * kLinkTargetSize;
    for (; r < records.size(); ++r) {
      recordAt[r] = at;
      at += recordBytes[r].size();
    }
    const std::uint64_t topicTableAt = at;
    at += topics_.size() * kTopicEntrySize;
    // Offsets are stored in 32 bits, so the check has to come before the first of them is
    // narrowed. The trailer counts as well, as it still has to fit behind the topic table.
    if (at + (self ? kTrailerSize : 0) > 0xFFFFFFFFull) {
      error(end(), "the document would pass 4 GB");
      return {};
    }
    auto offset = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };

    std::vector<std::uint8_t> out;
    if (self) out = options_.program;
    DocumentHeader header;
    std::string signature = "Quorbit help document, quorbit-author";
    // Padding with blanks to three bytes short of the field leaves room for the fixed ending, so
    // the signature fills its field exactly.
    signature.resize(kSignatureSize - 3, ' ');
    signature += "\r\n\x1A";
    std::copy(signature.begin(), signature.end(), header.signature.begin());
    header.version = kDocumentVersion;
    header.magic = kDocumentMagic;
    header.topicCount = static_cast<std::uint16_t>(topics_.size());
    header.targetCount = static_cast<std::uint16_t>(targets.size());
    header.nameIndexOffset = offset(nameIndexAt);
    header.topicTableOffset = offset(topicTableAt);
    header.targetTableOffset = offset(targetTableAt);
    header.brightBackground = 0xFFFF;
    AppendDocumentHeader(out, header);
    out.insert(out.end(), menu.begin(), menu.end());
    r = 0;
    if (self)
      for (; r < 2; ++r) out.insert(out.end(), recordBytes[r].begin(), recordBytes[r].end());

    std::vector<int> byName;
    for (const TopicSource& topic : topics_) byName.push_back(topic.number);
    // By the bytes of the names; a name that starts another comes first.
    std::sort(byName.begin(), byName.end(), [&](int a, int b) {
      return topics_[static_cast<std::size_t>(a - 1)].name < topics_[static_cast<std::size_t>(b - 1)].name;
    });
    // Low byte first. The topic limit keeps a number to 15 bits, so the high byte always fits.
    for (int number : byName) {
      out.push_back(static_cast<std::uint8_t>(number & 0xFF));
      out.push_back(static_cast<std::uint8_t>(number >> 8));
    }
    for (const TopicSource& topic : topics_) out.insert(out.end(), topic.name.begin(), topic.name.end());
    for (const auto& target : targets) out.insert(out.end(), target.second.begin(), target.second.end());
    for (std::size_t i = 0; i < targets.size(); ++i)
      AppendLinkTarget(out, {targets[i].first, offset(textAt[i]), static_cast<std::uint16_t>(targets[i].second.size())});
    for (; r < records.size(); ++r) out.insert(out.end(), recordBytes[r].begin(), recordBytes[r].end());
    // The table follows topic numbers, not names. recordAt has the two viewer pages in front in
    // the self-displaying form, so topic 1 is then at index 2, while nameAt has numbered topics
    // alone.
    for (std::size_t i = 0; i < topics_.size(); ++i)
      AppendTopicEntry(out, {offset(recordAt[i + (self ? 2 : 0)]), offset(nameAt[i]),
                             static_cast<std::uint16_t>(topics_[i].name.size())});
    // The trailer goes at the very end and tells where the document and the viewer's own parts lie
    // in the combined file.
    if (self) {
      DocumentTrailer trailer;
      trailer.magic = kTrailerMagic;
      trailer.documentOffset = offset(headerAt);
      trailer.viewerHelpOffset = offset(recordAt[0]);
      trailer.aboutOffset = offset(recordAt[1]);
      trailer.menuOffset = offset(menuAt);
      trailer.menuLength = static_cast<std::uint16_t>(menu.size());
      trailer.menuWidth = static_cast<std::uint16_t>(menuWidth_);
      trailer.menuAttribute = static_cast<std::uint16_t>(menuAttribute_);
      trailer.hotLetterAttribute = static_cast<std::uint16_t>(hotAttribute_);
      trailer.selectionAttribute = static_cast<std::uint16_t>(selectionAttribute_);
      for (Bookmark& mark : trailer.bookmarks) mark.name = std::string(20, ' ');
      AppendDocumentTrailer(out, trailer);
    }
    return out;
  }

  const std::vector<SourceFile>& sources_;
  const CompileOptions& options_;
  std::vector<std::pair<Pos, std::string>> errors_;
  // Only topicLine() adds to it, while the files are read. From then on its size stays fixed, so
  // the pointers taken in checkTopics() and layOut() remain valid.
  std::vector<TopicSource> topics_;
  std::vector<TopicSource> specials_;
  bool inSpecial_ = false;
  std::map<std::string, ColorSet> colorSets_;
  std::optional<Pos> menu_;
  // The shipped values, replaced together by a menu line. They reach the output through the
  // trailer alone.
  int menuWidth_ = kShippedMenuWidth, menuAttribute_ = kShippedMenuAttribute;
  int hotAttribute_ = kShippedHotLetterAttribute, selectionAttribute_ = kShippedSelectionAttribute;
  std::vector<MenuItem> menuItems_;
};

}  // namespace

// The compiler lives only for this call, so the references it holds to the arguments cannot
// outlast them. The result has either errors or a document, never both.
CompileResult CompileHelp(const std::vector<SourceFile>& sources, const CompileOptions& options) {
  return Compiler(sources, options).run();
}

}  // namespace quorbit
