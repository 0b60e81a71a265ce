#pragma once
// The command line of each of the programs, read one way: an option by its
// exact name (-h or --help; no abbreviation, no value joined to it), an
// option's value the word after it whatever that is, "--" the end of the
// options, and "-" and every other word an argument. Reading stops at the
// first word that is wrong, so each program can name the first wrong word
// in its own words.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit::options {

struct Option {
  int id = 0;                 // what the program calls it; not 0
  char shortName = 0;         // 'h' for -h; 0: none
  std::string_view longName;  // "help" for --help; empty: none
  bool takesValue = false;    // the next word is its value
};

struct ParsedLine {
  struct Given {
    int id = 0;
    std::string value;  // for an option that takes one
  };
  enum class Problem { None, UnknownOption, MissingValue };

  std::vector<Given> given;            // the options read, in order
  std::vector<std::string> arguments;  // the other words read, in order
  Problem problem = Problem::None;     // why reading stopped early
  std::string word;                    // the word that is wrong

  // Which of the options named was given first; 0 when none was.
  int first(std::initializer_list<int> ids) const;
  // The value the option was given last; nothing when it was not given.
  std::optional<std::string> last(int id) const;
};

ParsedLine ParseOptions(const std::vector<std::string>& args, std::span<const Option> table);

}  // namespace quorbit::options
