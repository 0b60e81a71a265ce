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
#include <functional>
#include <string>
#include <vector>

#include "document/document_format.h"
#include "pc/pc.h"

namespace quorbit::helpview {

inline constexpr int kBookmarkNameLength = 20;

// The bookmarks in use; none when the count is above six, which only a
// damaged trailer has.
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

// Whether the file at path could be written anew now (or made, when there
// is none yet): it is not read-only and a new file can be made beside it
// (and is removed again). why tells what stands in the way.
bool CanReplace(pc::Pc& pc, const std::string& path, std::string& why);

// Writes the file at path anew beside it, as body fills the new file (its
// handle given), commits it to the disk and renames it over path; the new
// file gets modelFile's mode ("": the usual one). On a failure path stays as
// it was and no new file is left behind, nor when a signal ends the viewer
// meanwhile. 0 or the failure's DOS number.
int WriteAnew(pc::Pc& pc, const std::string& path, const std::string& modelFile,
              const std::function<int(int handle)>& body);
// Whether a file (of any attributes) is at path.
bool Exists(pc::Pc& pc, const std::string& path);
// count bytes to the open handle: 0, or the failure (a short write is a full
// disk).
int WriteAll(pc::Pc& pc, int handle, const void* bytes, long count);
// Why a file could not be written anew, in a sentence's middle.
std::string WhyNotWritten(int failure, const std::string& path);

// Writes the file at path anew with `trailer` as its last 188 bytes. The
// file must still be as it was read: `size` bytes ending in `before`.
SaveOutcome SaveTrailer(pc::Pc& pc, const std::string& path, std::uint64_t size, const DocumentTrailer& before,
                        const DocumentTrailer& trailer);

}  // namespace quorbit::helpview
