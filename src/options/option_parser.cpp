/*
 * Sorts a program's words into options and arguments against a table the caller supplies, then
 * answers questions about the result. ParseOptions walks the words once and asks Find about each
 * one that looks like an option. On a problem it returns at once, with everything read before the
 * wrong word still in the result.
 */
#include "options/option_parser.h"

#include <algorithm>
#include <utility>

namespace quorbit::options {

namespace {

// Expects a word of at least two characters that starts with '-', which ParseOptions ensures.
// Names must match whole, so "--help=x" finds nothing.
const Option* Find(std::string_view word, std::span<const Option> table) {
  const bool isLong = word.size() > 2 && word[1] == '-';
  if (!isLong && word.size() != 2) return nullptr;  // "-xy" is no short option
  for (const Option& option : table) {
    if (isLong ? !option.longName.empty() && word.substr(2) == option.longName
               : option.shortName != 0 && word[1] == option.shortName)
      return &option;
  }
  return nullptr;
}

}  // namespace

// The order on the command line decides, not the order of ids.
int ParsedLine::first(std::initializer_list<int> ids) const {
  for (const Given& g : given)
    if (std::find(ids.begin(), ids.end(), g.id) != ids.end()) return g.id;
  return 0;
}

std::optional<std::string> ParsedLine::last(int id) const {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    if (g->id == id) return g->value;
  return std::nullopt;
}

ParsedLine ParseOptions(const std::vector<std::string>& args, std::span<const Option> table) {
  ParsedLine line;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (options && word == "--") {
      options = false;
      continue;
    }
    // An empty word and a lone "-" are too short to be options and land here too.
    if (!options || word.size() < 2 || word[0] != '-') {
      line.arguments.push_back(word);
      continue;
    }
    const Option* option = Find(word, table);
    if (option == nullptr) {
      line.problem = ParsedLine::Problem::UnknownOption;
      line.word = word;
      return line;
    }
    ParsedLine::Given given{option->id, {}};
    if (option->takesValue) {
      if (i + 1 >= args.size()) {
        line.problem = ParsedLine::Problem::MissingValue;
        line.word = word;
        return line;
      }
      // Advancing i keeps the loop from reading the value as a word of its own, so even "--" can
      // be a value.
      given.value = args[++i];
    }
    line.given.push_back(std::move(given));
  }
  return line;
}

}  // namespace quorbit::options
