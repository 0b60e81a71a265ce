/*
 * Runs the help compiler on small sources and checks the document it makes or the errors it gives.
 * Compile wraps a text as one source, Errors puts the errors into a string with one line each, and
 * Hex makes two documents comparable as strings. Two tests read the document's bytes, a table of
 * faulty sources runs through one parameterised test, and the rest cover size limits, errors
 * across sources, sources without a topic and the self-displaying form.
 */
#include "authoring/compiler.h"
#include "support/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbit {
namespace {

using namespace std::string_literals;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  return test::HexBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
}

// The self-displaying form also gets a program, here four bytes that begin with the MZ of a DOS
// executable.
CompileResult Compile(const std::string& text, bool selfDisplaying = false) {
  CompileOptions options;
  options.selfDisplaying = selfDisplaying;
  if (selfDisplaying) options.program = {'M', 'Z', 0, 1};
  return CompileHelp({{"test.hsrc", text}}, options);
}

std::string Errors(const CompileResult& result) {
  std::string out;
  for (const SourceError& e : result.errors) out += e.text() + "\n";
  return out;
}

// Two topics: a window with a link to the second, a pop-up that records
// nothing in the history. Every byte counted by hand.
TEST(Compiler, SmallSourceGivesExactlyTheseBytes) {
  // The comments below give offsets in the document, and the offsets stored in the header must
  // agree with them. Numbers go low byte first: frame -2 is FE FF.
  const CompileResult result = Compile(
      "color-set C frame 07 text 07 link 07 selected 70\n"
      "topic \"B\"\n"
      "window 1 1 10 2\n"
      "frame single\n"
      "colors C\n"
      "|[ A ]\n"
      "topic \"A\"\n"
      "window 1 1 10 2\n"
      "frame -2\n"
      "colors C\n"
      "kind popup\n"
      "history none\n"
      "|Hi  there\n");
  ASSERT_TRUE(result.ok()) << Errors(result);
  std::vector<std::uint8_t> expected;
  auto add = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) expected.push_back(static_cast<std::uint8_t>(b));
  };
  const std::string signature = "Quorbit help document, quorbit-author    \r\n\x1A";
  ASSERT_EQ(signature.size(), 44u);
  expected.assign(signature.begin(), signature.end());
  add({0xC8, 0, 0, 0, 0xFC, 0xFD});  // version 200, magic
  add({2, 0, 1, 0});                 // two topics, one link target
  add({68, 0, 0, 0});                // name index
  add({144, 0, 0, 0});               // topic table
  add({75, 0, 0, 0});                // link-target table
  add({0xFF, 0xFF});                 // bright backgrounds
  add({2, 0, 1, 0});                 // 68: name index, "A" before "B"
  // In topic order, not sorted: B is topic 1 at 72, A is topic 2 at 73, and the topic table at the
  // end points at both.
  add({'B', 'A'});                   // 72: the names, by topic number
  add({'A'});                        // 74: the link text
  add({2, 0, 74, 0, 0, 0, 1, 0});    // 75: target topic 2, text "A"
  // 83: topic 1, single frame, one line, one link.
  add({1, 1, 10, 2, 1, 0, 0x07, 0x07, 0x07, 0x70, 1, 1, 1, 0, 0, 1, 0, 0});
  add({1, 0, 1, 0, 1, 0, 2, 'A'});  // line 1, column 1, target 1, 3 cells, key A
  add({5, 1});                       // five bytes, packed
  // A space is folded into the top bit of the byte after it: 20 41 becomes C1 and 20 00 becomes
  // 80, so the seven bytes 00 07 20 41 20 00 07 take five.
  add({0, 0x07, 0xC1, 0x80, 0x07});  // switch, " A", " " + switch
  // 116: topic 2, double frame with shadow, pop-up, history rule 0.
  add({1, 1, 10, 2, 0xFE, 0xFF, 0x07, 0x07, 0x07, 0x70, 1, 0, 1, 1, 0, 0, 0, 0});
  add({8, 1});
  // The first space sets the top bit of the second, 20 20 to A0, so nine characters take eight
  // bytes.
  add({'H', 'i', 0xA0, 't', 'h', 'e', 'r', 'e'});  // two spaces in one byte
  // 144: the topic table.
  add({83, 0, 0, 0, 72, 0, 0, 0, 1, 0});
  add({116, 0, 0, 0, 73, 0, 0, 0, 1, 0});
  EXPECT_EQ(Hex(result.document), Hex(expected));
}

