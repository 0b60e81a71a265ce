// The header of topic numbers that quorbit-author writes for a program
// that opens its own help at a topic.
#include "authoring/topics_header.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbit {
namespace {

// A topic of the smallest form the compiler takes.
std::string Topic(const std::string& name) {
  return "topic \"" + name + "\"\nwindow 1 1 20 1\nframe single\ncolors C\n|text\n";
}

CompileResult Compile(const std::string& topics) {
  return CompileHelp({{"test.hsrc", "color-set C frame 07 text 07 link 70 selected 0F\n" + topics}});
}

// One message per line; an empty string stands for no errors.
std::string Errors(const std::vector<SourceError>& errors) {
  std::string out;
  for (const SourceError& e : errors) out += e.text() + "\n";
  return out;
}

TEST(TopicsHeader, AConstantIsTheNamesRunsOfLettersAndDigitsCapitalised) {
  struct Case {
    std::string name, constant;
  };
  // A run gets a capital first and small letters after it, and whatever stands between runs drops
  // out: A-B and two blanks before C give kABC. In 3D the digit takes the first place, so the D
  // becomes small. Without a run the constant is empty.
  const Case cases[] = {
      {"F1 CALCULATE BASE", "kF1CalculateBase"},
      {"QUORBIT HELP", "kQuorbitHelp"},
      {"USING FKEYS", "kUsingFkeys"},
      {"A-B  C", "kABC"},
      {"3D VIEW", "k3dView"},
      {"CAF\x90 NOIR", "kCafNoir"},  // code page 437's É stands in no name of C++
      {"--", ""},
      {"\x90", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TopicConstant(c.name), c.constant) << c.name;
}

TEST(TopicsHeader, NamesEachTopicsNumberAsTheSourcesHaveIt) {
  const CompileResult result = Compile(Topic("ONE") + Topic("HELP INDEX"));
  ASSERT_TRUE(result.ok()) << Errors(result.errors);
  const TopicsHeader header = MakeTopicsHeader(result.topics);
  EXPECT_EQ(Errors(header.errors), "");
  EXPECT_EQ(header.text,
            "#pragma once\n"
            "// The topic numbers of a help document, named after its topics: written\n"
            "// by quorbit-author --topics-header from the document's sources.\n"
            "\n"
            "namespace quorbit::topics {\n"
            "\n"
            "inline constexpr int kOne = 1;\n"
            "inline constexpr int kHelpIndex = 2;\n"
            "\n"
            "}  // namespace quorbit::topics\n");

  // The same topics the other way round: the numbers go with the names.
  const CompileResult swapped = Compile(Topic("HELP INDEX") + Topic("ONE"));
  ASSERT_TRUE(swapped.ok()) << Errors(swapped.errors);
  // Copies the text out of a temporary header, which is gone after this statement.
  const std::string text = MakeTopicsHeader(swapped.topics).text;
  EXPECT_NE(text.find("inline constexpr int kHelpIndex = 1;\ninline constexpr int kOne = 2;\n"), std::string::npos)
      << text;
}

TEST(TopicsHeader, ANameWithoutAConstantOrWithAnotherTopicsIsAnErrorAtItsLine) {
  const CompileResult result = Compile(Topic("A B") + Topic("--") + Topic("A-B"));
  ASSERT_TRUE(result.ok()) << Errors(result.errors);
  const TopicsHeader header = MakeTopicsHeader(result.topics);
  EXPECT_EQ(Errors(header.errors),
            "test.hsrc:7: the topic's name has no letter or digit to name its constant after\n"
            "test.hsrc:12: the topic's name gives the constant kAB, which topic 1 has already (line 2)\n");
  // One bad name withholds the whole header, the good kAB included.
  EXPECT_EQ(header.text, "");
}

TEST(TopicsHeader, TheCompilerGivesNoTopicsWhenTheSourcesHaveErrors) {
  // ONE is valid by itself; the link to a missing topic is enough to empty the list.
  const CompileResult result = Compile(Topic("ONE") + "|[ NOWHERE ]\n");
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.topics.empty());
}

}  // namespace
}  // namespace quorbit
