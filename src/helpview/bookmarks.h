#pragma once
// The bookmarks a self-displaying document keeps in its trailer, and the
// trailer written back into the file.
//
// A running program's own file cannot be opened for writing here, and
// writing into a file in place loses it when the disk fails half-way: the
// whole file is written anew beside the old one, committed to the disk and
// renamed over it, its mode kept. When that cannot be done the old file
// stays as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "help/document_format.h"
#include "pc/pc.h"

namespace quorbit::helpview {

inline constexpr int kBookmarkNameLength = 20;

// The bookmarks in use (a count above six counts six).
std::vector<Bookmark> BookmarksOf(const DocumentTrailer& trailer);
// The trailer holding these bookmarks (the first six), the other slots
// blank.
DocumentTrailer WithBookmarks(DocumentTrailer trailer, const std::vector<Bookmark>& marks);
// A bookmark's name without the spaces that fill it up.
std::string ShownName(const Bookmark& mark);

struct SaveOutcome {
  bool saved = false;
  std::string why;  // when not saved: why, in a sentence's middle
};

// Whether the file at path could be written anew now: it is not read-only
// and a new file can be made beside it (and is removed again). why tells
// what stands in the way.
bool CanReplace(pc::Pc& pc, const std::string& path, std::string& why);

// Writes the file at path anew with `trailer` as its last 188 bytes. The
// file must still be as it was read: `size` bytes ending in `before`.
SaveOutcome SaveTrailer(pc::Pc& pc, const std::string& path, std::uint64_t size, const DocumentTrailer& before,
                        const DocumentTrailer& trailer);

}  // namespace quorbit::helpview
