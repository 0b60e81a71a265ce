// The program's own help document, as the build compiles it, read back
// through the reader and held against the table of its 45 topics: numbers,
// names, windows, frames, colours, kinds, continued marks, history rules
// and the destinations of the links in order; then what every line and
// link looks like inside its window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/document.h"
#include "pc/ascii.h"
#include "support/harness.h"
#include "support/test_paths.h"

namespace quorbit {
namespace {

// Holds the compiled help document against one table of expected topics. The fixture opens the
// document read-only before each test; Load then puts one topic into doc.topic and doc.links, and
// Line, which needs that topic in place, splits one of its text lines into characters and
// attributes by way of Show. The tests walk Table() row by row and compare windows, colours and
// link destinations, then the look of lines and links, and finally follow the links themselves to
// find which topics can be reached.
struct Colors {
  int frame, text, link, selected, title;
};
// An attribute has the background in its high digit and the foreground in its low one. Within a
// set the frame, text, link and title share their background, 9, 1 or 0, so only the foreground
// tells them apart; in the last set even text, link and selection are the same 0x07.
constexpr Colors kSetA{0x9C, 0x9B, 0x9D, 0x5B, 0x9F};
constexpr Colors kSetB{0x14, 0x1B, 0x1D, 0x5B, 0x1F};
constexpr Colors kSetC{0x07, 0x07, 0x07, 0x07, 0x0F};

// A row is filled by position, so the order of the fields is the order of the values in Table().
// The defaults let a row end early: one that stops after its links is a topic of kind 0, not
// continued, with history rule 1.
struct TopicRow {
  int number;
  std::string name;
  int left, top, width, height;
  int frame;
  Colors colors;
  std::vector<int> links;
  int kind = 0;
  bool continued = false;
  int history = 1;
  int lines = 0;  // 0: as many as the text needs
};

// The rows are built on the first call and shared by the tests. Their number must equal the
// document's topic count, and number is what gets loaded, so a topic added to the help text needs
// a row here.
const std::vector<TopicRow>& Table() {
  static const std::vector<TopicRow> rows = {
      {1, "F1 CALENDAR", 8, 11, 62, 3, -1, kSetA, {}, 0, false, 0},
      {2, "F1 COMMAND LINE", 11, 2, 56, 6, -1, kSetA, {35}, 0, true},
      {3, "F1 SHELL", 2, 3, 76, 18, 32, kSetC, {}, 0, false, 2, 16},
      {4, "F1 QUIT", 2, 1, 76, 7, 1, kSetA, {37}},
      {5, "F1 CALCULATE BASE", 58, 3, 21, 20, 1, kSetA, {37, 36, 38}, 0, false, 1, 38},
      {6, "F1 ASCII LIST", 43, 4, 33, 9, -1, kSetA, {}, 0, false, 0},
      {7, "F1 SCAN CODES", 1, 1, 78, 8, 1, kSetA, {37}},
      {8, "F1 BYTE CODER", 1, 17, 78, 6, 1, kSetA, {38, 37}},
      {9, "F1 COLOR SCHEME", 2, 7, 76, 11, 1, kSetA, {37}},
      {10, "F1 MOUSE SPEED", 52, 5, 27, 13, 1, kSetA, {38}},
      {11, "QUORBIT HELP", 2, 7, 75, 11, -2, kSetA, {12, 13, 14, 39}},
      {12, "HELP INDEX", 27, 8, 25, 9, -3, kSetA, {29, 40, 42, 33}},
      {13, "MENU INDEX", 8, 8, 63, 8, -3, kSetA, {15, 21, 26, 16, 22, 27, 17, 23, 28, 18, 24, 19, 25, 20}},
      {14, "SUBJECT INDEX", 1, 1, 24, 22, -3, kSetA,
       {39, 23, 25, 17, 22, 45, 27, 21, 33, 18, 19, 44, 15, 43, 28, 41, 20, 24, 26}},
      {15, "GENERAL", 6, 8, 66, 8, -4, kSetA, {16, 17, 18, 19, 20}},
      {16, "HELP", 14, 9, 50, 6, -1, kSetA, {29}},
      {17, "CALENDAR", 18, 10, 42, 5, -1, kSetA, {}},
      {18, "DOS COMMAND LINE", 11, 9, 59, 7, -1, kSetA, {35}},
      {19, "DOS SHELL", 14, 8, 50, 8, -1, kSetA, {}},
      {20, "QUIT", 9, 13, 62, 5, -1, kSetA, {37}},
      {21, "CONVERT", 3, 8, 73, 7, -4, kSetA, {22, 23, 24, 25}},
      {22, "CALCULATE BASE", 8, 4, 62, 16, -1, kSetA, {36, 37, 38}},
      {23, "ASCII LISTS", 19, 9, 40, 8, -1, kSetA, {}},
      {24, "SCAN CODES", 5, 8, 69, 9, -1, kSetA, {37}},
      {25, "BYTE CODER", 11, 7, 60, 11, -1, kSetA, {37, 38}},
      {26, "SETTINGS", 19, 10, 41, 5, -4, kSetA, {27, 28}},
      {27, "COLOR SCHEME", 4, 6, 72, 12, 1, kSetA, {37}},
      {28, "MOUSE SPEED", 26, 5, 26, 15, -1, kSetA, {38}},
      {29, "USING HELP", 1, 2, 78, 21, 4, kSetA, {31, 32}, 0, true, 1, 27},
      {30, "LINKED SCREENS", 7, 15, 67, 6, -2, kSetB, {}, 1, false, 1, 7},
      {31, "HYPERTEXT", 15, 15, 49, 5, -2, kSetB, {}, 1},
      {32, "CONTEXT SENSITIVE", 13, 11, 53, 6, -2, kSetB, {}, 1},
      {33, "DIALOG BOXES", 11, 1, 59, 23, 4, kSetA, {34, 35, 36, 37, 38}},
      {34, "INFORMATION BOX", 11, 8, 59, 5, -2, kSetB, {}, 1},
      {35, "TEXT ENTRY", 11, 5, 59, 16, -2, kSetB, {}, 1},
      {36, "OPTION BUTTONS", 3, 3, 51, 7, -2, kSetB, {}, 1},
      {37, "COMMAND BUTTONS", 16, 1, 61, 10, -2, kSetB, {}, 1},
      {38, "CALCULATOR BUTTONS", 11, 7, 59, 11, -1, kSetB, {37}, 1},
      {39, "ABOUT QUORBIT", 8, 5, 63, 16, -4, kSetA, {22, 23, 24, 25}},
      {40, "USING MENUS", 1, 2, 78, 21, 4, kSetA, {42, 41, 15, 21, 26, 43}},
      {41, "MOUSE USE", 7, 9, 64, 7, -2, kSetB, {}, 1},
      {42, "USING FKEYS", 7, 7, 65, 12, -4, kSetA, {16, 20}},
      {43, "MESSAGE BAR", 5, 9, 69, 6, -2, kSetB, {}, 1},
      {44, "ERRORS", 8, 10, 62, 4, -2, kSetB, {43}, 1},
      {45, "CLOCK", 15, 11, 50, 3, -2, kSetB, {}, 1},
  };
  return rows;
}

// "DOS COMMAND LINE" as a link shows it: "Dos Command Line".
std::string MixedCase(const std::string& name) {
  // Lowering the whole name first leaves only the word starts to raise: "USING FKEYS" becomes
  // "using fkeys", then "Using Fkeys".
  std::string text = pc::AsciiLower(name);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i == 0 || text[i - 1] == ' ') text[i] = pc::AsciiUpper(text[i]);
  return text;
}

// One shown line: its visible characters and the attribute of each.
struct Cells {
  // Both members grow together in Show, so index i of either is window column i + 1.
  std::string text;
  std::vector<int> attributes;
};

// A zero byte and the byte behind it switch the attribute and take no column. With text attribute
// 0x9B, the bytes a, 0, 0x9D, b give the text "ab" with the attributes 0x9B and 0x9D.
Cells Show(const std::string& expanded, int textAttribute) {
  Cells cells;
  int attribute = textAttribute;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    // A zero byte at the very end has no attribute behind it; it is kept as a character, so
    // nothing is read past the string.
    if (expanded[i] == '\0' && i + 1 < expanded.size()) {
      // Through unsigned char, since 0x9D in a signed char would be negative and match none of the
      // expected values.
      attribute = static_cast<unsigned char>(expanded[++i]);
      continue;
    }
    cells.text += expanded[i];
    cells.attributes.push_back(attribute);
  }
  return cells;
}

