#pragma once
// The one entry of the help subsystem.
#include <string>
#include <vector>

#include "shared/context.h"

namespace quorbit {

// Shows topic of the help document fileName through the help viewer.
// result: 0 on entry opens the document for reading and writing, -99
// read-only; on return it is unchanged when help was shown, else the
// viewer's error code. A document that is found but cannot show the topic
// (damaged, unreadable, without that topic) does not hide the next place's:
// each place is tried until one shows it. When none does, unavailable (if
// given) gets a line for the user saying why; it is emptied otherwise.
void ShowHelp(Context& ctx, const std::string& fileName, int topic, int& result,
              std::string* unavailable = nullptr);

// Where a help document of that name is looked for, in order: as named (a
// bare name in the current directory), then, for a bare name, in each of
// the directories.
std::vector<std::string> HelpDocumentPlaces(const std::string& fileName,
                                            const std::vector<std::string>& directories);

// The directories of the copy installed with the program: beside the
// program (programPath, "" when unknown), then the data directory of the
// installed tree the program lies in, then the data directory it was built
// for.
std::vector<std::string> InstalledHelpDirectories(const std::string& programPath);

// The data directory (share/quorbit) of the installed tree that a program at
// programPath would lie in; "" when the path names no directory.
std::string InstalledDataDirectory(const std::string& programPath);

}  // namespace quorbit
