// The help entry: finds the document and runs the viewer on it.
#include "help/help.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "help/viewer.h"
#include "pc/error_numbers.h"

namespace quorbit {

namespace {

constexpr int kResultReadOnly = -99;

// directory + "/" + relative with each leading "../" taking one name off
// directory ("/usr/bin" and "../share/quorbit" give "/usr/share/quorbit").
// The program's own path has no links or dots left in it.
std::string Beneath(std::string directory, std::string_view relative) {
  while (relative.substr(0, 3) == "../" || relative == "..") {
    const auto slash = directory.find_last_of('/');
    directory.erase(slash == std::string::npos || slash == 0 ? std::min<std::size_t>(directory.size(), 1) : slash);
    relative.remove_prefix(std::min<std::size_t>(relative.size(), 3));
  }
  if (relative.empty()) return directory.empty() ? "/" : directory;
  return directory + (directory.empty() || directory.back() != '/' ? "/" : "") + std::string(relative);
}

bool NotThere(int code) { return code == pc::kErrorFileNotFound || code == pc::kErrorPathNotFound; }

std::string UnavailableText(const std::string& fileName, int code, int topic) {
  const std::string start = "Help is not available: " + fileName;
  if (NotThere(code)) return start + " was not found.";
  if (code == kTopicOutOfRange) return start + " has no topic " + std::to_string(topic) + ".";
  if (code < 0) return start + " is damaged.";
  return start + " cannot be read (error " + std::to_string(code) + ").";
}

}  // namespace

std::vector<std::string> HelpDocumentPlaces(const std::string& fileName,
                                            const std::vector<std::string>& directories) {
  std::vector<std::string> places{fileName};
  if (fileName.empty() || fileName.find('/') != std::string::npos) return places;
  for (const std::string& directory : directories)
    if (!directory.empty()) places.push_back(directory + (directory.back() == '/' ? "" : "/") + fileName);
  return places;
}

std::vector<std::string> InstalledHelpDirectories(const std::string& programPath) {
  std::vector<std::string> directories;
  auto add = [&](std::string directory) {
    for (const std::string& known : directories)
      if (known == directory) return;
    directories.push_back(std::move(directory));
  };
  const auto slash = programPath.find_last_of('/');
  if (slash != std::string::npos) {
    add(slash == 0 ? "/" : programPath.substr(0, slash));
    // The data directory as seen from the installed program, so that a tree
    // installed under another prefix, or unpacked anywhere, finds its own.
    if (std::string data = InstalledDataDirectory(programPath); !data.empty()) add(std::move(data));
  }
#ifdef QUORBIT_DATA_DIR
  add(QUORBIT_DATA_DIR);
#endif
  return directories;
}

std::string InstalledDataDirectory(const std::string& programPath) {
  const auto slash = programPath.find_last_of('/');
  if (slash == std::string::npos) return {};
#ifdef QUORBIT_DATA_DIR_FROM_BIN
  return Beneath(slash == 0 ? "/" : programPath.substr(0, slash), QUORBIT_DATA_DIR_FROM_BIN);
#else
  return {};
#endif
}

void ShowHelp(Context& ctx, const std::string& fileName, int topic, int& result, std::string* unavailable) {
  const DocumentAccess access = result == kResultReadOnly ? DocumentAccess::ReadOnly : DocumentAccess::ReadWrite;
  // The current directory first, then the copies installed with the
  // program. What kept the first document found from showing the topic
  // says more than the places where there was none.
  int code = pc::kErrorFileNotFound;
  for (const std::string& place : HelpDocumentPlaces(fileName, ctx.helpDirectories)) {
    const HelpViewerRun run = RunHelpViewer(ctx, place, access, topic);
    if (run.shown) {
      if (unavailable) unavailable->clear();
      if (run.code != 0) result = run.code;
      return;
    }
    if (!NotThere(code) || NotThere(run.code)) continue;
    code = run.code;
  }
  result = code;
  if (unavailable) *unavailable = UnavailableText(fileName, code, topic);
}

}  // namespace quorbit