class HelpTopics : public ::testing::Test {
 protected:
  void SetUp() override {
    m.pc.errors.install([](const pc::PcError& e) {
      ADD_FAILURE() << "error " << e.number << " reached the trap";
      return pc::ErrorAction::Ignore;
    });
    const char* document = test::TestPath("QUORBIT_HELP_DOCUMENT");
    ASSERT_EQ(OpenDocument(doc, document, DocumentAccess::ReadOnly), 0) << document;
  }
  void Load(int topic) { ASSERT_EQ(LoadTopic(doc, topic), 0) << "topic " << topic; }
  Cells Line(int k) {
    std::string expanded;
    EXPECT_EQ(GetLine(doc, k, expanded), 0) << "line " << k;
    return Show(expanded, doc.topic.textAttribute);
  }

  // Declared before doc, which is built on m.pc and so has to be made after it and destroyed
  // before it.
  test::Machine m;
  HelpDocument doc{m.pc};
};

TEST_F(HelpTopics, EveryTopicHasItsNameWindowFrameColoursKindAndRules) {
  ASSERT_EQ(doc.header.topicCount, static_cast<int>(Table().size()));
  std::set<std::string> names;
  for (const TopicRow& row : Table()) {
    SCOPED_TRACE("topic " + std::to_string(row.number) + " " + row.name);
    Load(row.number);
    std::string name;
    ASSERT_EQ(ReadTopicName(doc, row.number, name), 0);
    EXPECT_EQ(name, row.name);
    EXPECT_TRUE(names.insert(name).second) << "a second topic named " << name;

    const TopicHeader& t = doc.topic;
    EXPECT_EQ(t.left, row.left);
    EXPECT_EQ(t.top, row.top);
    EXPECT_EQ(t.width, row.width);
    EXPECT_EQ(t.height, row.height);
    EXPECT_EQ(t.frameStyle, row.frame);
    EXPECT_EQ(t.frameAttribute, row.colors.frame);
    EXPECT_EQ(t.textAttribute, row.colors.text);
    EXPECT_EQ(t.linkAttribute, row.colors.link);
    EXPECT_EQ(t.selectedAttribute, row.colors.selected);
    EXPECT_EQ(t.kind, row.kind);
    EXPECT_EQ(t.continued != 0, row.continued);
    EXPECT_EQ(t.historyRule, row.history);
    EXPECT_EQ(t.initialLink, 1);
    // Every window holds its text without scrolling unless the table gives
    // the topic its number of lines.
    if (row.lines != 0) {
      EXPECT_EQ(t.lineCount, row.lines);
    } else {
      EXPECT_LE(t.lineCount, t.height);
    }

    // A link does not hold its destination: targetIndex picks a target record, and that record
    // holds the topic number. The vectors are compared in order, so two swapped links fail as
    // well.
    std::vector<int> destinations;
    for (const LinkRecord& link : doc.links) {
      LinkTarget target;
      EXPECT_EQ(ReadLinkTarget(doc, link.targetIndex, target), 0);
      destinations.push_back(target.target);
    }
    EXPECT_EQ(destinations, row.links);
  }
}

