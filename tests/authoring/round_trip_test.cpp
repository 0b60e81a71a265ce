// Documents compiled from sources and read back through the reader: every
// topic's window, links and lines as the source says.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "authoring/compiler.h"
#include "document/document.h"
#include "pc/ascii.h"
#include "pc/video.h"
#include "support/file_contents.h"
#include "support/harness.h"
#include "support/test_paths.h"
#include "support/work_dir.h"

namespace quorbit {
namespace {

using pc::MakeCell;
using test::FileText;
using test::TestPath;

// Converts to unsigned bytes, so a character such as C4, negative where char is signed, keeps its
// value.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A link as the source makes it, and where the reader must find it.
struct ExpectedLink {
  // Line, column and target count from 1. The column is that of the blank in front of the text,
  // and span is the number of cells less one: " Alpha " has 7 cells and span 6.
  int line, column, span, target;
  std::string text;
  int hotLetter;
};

struct ExpectedTopic {
  std::string name;
  int width;
  std::vector<std::vector<std::uint16_t>> rows;  // the cells of every line
  std::vector<ExpectedLink> links;
};

// Topics of random lines: text with box drawing, accented letters, escapes
// and runs of blanks, colour switches, and links to the other topics, all
// written as source while the cells they must give are worked out beside.
struct GeneratedSource {
  std::string text;
  std::vector<ExpectedTopic> topics;
};

// Builds five topics, the same for the same seed: mt19937's numbers are fixed by the standard, and
// they are taken with % rather than through a distribution, whose results may differ between
// libraries. What goes into the source is entered in the expected cells and links in the same
// step, and a piece that does not fit ends the line before either is touched, so the two stay in
// agreement.
GeneratedSource Generate(unsigned seed) {
  struct Piece {
    const char* source;
    std::uint8_t byte;
  };
  // One byte of code page 437 and one cell each, however long the spelling: ─ is three bytes of
  // UTF-8 and \xFF four characters. FC and FF are also marks inside packed lines, so as plain
  // characters they show whether packing keeps the two uses apart.
  static const Piece kPieces[] = {
      {"a", 'a'},      {"Z", 'Z'},        {" ", ' '},      {"~", '~'},       {"─", 0xC4},
      {"│", 0xB3},     {"╔", 0xC9},       {"é", 0x82},     {"▲", 0x1E},      {"░", 0xB0},
      {"\\[", '['},    {"\\{", '{'},      {"\\|", '|'},    {"\\\\", '\\'},   {"\\xFF", 0xFF},
      {"}", '}'},      {"\\xFC", 0xFC},   {"ß", 0xE1},
  };
  static const int kAttributes[] = {0x9F, 0x1E, 0x4F, 0x70, 0x00};
  // The topics are named in capitals while the links show kTexts, so a link must find its topic
  // across the difference in case.
  static const char* kNames[] = {"ALPHA", "BETA", "GAMMA", "DELTA ONE", "EPSILON"};
  static const char* kTexts[] = {"Alpha", "Beta", "Gamma", "Delta One", "Epsilon"};
  const int text = 0x9B, link = 0x9D;

  std::mt19937 random(seed);
  GeneratedSource out;
  out.text = "color-set S frame 9C text 9B link 9D selected 5B\n";
  for (int t = 0; t < 5; ++t) {
    ExpectedTopic topic;
    topic.name = kNames[t];
    topic.width = 30 + t * 10;
    out.text += "topic \"" + topic.name + "\"\nwindow 1 1 " + std::to_string(topic.width) +
                " 10\nframe single\ncolors S\n";
    // 0 to 29 lines, so a topic may be empty; the last one has 255.
    const int lines = t == 4 ? 255 : static_cast<int>(random() % 30);
    for (int k = 1; k <= lines; ++k) {
      std::string source = "|";
      std::vector<std::uint16_t> row;
      int attribute = text;
      // Bytes of the line once unpacked, which can exceed its cells: a colour switch costs two
      // bytes and no cell.
      int bytes = 0;
      // Each piece fits the window and the 110 bytes of a line, or the
      // line ends.
      auto fits = [&](int cells, int cost) {
        // Both limits are inclusive. In a 30-cell window with 20 cells used, " Epsilon " with its
        // 9 cells still fits, while " Delta One " with 11 does not.
        return static_cast<int>(row.size()) + cells <= topic.width && bytes + cost <= kMaxExpandedLine;
      };
      while (true) {
        // 0 is a colour switch, 1 a link, 2 a run of blanks and the rest a single character; once
        // a topic has 200 links, 1 gives a character too.
        const int kind = static_cast<int>(random() % 10);
        if (kind == 0) {
          if (!fits(0, 2)) break;
          attribute = kAttributes[random() % 5];
          char hex[8];
          std::snprintf(hex, sizeof hex, "{%02X}", attribute);
          source += hex;
          bytes += 2;
        } else if (kind == 1 && topic.links.size() < 200) {
          const int to = static_cast<int>(random() % 5);
          const std::string shown = std::string(" ") + kTexts[to] + " ";
          const int cells = static_cast<int>(shown.size());
          if (!fits(cells, cells + 4)) break;
          source += "[" + shown + "]";
          // With 3 cells before it, " Alpha " gets column 4, span 6 and target 1.
          topic.links.push_back({k, static_cast<int>(row.size()) + 1, cells - 1, to + 1, kTexts[to],
                                 pc::AsciiUpper(kTexts[to][0])});
          // The link colour overrides an earlier switch, and the line then goes on in the text
          // colour, not in that of the switch.
          for (char c : shown) row.push_back(MakeCell(static_cast<std::uint8_t>(c), link));
          attribute = text;  // behind a link
          // Four bytes on top of the cells: a switch to the link colour and one back.
          bytes += cells + 4;
        } else if (kind == 2) {
          const int blanks = 1 + static_cast<int>(random() % 12);
          if (!fits(blanks, blanks)) break;
          source += std::string(static_cast<std::size_t>(blanks), ' ');
          for (int b = 0; b < blanks; ++b) row.push_back(MakeCell(' ', static_cast<std::uint8_t>(attribute)));
          bytes += blanks;
        } else {
          const Piece& piece = kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
          if (!fits(1, 1)) break;
          source += piece.source;
          row.push_back(MakeCell(piece.byte, static_cast<std::uint8_t>(attribute)));
          bytes += 1;
        }
        if (random() % 25 == 0) break;
      }
      // Blanks at the end of a source line are dropped; the row shows
      // blanks there all the same.
      while (static_cast<int>(row.size()) < topic.width) row.push_back(MakeCell(' ', static_cast<std::uint8_t>(attribute)));
      out.text += source + "\n";
      topic.rows.push_back(row);
    }
    out.topics.push_back(topic);
  }
  return out;
}

class RoundTripTest : public ::testing::Test {
 protected:
  // Checks the open document against the generated topics. LoadTopic comes first because
  // doc.topic, doc.links and GetLine describe the loaded topic; the name lookups that follow must
  // leave it loaded. A failing ASSERT returns from this method alone, and the calling test goes
  // on.
  void ExpectTopics(const std::vector<ExpectedTopic>& topics) {
    ASSERT_EQ(doc.header.topicCount, topics.size());
    for (std::size_t t = 0; t < topics.size(); ++t) {
      const ExpectedTopic& want = topics[t];
      SCOPED_TRACE(want.name);
      ASSERT_EQ(LoadTopic(doc, static_cast<int>(t) + 1), 0);
      std::string name;
      ASSERT_EQ(ReadTopicName(doc, static_cast<int>(t) + 1, name), 0);
      EXPECT_EQ(name, want.name);
      int found = 0;
      ASSERT_EQ(FindTopic(doc, want.name, found), 0);
      EXPECT_EQ(found, static_cast<int>(t) + 1);
      ASSERT_EQ(doc.topic.lineCount, static_cast<int>(want.rows.size()));
      for (std::size_t k = 0; k < want.rows.size(); ++k) {
        std::string line;
        ASSERT_EQ(GetLine(doc, static_cast<int>(k) + 1, line), 0);
        EXPECT_LE(line.size(), static_cast<std::size_t>(kMaxExpandedLine));
        // The line still carries its colour switches. LineCells applies them, starting from the
        // text attribute, and fills up to the window's width, as the expected rows are filled.
        EXPECT_EQ(LineCells(line, want.width, doc.topic.textAttribute), want.rows[k]) << "line " << k + 1;
      }
      ASSERT_EQ(doc.links.size(), want.links.size());
      for (std::size_t l = 0; l < want.links.size(); ++l) {
        const LinkRecord& got = doc.links[l];
        const ExpectedLink& link = want.links[l];
        EXPECT_EQ(got.line, link.line) << "link " << l + 1;
        EXPECT_EQ(got.column, link.column) << "link " << l + 1;
        EXPECT_EQ(got.span, link.span) << "link " << l + 1;
        EXPECT_EQ(got.hotLetter, link.hotLetter) << "link " << l + 1;
        LinkTarget target;
        // A link names its target by index. The target record holds the destination and the place
        // of the text, which is read in a second step.
        ASSERT_EQ(ReadLinkTarget(doc, got.targetIndex, target), 0);
        EXPECT_EQ(target.target, link.target) << "link " << l + 1;
        std::string text;
        ASSERT_EQ(ReadLinkText(doc, target, text), 0);
        EXPECT_EQ(text, link.text);
      }
    }
  }

