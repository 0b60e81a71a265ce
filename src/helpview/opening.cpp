#include "helpview/opening.h"

#include <filesystem>

#include "helpview/command_line.h"
#include "helpview/failures.h"

namespace quorbit::helpview {

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

std::string Joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
  return text;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Opening Invalid() { return {false, kFailed, kInvalidDocumentMessage}; }

}  // namespace

Opening OpenDocumentToShow(pc::Pc&, HelpDocument& doc, const std::string& own,
                           const std::vector<std::string>& words, StandAloneSetup& setup) {
  if (!own.empty() && OpenForViewing(doc, own) == 0 && doc.trailerFound) {
    setup.documentPath = own;
    setup.title = BaseName(own);
    setup.topic = Joined(words, 0);
    return {true, 0, {}};
  }
  CloseDocument(doc);
  // A program file that cannot even be read is damaged.
  if (own.empty() || CarriesDocument(own).value_or(true)) return Invalid();
  if (words.empty())
    return {false, kWrongUsage,
            "quorbit-help: this viewer carries no document: name one (quorbit-help DOCUMENT [TOPIC])"};
  // Bookmarks go into the file itself, not over a link to it.
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(words[0], ec);
  setup.documentPath = ec ? words[0] : real.string();
  setup.title = BaseName(setup.documentPath);
  setup.topic = Joined(words, 1);
  const int opened = OpenForViewing(doc, setup.documentPath);
  if (opened == kInvalidDocument) return Invalid();
  if (opened != 0) return {false, kFailed, "quorbit-help: cannot open " + words[0] + ": " + FailureText(opened)};
  return {true, 0, {}};
}

}  // namespace quorbit::helpview
