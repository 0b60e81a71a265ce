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

// Why a document named on the command line could not be opened: what the
// name leads to when it is no file (where the open only knows "not found"
// or "access denied"), else the failure.
std::string WhatStandsThere(const std::string& path, int failure) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (ec) return FailureText(failure);
  const fs::file_status target = fs::status(path, ec);
  if (ec == std::errc::too_many_symbolic_link_levels) return "it is a symbolic link that leads round in a loop";
  if (fs::is_symlink(link) && target.type() == fs::file_type::not_found) return "it is a symbolic link to nothing";
  switch (target.type()) {
    case fs::file_type::directory:
      return "it is a directory";
    case fs::file_type::fifo:
      return "it is a FIFO (a named pipe)";
    case fs::file_type::socket:
      return "it is a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "it is a device";
    default:
      return FailureText(failure);
  }
}

Opening Invalid() { return {false, kFailed, kInvalidDocumentMessage}; }

}  // namespace

Opening OpenDocumentToShow(pc::Pc& pc, HelpDocument& doc, const std::string& own,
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
  // Bookmarks go into the file itself, not over a link to it; never through
  // a link someone else may have planted.
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(words[0], ec);
  setup.documentPath = ec ? words[0] : real.string();
  setup.title = BaseName(setup.documentPath);
  setup.topic = Joined(words, 1);
  setup.plantedLink = pc.dos.plantedLink(words[0]);
  const int opened = OpenForViewing(doc, setup.documentPath);
  if (opened == kInvalidDocument) return Invalid();
  if (opened != 0) return {false, kFailed, "quorbit-help: cannot open " + words[0] + ": " + WhatStandsThere(words[0], opened)};
  return {true, 0, {}};
}

}  // namespace quorbit::helpview