  test::WorkDir dir;
  test::Machine m;
  // Declared after m, whose pc it uses, so it is destroyed before it.
  HelpDocument doc{m.pc};
};

TEST_F(RoundTripTest, GeneratedTopicsReadBackCellByCell) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const GeneratedSource source = Generate(seed);
    const CompileResult result = CompileHelp({{"generated.hsrc", source.text}});
    ASSERT_TRUE(result.ok()) << result.errors[0].text();
    dir.write("GEN.HYP", result.document);
    ASSERT_EQ(OpenDocument(doc, "GEN.HYP", DocumentAccess::ReadOnly), 0);
    EXPECT_FALSE(doc.trailerFound);
    ExpectTopics(source.topics);
    // One target per destination and text, however many links share it.
    EXPECT_LE(doc.header.targetCount, 5);
  }
}

TEST_F(RoundTripTest, SelfDisplayingFormBehindAProgram) {
  const GeneratedSource source = Generate(7);
  CompileOptions options;
  options.selfDisplaying = true;
  options.program.assign(1000, 0xCC);
  // Uses colour set S from the first source, so the sources of one compilation share their colour
  // sets. These two topics stay outside topicCount, which ExpectTopics compares with the five
  // generated ones.
  const std::string viewer =
      "topic keys\nwindow 5 5 20 2\nframe double\ncolors S\n|Keys\n|[ Back |#back]\n"
      "topic about\nwindow 5 5 20 1\nframe -2\ncolors S\n|{text}About [ Alpha ]\n";
  const CompileResult result = CompileHelp({{"generated.hsrc", source.text}, {"viewer.hsrc", viewer}}, options);
  ASSERT_TRUE(result.ok()) << result.errors[0].text();
  ASSERT_GT(result.document.size(), 1000u + 188u);
  EXPECT_EQ(std::vector<std::uint8_t>(result.document.begin(), result.document.begin() + 1000), options.program);
  dir.write("GEN.EXE", result.document);
  ASSERT_EQ(OpenDocument(doc, "GEN.EXE", DocumentAccess::ReadOnly), 0);
  ASSERT_TRUE(doc.trailerFound);
  EXPECT_EQ(doc.trailer.documentOffset, 1000u);
  ExpectTopics(source.topics);

  DocumentTrailer trailer;
  ASSERT_EQ(ReadTrailer(doc, trailer), 0);
  // Ten length bytes and 143 bytes of labels, a label being its key letter followed by its text.
  EXPECT_EQ(trailer.menuLength, 153);
  EXPECT_EQ(trailer.menuWidth, 24);
  EXPECT_EQ(trailer.menuAttribute, 0x17);
  EXPECT_EQ(trailer.hotLetterAttribute, 0x1C);
  EXPECT_EQ(trailer.selectionAttribute, 0x0F);
  EXPECT_EQ(trailer.bookmarkCount, 0);
  std::vector<MenuLabel> menu;
  ASSERT_EQ(ReadMenuBlock(doc, menu), 0);
  ASSERT_EQ(menu.size(), 10u);
  EXPECT_EQ(menu[0].key, 'R');
  EXPECT_EQ(menu[0].text, "Return to Document...");
  EXPECT_EQ(menu[9].key, 'x');
  EXPECT_EQ(menu[9].text, "Exit Document");
  // The header, the menu block and the viewer's topics come first.
  EXPECT_EQ(trailer.menuOffset, 1000u + 68u);
  // Offsets count from the start of the file, program included: 1068 + 153 = 1221.
  EXPECT_EQ(trailer.viewerHelpOffset, trailer.menuOffset + 153u);

  ASSERT_EQ(LoadTopicRecord(doc, trailer.viewerHelpOffset), 0);
  // Loaded by its offset and not through the topic table, the record has no topic number.
  EXPECT_EQ(doc.topicNumber, 0);
  EXPECT_EQ(doc.topic.frameStyle, 2);
  ASSERT_EQ(doc.links.size(), 1u);
  LinkTarget target;
  ASSERT_EQ(ReadLinkTarget(doc, doc.links[0].targetIndex, target), 0);
  EXPECT_EQ(target.target, kTargetBack);
  std::string line;
  ASSERT_EQ(GetLine(doc, 1, line), 0);
  EXPECT_EQ(line, "Keys");
  ASSERT_EQ(LoadTopicRecord(doc, trailer.aboutOffset), 0);
  EXPECT_EQ(doc.topic.frameStyle, -2);
  EXPECT_EQ(doc.topic.kind, 0);
  ASSERT_EQ(GetLine(doc, 1, line), 0);
  // Twelve cells end just before the link's closing blank: About and a blank in 9B, then a blank
  // and Alpha in 9D.
  EXPECT_EQ(LineCells(line, 12, doc.topic.textAttribute),
            (std::vector<std::uint16_t>{MakeCell('A', 0x9B), MakeCell('b', 0x9B), MakeCell('o', 0x9B),
                                        MakeCell('u', 0x9B), MakeCell('t', 0x9B), MakeCell(' ', 0x9B),
                                        MakeCell(' ', 0x9D), MakeCell('A', 0x9D), MakeCell('l', 0x9D),
                                        MakeCell('p', 0x9D), MakeCell('h', 0x9D), MakeCell('a', 0x9D)}));
}