// The name index lists the topic numbers by the bytes of their names, a
// name that starts another first.
TEST(Compiler, NameIndexIsSortedByTheBytesOfTheNames) {
  std::string source = "color-set C frame 07 text 07 link 07 selected 70\n";
  // A topic's number is its place here plus one, and the places are not in sorted order, so an
  // index left unsorted would fail. É is C3 89 in the UTF-8 source and 90 in the document.
  const char* names[] = {"HELP INDEX", "HELPER", "HELP", "ABOUT", "HELP ME", "\xC3\x89T\xC3\x89"};  // ÉTÉ
  for (const char* name : names)
    source += "topic \""s + name + "\"\nwindow 1 1 10 2\nframe single\ncolors C\n";
  const CompileResult result = Compile(source);
  ASSERT_TRUE(result.ok()) << Errors(result);
  const std::vector<std::uint8_t>& d = result.document;
  // The four bytes at 54 hold the index's offset, low byte first. The top byte is widened before
  // its shift, since in an int it could reach the sign bit.
  const std::size_t index = d[54] | (d[55] << 8) | (d[56] << 16) | (static_cast<std::size_t>(d[57]) << 24);
  std::vector<int> order;
  // Two bytes an entry. HELP INDEX and HELP ME come before HELPER because a space (20) is below E
  // (45).
  for (std::size_t i = 0; i < 6; ++i) order.push_back(d[index + 2 * i] | (d[index + 2 * i + 1] << 8));
  // ABOUT, HELP, HELP INDEX, HELP ME, HELPER, then É (0x90) above ASCII.
  EXPECT_EQ(order, (std::vector<int>{4, 3, 1, 5, 2, 6}));
}

// One faulty source. line counts from 1 over the whole source, kStart included, and message need
// only be a part of the reported one. name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct ErrorCase {
  const char* name;
  std::string body;  // after a valid start of five lines
  int line;
  std::string message;
};

// GoogleTest finds this by its name and the argument's type; without it a failing case would be
// printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Lines 1 to 5; a case's own lines start at 6.
const char kStart[] =
    "color-set C frame 07 text 07 link 70 selected 0F title 0E\n"
    "topic \"ONE\"\n"
    "window 1 1 20 3\n"
    "frame single\n"
    "colors C\n";

class SourceErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Exactly one error is asked for, so a body must be sound apart from its one fault.
TEST_P(SourceErrorTest, IsReportedAtItsLineAndNothingIsWritten) {
  const ErrorCase& c = GetParam();
  const CompileResult result = Compile(kStart + c.body);
  ASSERT_EQ(result.errors.size(), 1u) << Errors(result);
  EXPECT_EQ(result.errors[0].file, "test.hsrc");
  EXPECT_EQ(result.errors[0].line, c.line) << Errors(result);
  EXPECT_NE(result.errors[0].message.find(c.message), std::string::npos) << Errors(result);
  EXPECT_TRUE(result.document.empty());
}

