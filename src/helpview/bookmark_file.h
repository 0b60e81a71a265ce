#pragma once
// The bookmarks of a document whose own file is not the user's to write (an
// installed copy, one that belongs to another user or is read-only, one
// reached through a planted link): kept in a small file of the user's own,
// in the data directory, one file for each document by its path, read back
// at the next start. The file holds what the trailer holds from its
// bookmark count on: the count and the six slots, 158 bytes.
#include <string>
#include <vector>

#include "document/document_format.h"
#include "helpview/bookmarks.h"
#include "pc/pc.h"

namespace quorbit::helpview {

inline constexpr int kBookmarkFileSize = 2 + kBookmarkSlots * kBookmarkSize;

// The user's data directory for Quorbit: $XDG_DATA_HOME/quorbit when that
// is an absolute path, else $HOME/.local/share/quorbit; "" when neither is
// known. The values are the variables' (nullptr when unset).
std::string UserDataDirectory(const char* xdgDataHome, const char* home);

// Where the bookmarks of the document at documentPath (an absolute path)
// are kept in dataDirectory: its name and a hash of its path.
std::string BookmarkFilePath(const std::string& dataDirectory, const std::string& documentPath);

// Whether the file at path is part of an installed tree: it lies in a bin
// folder whose share/quorbit holds the installed help document, as a
// package or `cmake --install` puts it.
bool InstalledFile(const std::string& path);

// Whether the user may write the file at path anew: it is not read-only
// and both it and its directory are the user's to write.
bool WritableFile(pc::Pc& pc, const std::string& path);

// The bookmarks kept at path: false when there is no such file; a damaged
// one (of another length, or a count above six) holds none.
bool ReadBookmarkFile(pc::Pc& pc, const std::string& path, std::vector<Bookmark>& marks);

// Makes the directory of path (and those above it that are missing, mode
// 0700), then checks that a file can be made there; why tells what stands in
// the way.
bool PrepareBookmarkFile(pc::Pc& pc, const std::string& path, std::string& why);

// Writes marks to path anew.
SaveOutcome WriteBookmarkFile(pc::Pc& pc, const std::string& path, const std::vector<Bookmark>& marks);

}  // namespace quorbit::helpview
