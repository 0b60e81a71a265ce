// The help entry: finds the document and runs the viewer on it.
#include "help/help.h"

#include "help/viewer.h"
#include "pc/error_numbers.h"

namespace quorbit {

namespace {

constexpr int kResultReadOnly = -99;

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
  const auto slash = programPath.find_last_of('/');
  if (slash != std::string::npos) directories.push_back(slash == 0 ? "/" : programPath.substr(0, slash));
#ifdef QUORBIT_DATA_DIR
  directories.emplace_back(QUORBIT_DATA_DIR);
#endif
  return directories;
}

void ShowHelp(Context& ctx, const std::string& fileName, int topic, int& result) {
  const DocumentAccess access = result == kResultReadOnly ? DocumentAccess::ReadOnly : DocumentAccess::ReadWrite;
  int code = pc::kErrorFileNotFound;
  // The current directory first; the copy installed with the program when
  // there is none there.
  for (const std::string& place : HelpDocumentPlaces(fileName, ctx.helpDirectories)) {
    code = RunHelpViewer(ctx, place, access, topic);
    if (code != pc::kErrorFileNotFound) break;
  }
  if (code != 0) result = code;
}

}  // namespace quorbit