TEST_F(HelpTopics, LinesFitTheirWindowsAndTitlesAreWhite) {
  for (const TopicRow& row : Table()) {
    SCOPED_TRACE("topic " + std::to_string(row.number) + " " + row.name);
    Load(row.number);
    ASSERT_GE(doc.topic.lineCount, 1);
    for (int k = 1; k <= doc.topic.lineCount; ++k) {
      const Cells line = Line(k);
      EXPECT_LE(static_cast<int>(line.text.size()), row.width) << "line " << k << ": " << line.text;
    }
    // The title: its first line, every letter of it in white on the
    // window's background.
    const Cells title = Line(1);
    ASSERT_FALSE(pc::Trim(title.text, " ").empty());
    // Blanks are passed over, since a foreground colour does not show on them.
    for (std::size_t i = 0; i < title.text.size(); ++i)
      if (title.text[i] != ' ') {
        EXPECT_EQ(title.attributes[i], row.colors.title) << "column " << i + 1;
      }
  }
}

TEST_F(HelpTopics, EachLinkShowsItsDestinationsNameInsideItsLine) {
  for (const TopicRow& row : Table()) {
    SCOPED_TRACE("topic " + std::to_string(row.number) + " " + row.name);
    Load(row.number);
    for (std::size_t i = 0; i < doc.links.size(); ++i) {
      const LinkRecord& link = doc.links[i];
      SCOPED_TRACE("link " + std::to_string(i + 1));
      LinkTarget target;
      ASSERT_EQ(ReadLinkTarget(doc, link.targetIndex, target), 0);
      // Destinations here are plain topic numbers; a relative one such as -1, which leads to the
      // following topic, would be no argument for ReadTopicName.
      ASSERT_GE(target.target, 1);
      std::string destination, text;
      ASSERT_EQ(ReadTopicName(doc, target.target, destination), 0);
      ASSERT_EQ(ReadLinkText(doc, target, text), 0);
      EXPECT_EQ(text, MixedCase(destination));
      EXPECT_EQ(link.hotLetter, static_cast<unsigned char>(text[0]));

      ASSERT_GE(link.line, 1);
      ASSERT_LE(link.line, doc.topic.lineCount);
      const Cells line = Line(link.line);
      const std::string shown = " " + text + " ";
      // span is the distance from the first cell to the last, one less than the cells covered: "
      // Quit " is 6 cells, so span is 5.
      ASSERT_EQ(link.span + 1, static_cast<int>(shown.size()));
      ASSERT_GE(link.column, 1);
      // The last cell is column + span. Checking it first keeps substr and the attribute index
      // below inside the line.
      ASSERT_LE(link.column + link.span, static_cast<int>(line.text.size())) << line.text;
      const auto first = static_cast<std::size_t>(link.column - 1);
      EXPECT_EQ(line.text.substr(first, shown.size()), shown);
      for (std::size_t c = first; c < first + shown.size(); ++c)
        EXPECT_EQ(line.attributes[c], row.colors.link) << "column " << c + 1;
      if (first + shown.size() < line.text.size()) {
        EXPECT_EQ(line.attributes[first + shown.size()], row.colors.text) << "behind the link";
      }
    }
  }
}