// A window's size leaves out its frame: 10 columns of text at column 70 need 12, and 70 + 12 - 1 =
// 81. A shadow adds two columns and one row: 1 + 79 - 1 + 2 = 81, and 21 + 5 - 1 + 1 = 26. A bad
// statement is reported at its own line, a missing one at the topic line. A box character counts
// as one column, though it takes three bytes in UTF-8.
const ErrorCase kErrorCases[] = {
    {"LinkLeavesItsLine", "|text [ ONE\n|more\n", 6, "a link that leaves its line"},
    {"LineWiderThanItsWindow", "|12345678901234567890\n|123456789012345678901\n", 7,
     "21 characters wide, wider than its window (20)"},
    {"BoxCharactersCountOnce", "|" + std::string(20, 'x') + "\n|┌────────────────────┐\n", 7,
     "22 characters wide"},
    {"WindowOffTheRight", "topic \"TWO\"\nwindow 70 1 10 2\nframe single\ncolors C\n", 7,
     "reaches column 81, row 4: off the 80 x 25 screen"},
    {"ShadowOffTheRight", "topic \"TWO\"\nwindow 1 1 77 2\nframe single shadow\ncolors C\n", 7,
     "frame and shadow reaches column 81"},
    {"ShadowOffTheBottom", "topic \"TWO\"\nwindow 1 21 10 3\nframe -1\ncolors C\n", 7, "row 26"},
    {"WindowOffTheBottom", "topic \"TWO\"\nwindow 1 23 10 2\nframe 1\ncolors C\n", 7, "row 26"},
    {"WindowAtZero", "topic \"TWO\"\nwindow 0 1 10 2\nframe 1\ncolors C\n", 7, "off the 80 x 25 screen"},
    {"UnknownDestination", "|see [ Nowhere ]\n", 6, "no topic is named \"NOWHERE\""},
    {"UnknownTopicNumber", "|see [ Two |#2]\n", 6, "there is no topic 2"},
    {"BadDestination", "|see [ Two |#later]\n", 6, "a link leads to a topic name"},
    {"DuplicateName", "topic \"ONE\"\nwindow 1 1 20 3\nframe single\ncolors C\n", 6,
     "the name \"ONE\" is topic 1's already (line 2)"},
    {"WrongTopicNumber", "topic 3 \"TWO\"\nwindow 1 1 20 3\nframe single\ncolors C\n", 6,
     "this is topic 2, not 3"},
    {"LowerCaseName", "topic \"Two\"\nwindow 1 1 20 3\nframe single\ncolors C\n", 6, "upper case"},
    {"NameWithoutQuotes", "topic TWO\nwindow 1 1 20 3\nframe single\ncolors C\n", 6, "in quotes"},
    {"UnknownColorSet", "topic \"TWO\"\nwindow 1 1 20 3\nframe single\ncolors D\n", 9,
     "no colour set is named \"D\""},
    {"MissingWindow", "topic \"TWO\"\nframe single\ncolors C\n", 6, "has no \"window\" line"},
    {"MissingFrame", "topic \"TWO\"\nwindow 1 1 20 3\ncolors C\n", 6, "has no \"frame\" line"},
    {"SecondWindow", "window 2 2 10 3\n", 6, "has a \"window\" line already (line 3)"},
    {"UnknownStatement", "windows 2 2 10 3\n", 6, "unknown statement \"windows\""},
    {"UnknownAttributeName", "|{bold}x\n", 6, "{bold} is neither"},
    {"SwitchNotClosed", "|{title x\n", 6, "a '{' without its '}'"},
    {"SwitchInsideLink", "|[ {title}ONE ]\n", 6, "a colour switch inside a link"},
    {"EmptyLink", "|[]\n", 6, "an empty link"},
    {"CloseWithoutOpen", "|x ] y\n", 6, "a ']' without its '['"},
    {"NestedLink", "|[ a [ b ] ]\n", 6, "a '[' inside a link"},
    {"TooManyFields", "|[ a |ONE| b | c ]\n", 6, "a link is [VISIBLE]"},
    {"UnknownEscape", "|a\\qb\n", 6, "unknown escape \\q"},
    {"ByteZero", "|a\\x00b\n", 6, "byte 0 starts a colour switch"},
    {"NoCodePageForm", "|price 5 €\n", 6, "U+20AC has no code page 437 form"},
    {"NotUtf8", "|caf\xE9\n", 6, "not UTF-8"},
    {"Tab", "|a\tb\n", 6, "a tab"},
    {"ContinuedLastTopic", "continued\n", 6, "the last topic cannot be continued"},
    {"HistoryPreviousOnTopicOne", "history previous\n", 6, "topic 1 has no topic before it"},
    {"NextFromTheLastTopic", "|[ On |#next]\n", 6, "the last topic has no next topic"},
    {"InitialLinkPastTheLinks", "initial-link 2\n|[ ONE ]\n", 6, "the topic has 1 link, no link 2"},
    {"BadKind", "kind sideways\n", 6, "kind is window, popup or a number"},
    {"BadFrame", "frame wavy\n", 6, "frame is single"},
    {"BadAttribute", "colors C text 1G2\n", 6, "\"1G2\" is no attribute"},
    {"ColorSetWithoutSelected", "color-set D frame 07 text 07 link 07\n", 6, "has no \"selected\" attribute"},
};

