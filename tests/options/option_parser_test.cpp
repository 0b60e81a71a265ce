// The one reading of the programs' command lines: exact names, values from
// the next word, "--" and "-", and reading stopped at the first wrong word
// with what came before it kept, which is what each program's messages
// rest on.
#include "options/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbit::options {
namespace {

enum { kHelp = 1, kVersion, kOutput, kBehind };
constexpr Option kTable[] = {
    {kHelp, 'h', "help"}, {kVersion, 'V', "version"}, {kOutput, 'o', "output", true}, {kBehind, 0, "behind", true}};

using Problem = ParsedLine::Problem;

struct Case {
  std::vector<std::string> args;
  std::vector<std::pair<int, std::string>> given;
  std::vector<std::string> arguments;
  Problem problem = Problem::None;
  std::string word;
};

TEST(ParseOptions, EachWordAsTheProgramsReadIt) {
  const Case cases[] = {
      {{}, {}, {}},
      {{"-h"}, {{kHelp, ""}}, {}},
      {{"--version", "--help"}, {{kVersion, ""}, {kHelp, ""}}, {}},
      {{"help", "index"}, {}, {"help", "index"}},
      {{"#12", "-"}, {}, {"#12", "-"}},
      // A value is the next word, whatever it is.
      {{"-o", "OUT", "a.hsrc"}, {{kOutput, "OUT"}}, {"a.hsrc"}},
      {{"--output", "--help"}, {{kOutput, "--help"}}, {}},
      {{"--behind", "-", "-o", "--"}, {{kBehind, "-"}, {kOutput, "--"}}, {}},
      // After "--" every word is an argument, another "--" too.
      {{"--", "--help", "-x", "--"}, {}, {"--help", "-x", "--"}},
      {{"a", "--", "-o"}, {}, {"a", "-o"}},
      // Names are exact: no abbreviation, no joined value, no bundle, no
      // long name with one dash or a short one with two.
      {{"--he"}, {}, {}, Problem::UnknownOption, "--he"},
      {{"--help=yes"}, {}, {}, Problem::UnknownOption, "--help=yes"},
      {{"-oOUT"}, {}, {}, Problem::UnknownOption, "-oOUT"},
      {{"-hV"}, {}, {}, Problem::UnknownOption, "-hV"},
      {{"-help"}, {}, {}, Problem::UnknownOption, "-help"},
      {{"--h"}, {}, {}, Problem::UnknownOption, "--h"},
      {{"-b"}, {}, {}, Problem::UnknownOption, "-b"},
      {{"---help"}, {}, {}, Problem::UnknownOption, "---help"},
      // Reading stops at the first wrong word; what came before it is kept.
      {{"a", "--help", "--bogus", "b", "-x"}, {{kHelp, ""}}, {"a"}, Problem::UnknownOption, "--bogus"},
      {{"a.hsrc", "-o"}, {}, {"a.hsrc"}, Problem::MissingValue, "-o"},
      {{"--behind"}, {}, {}, Problem::MissingValue, "--behind"},
  };
  for (const Case& c : cases) {
    const ParsedLine line = ParseOptions(c.args, kTable);
    std::vector<std::pair<int, std::string>> given;
    for (const ParsedLine::Given& g : line.given) given.emplace_back(g.id, g.value);
    const std::string args = ::testing::PrintToString(c.args);
    EXPECT_EQ(given, c.given) << args;
    EXPECT_EQ(line.arguments, c.arguments) << args;
    EXPECT_EQ(line.problem, c.problem) << args;
    EXPECT_EQ(line.word, c.word) << args;
  }
}

TEST(ParseOptions, TheFirstAskedAndTheLastValueGiven) {
  const ParsedLine line = ParseOptions({"-o", "A", "--version", "-h", "--output", "B"}, kTable);
  EXPECT_EQ(line.first({kHelp, kVersion}), kVersion);
  EXPECT_EQ(line.first({kHelp}), kHelp);
  EXPECT_EQ(line.first({kBehind}), 0);
  EXPECT_EQ(line.last(kOutput), "B");
  EXPECT_EQ(line.last(kBehind), std::nullopt);
  EXPECT_EQ(ParseOptions({"--behind", ""}, kTable).last(kBehind), "") << "given, if empty";
}

}  // namespace
}  // namespace quorbit::options