// The build compiles the sample source into the plain form and into the
// self-displaying form behind quorbit-author; both match what the compiler
// makes of the source here.
TEST_F(RoundTripTest, TheBuildsDocumentsMatchTheirSource) {
  const std::string source = FileText(TestPath("QUORBIT_SAMPLE_SOURCE"));
  ASSERT_FALSE(source.empty());
  const CompileResult plain = CompileHelp({{TestPath("QUORBIT_SAMPLE_SOURCE"), source}});
  ASSERT_TRUE(plain.ok()) << plain.errors[0].text();
  EXPECT_EQ(Bytes(FileText(TestPath("QUORBIT_SAMPLE_DOCUMENT"))), plain.document);

  CompileOptions options;
  options.selfDisplaying = true;
  // The program in front is quorbit-author itself, so a rebuilt program needs a rebuilt sample
  // before this test can pass.
  options.program = Bytes(FileText(TestPath("QUORBIT_AUTHOR")));
  const CompileResult behind = CompileHelp({{TestPath("QUORBIT_SAMPLE_SOURCE"), source}}, options);
  ASSERT_TRUE(behind.ok()) << behind.errors[0].text();
  EXPECT_EQ(Bytes(FileText(TestPath("QUORBIT_SAMPLE_BEHIND"))), behind.document);

  // The sample as the viewer will meet it.
  ASSERT_EQ(OpenDocument(doc, TestPath("QUORBIT_SAMPLE_BEHIND"), DocumentAccess::ReadOnly), 0);
  EXPECT_EQ(doc.trailer.documentOffset, options.program.size());
  int index = 0;
  ASSERT_EQ(FindTopic(doc, "HELP INDEX", index), 0);
  ASSERT_EQ(LoadTopic(doc, index), 0);
  EXPECT_EQ(doc.topic.continued, 1);
  EXPECT_EQ(doc.topic.frameStyle, -3);
  std::string line;
  ASSERT_EQ(GetLine(doc, 1, line), 0);
  // The length is given because the text starts with a zero byte: 2 bytes of colour switch and 18
  // characters.
  EXPECT_EQ(line, std::string("\x00\x9F Sample Help Index", 20));
  ASSERT_EQ(LoadTopic(doc, 4), 0);
  EXPECT_EQ(doc.topic.kind, 1);
  EXPECT_EQ(doc.topic.historyRule, 0);
  EXPECT_EQ(doc.topic.frameStyle, -4);
  EXPECT_EQ(doc.topic.frameAttribute, 0x14);
  ASSERT_EQ(GetLine(doc, 3, line), 0);
  EXPECT_EQ(line, std::string(49, '\xCD'));  // stored packed, as a run
  // doc.lines counts from 0, GetLine from 1.
  EXPECT_TRUE(doc.lines[2].packed);
  ASSERT_EQ(LoadTopic(doc, 3), 0);
  ASSERT_EQ(GetLine(doc, 3, line), 0);
  EXPECT_EQ(line, "\xDA\xBF\xC0\xD9\xB3");
  // The five bytes are above 7F, and in a packed line each would need an FC in front of it: ten
  // bytes instead of five.
  EXPECT_FALSE(doc.lines[2].packed);  // packing would double it
  ASSERT_EQ(LoadTopic(doc, 1), 0);
  ASSERT_EQ(GetLine(doc, 5, line), 0);
  EXPECT_EQ(line, " " + std::string(10, '\xC4') + "\xC1" + std::string(14, '\xC4'));
}

}  // namespace
}  // namespace quorbit