INSTANTIATE_TEST_SUITE_P(Sources, SourceErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

TEST(Compiler, ExpandedLineOfMoreThan110BytesIsRefused) {
  // 40 visible characters and 36 switches: 112 bytes.
  std::string line = "|";
  // Each pass adds one character and a switch of two bytes, 108 bytes in all; the last four x
  // bring 112.
  for (int i = 0; i < 36; ++i) line += "{title}x";
  line += "xxxx\n";
  // The window is 70 wide here, not kStart's 20, so the 40 characters fit and the byte limit is
  // the only one broken.
  const CompileResult result = CompileHelp({{"t.hsrc",
                                             "color-set C frame 07 text 07 link 70 selected 0F title 0E\n"
                                             "topic \"ONE\"\nwindow 1 1 70 3\nframe single\ncolors C\n" + line}});
  ASSERT_EQ(result.errors.size(), 1u) << Errors(result);
  EXPECT_EQ(result.errors[0].text(), "t.hsrc:6: the line takes 112 bytes with its colour switches, more than 110");
}

TEST(Compiler, ATopicOf256LinesIsRefusedAtTheLineTooMany) {
  std::string body;
  for (int i = 0; i < 256; ++i) body += "|x\n";
  const CompileResult result = Compile(kStart + body);
  ASSERT_EQ(result.errors.size(), 1u) << Errors(result);
  EXPECT_EQ(result.errors[0].line, 5 + 256);
  EXPECT_EQ(result.errors[0].message, "a topic holds at most 255 lines");
}

// The sources are read as one: the window line in second.hsrc still belongs to topic ONE of
// first.hsrc. A topic refused for its name is still checked for missing lines. The unknown link
// comes first, although only the end of the last source shows that no topic has that name, so the
// list goes by file and line.
TEST(Compiler, EveryErrorOfEverySourceIsReportedInOrder) {
  const CompileResult result = CompileHelp({
      {"first.hsrc", kStart + "|[ Nowhere ]\n|too wide for the window here\n"s},
      {"second.hsrc", "\nwindow 1 1 10 2\ntopic \"ONE\"\n"},
  });
  ASSERT_EQ(result.errors.size(), 7u) << Errors(result);
  EXPECT_EQ(Errors(result),
            "first.hsrc:6: no topic is named \"NOWHERE\"\n"
            "first.hsrc:7: the line is 28 characters wide, wider than its window (20)\n"
            "second.hsrc:2: the topic has a \"window\" line already (first.hsrc:3)\n"
            "second.hsrc:3: the name \"ONE\" is topic 1's already (first.hsrc:2)\n"
            "second.hsrc:3: the topic has no \"window\" line\n"
            "second.hsrc:3: the topic has no \"frame\" line\n"
            "second.hsrc:3: the topic has no \"colors\" line\n");
}

TEST(Compiler, EmptySourcesAndTextOutsideATopic) {
  EXPECT_EQ(Errors(Compile("")), "test.hsrc:1: the sources hold no topic\n");
  // Comment and blank lines count towards the line number, and the missing topic is reported at
  // the last line.
  EXPECT_EQ(Errors(Compile("# only a comment\n\n|a line\n")),
            "test.hsrc:3: \"|\" belongs to a topic: it comes after a topic line\n"
            "test.hsrc:3: the sources hold no topic\n");
}

TEST(Compiler, SelfDisplayingFormNeedsTheViewersTopicsAndTenMenuItems) {
  const std::string body = kStart + "|x\nmenu-item A About...\n"s;
  EXPECT_TRUE(Compile(body).ok());  // the plain form needs neither
  EXPECT_EQ(Errors(Compile(body, true)),
            "test.hsrc:7: the self-displaying form needs the viewer's key help (topic keys)\n"
            "test.hsrc:7: the self-displaying form needs the viewer's about page (topic about)\n"
            "test.hsrc:7: the menu has 1 items, not ten\n");
}

}  // namespace
}  // namespace quorbit