// The entry topic: its instructions as quoted, left of a vertical line, and
// its four links right of it, one a line.
TEST_F(HelpTopics, TheEntryTopicKeepsItsInstructions) {
  const std::vector<std::string> instructions = {
      "To select a screen, click on the screen name",
      "with the left mouse button, or use the up and down",
      "arrow keys to move the highlight, then hit enter",
      "or hit the first letter of the the screen name and",
      "then hit enter.",
      "To exit help at any time, hit the right mouse button",
      "or the escape key.",
  };
  Load(11);
  EXPECT_NE(Line(1).text.find("Quorbit HyperText Help"), std::string::npos);
  // The instructions from line 3 on, each ending at the vertical line.
  std::size_t bar = std::string::npos;
  // The first line sets the bar's position and the later ones must match it; 0xB3 is the vertical
  // line of the PC character set.
  for (std::size_t i = 0; i < instructions.size(); ++i) {
    const int k = static_cast<int>(i) + 3;
    const std::string text = Line(k).text;
    const std::size_t at = text.find('\xB3');
    ASSERT_NE(at, std::string::npos) << "line " << k;
    if (bar == std::string::npos) bar = at;
    EXPECT_EQ(at, bar) << "line " << k;
    EXPECT_EQ(pc::Trim(text.substr(0, at), " "), instructions[i]) << "line " << k;
  }
  ASSERT_EQ(doc.links.size(), 4u);
  for (std::size_t i = 0; i < doc.links.size(); ++i) {
    EXPECT_EQ(doc.links[i].line, static_cast<int>(i) + 3);
    // bar counts from 0 and column from 1, so bar + 1 is the column of the line itself and a link
    // has to start beyond it.
    EXPECT_GT(doc.links[i].column, static_cast<int>(bar) + 1);
  }
}

// From the entry topic every topic but the help contexts is reached by
// links and PgDn; the help contexts are where F1 opens help, and their
// continued topic is reached by PgDn from one of them.
TEST_F(HelpTopics, EveryTopicIsReachedFromTheEntryOrFromAHelpContext) {
  // Takes its stack by value. A number enters seen as it is pushed, so no topic is loaded twice
  // and links that lead in a circle cannot keep the walk going.
  auto walk = [&](std::vector<int> from) {
    std::set<int> seen(from.begin(), from.end());
    while (!from.empty()) {
      const int n = from.back();
      from.pop_back();
      Load(n);
      std::vector<int> next;
      for (const LinkRecord& link : doc.links) {
        LinkTarget target;
        EXPECT_EQ(ReadLinkTarget(doc, link.targetIndex, target), 0);
        next.push_back(target.target);
      }
      // The part that PgDn leads to is the topic with the next number: 2 goes on in 3, 29 in 30.
      if (doc.topic.continued != 0) next.push_back(n + 1);
      for (int t : next)
        if (seen.insert(t).second) from.push_back(t);
    }
    return seen;
  };
  std::set<int> fromEntry = walk({11});
  std::set<int> expected;
  for (int n = 11; n <= 45; ++n) expected.insert(n);
  // Equality rules out both a topic nobody links to and a link from the help into contexts 1 to
  // 10.
  EXPECT_EQ(fromEntry, expected);

  // Topic 3 is left out of the start, so finding it proves that the continued mark of topic 2
  // works. The ten contexts and the 35 topics from 11 on make the 45.
  const std::set<int> fromContexts = walk({1, 2, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_TRUE(fromContexts.count(3));
  fromEntry.insert(fromContexts.begin(), fromContexts.end());
  EXPECT_EQ(fromEntry.size(), 45u);
}

}  // namespace
}  // namespace quorbit
