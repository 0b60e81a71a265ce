/*
 * Reads bookmarks out of a document trailer, puts them back into one, and replaces files through a
 * temporary neighbour. SaveTrailer first makes sure the file still ends as it did when read, then
 * hands WriteAnew a body that copies the old content and adds the new trailer; WriteAnew does the
 * creating, committing, closing and renaming. DOS calls run inside Noted, which yields 0 or a
 * failure number, and later steps test that number before going on.
 */
#include "helpview/bookmarks.h"

#include <algorithm>
#include <functional>

#include "helpview/failures.h"
#include "helpview/leftovers.h"
#include "pc/ascii.h"
#include "pc/error_numbers.h"

namespace quorbit::helpview {

namespace {

constexpr long kChunk = 64 * 1024;
constexpr int kReadOnly = 0x01;
constexpr int kAnyFile = 0x27;  // find first: read-only, hidden, system and archive files

std::string Directory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::uint8_t> Bytes(const DocumentTrailer& trailer) {
  std::vector<std::uint8_t> out;
  AppendDocumentTrailer(out, trailer);
  return out;
}

}  // namespace

bool Exists(pc::Pc& pc, const std::string& path) {
  bool found = false;
  // found stays false when the search itself fails, so a failure reads as no file.
  Noted(pc.errors, [&] { found = pc.dos.findFirst(path, kAnyFile); });
  return found;
}

int WriteAll(pc::Pc& pc, int handle, const void* bytes, long count) {
  long wrote = 0;
  const int failure = Noted(pc.errors, [&] { wrote = pc.dos.write(handle, bytes, count); });
  // A short write raises no failure of its own, so the count is compared too.
  return failure != 0 ? failure : wrote != count ? pc::kErrorDiskFull : 0;
}

// Why creating or writing the new file failed, for the user.
std::string WhyNotWritten(int failure, const std::string& path) {
  switch (failure) {
    case pc::kErrorPathFileAccess:
      return "the directory " + Directory(path) + " may not be written to";
    case pc::kErrorPermissionDenied:
      return "the disk of " + Directory(path) + " is read-only";
    case pc::kErrorDiskFull:
      return "the disk is full";
    default:
      return FailureText(failure);
  }
}

std::vector<Bookmark> BookmarksOf(const DocumentTrailer& trailer) {
  // A count above six is damage: what the slots hold is nobody's bookmark.
  if (trailer.bookmarkCount > kBookmarkSlots) return {};
  return {trailer.bookmarks.begin(), trailer.bookmarks.begin() + trailer.bookmarkCount};
}

// Takes the trailer by value, so the caller's stays as it was and the fields not about bookmarks
// are carried over unchanged.
DocumentTrailer WithBookmarks(DocumentTrailer trailer, const std::vector<Bookmark>& marks) {
  const std::size_t count = std::min<std::size_t>(marks.size(), kBookmarkSlots);
  for (std::size_t i = 0; i < kBookmarkSlots; ++i) {
    Bookmark mark = i < count ? marks[i] : Bookmark{};
    // Pads a short name and cuts a long one to 20 characters; ShownName takes the padding off
    // again.
    mark.name.resize(kBookmarkNameLength, ' ');
    trailer.bookmarks[i] = mark;
  }
  trailer.bookmarkCount = static_cast<std::uint16_t>(count);
  return trailer;
}

std::string ShownName(const Bookmark& mark) { return std::string(pc::TrimRight(mark.name, " ")); }

bool CanReplace(pc::Pc& pc, const std::string& path, std::string& why) {
  int attributes = 0;
  // A file not made yet only needs its directory.
  if (Exists(pc, path)) {
    if (int failure = Noted(pc.errors, [&] { attributes = pc.dos.attributes(path); })) {
      why = FailureText(failure);
      return false;
    }
  }
  // For a file not made yet attributes is still 0, so the check goes on to the directory.
  if (attributes & kReadOnly) {
    why = "the file is read-only";
    return false;
  }
  std::string created;
  int handle = 0;
  // Really creates a file, since that shows whether the directory takes one; it is closed and
  // removed again below.
  if (int failure = Noted(pc.errors, [&] { handle = pc.dos.createUnique(Directory(path), created); })) {
    why = WhyNotWritten(failure, path);
    return false;
  }
  Noted(pc.errors, [&] {
    pc.dos.close(handle);
    pc.dos.remove(created);
  });
  return true;
}

int WriteAnew(pc::Pc& pc, const std::string& path, const std::string& modelFile,
              const std::function<int(int handle)>& body) {
  pc::Dos& dos = pc.dos;
  std::string created;
  int to = 0;
  if (int failure = Noted(pc.errors, [&] { to = dos.createUnique(Directory(path), created, modelFile); }))
    return failure;
  // The name stays noted while the file exists under it, and the destructor clears it only after
  // the removal or the rename.
  NoteNewFile(created);
  // Gone again on every way out but the rename, an exception's included.
  struct Removed {
    pc::Pc& pc;
    const std::string& created;
    bool renamed = false;
    ~Removed() {
      if (!renamed) Noted(pc.errors, [&] { pc.dos.remove(created); });
      NoteNewFile({});
    }
  } removed{pc, created};
  int failure = body(to);
  if (failure == 0) failure = Noted(pc.errors, [&] { dos.commit(to); });
  // Closed even after a failure; a failure to close counts only if nothing failed before, so the
  // first cause is the one reported.
  const int closing = Noted(pc.errors, [&] { dos.close(to); });
  if (failure == 0) failure = closing;
  // The rename comes last, so path is touched only once the new content is committed and closed.
  if (failure == 0) failure = Noted(pc.errors, [&] { dos.rename(created, path); });
  removed.renamed = failure == 0;
  return failure;
}

SaveOutcome SaveTrailer(pc::Pc& pc, const std::string& path, std::uint64_t size, const DocumentTrailer& before,
                        const DocumentTrailer& trailer) {
  pc::Dos& dos = pc.dos;
  int failure = 0;
  int attributes = 0;
  if ((failure = Noted(pc.errors, [&] { attributes = dos.attributes(path); })))
    return {false, "it cannot be read again: " + FailureText(failure)};
  if (attributes & kReadOnly) return {false, "the file is read-only"};

  int from = 0;
  if ((failure = Noted(pc.errors, [&] { from = dos.open(path, pc::OpenMode::Read); })))
    return {false, "it cannot be read again: " + FailureText(failure)};
  // Closes the old file on each return below; the check and the copy both read through this
  // handle.
  struct Closed {
    pc::Pc& pc;
    int handle;
    ~Closed() { Noted(pc.errors, [&] { pc.dos.close(handle); }); }
  } closed{pc, from};

  // Another program may have replaced the file since it was read.
  long now = 0;
  std::vector<std::uint8_t> last(kTrailerSize);
  failure = Noted(pc.errors, [&] { now = dos.size(from); });
  // The size is tested before the seek, so size - kTrailerSize cannot wrap below zero.
  if (failure == 0 && static_cast<std::uint64_t>(now) == size && size >= kTrailerSize) {
    failure = Noted(pc.errors, [&] {
      dos.seek(from, static_cast<long>(size - kTrailerSize));
      // A short read empties last, and the length test below then reports the file as changed.
      if (dos.read(from, last.data(), kTrailerSize) != kTrailerSize) last.clear();
    });
  }
  if (failure != 0) return {false, "it cannot be read again: " + FailureText(failure)};
  // Both trailers are compared as AppendDocumentTrailer writes them, not as raw file bytes.
  if (static_cast<std::uint64_t>(now) != size || last.size() != kTrailerSize ||
      Bytes(ParseDocumentTrailer(last.data())) != Bytes(before))
    return {false, "the file was changed by another program while it was shown"};

  // Everything in front of the trailer as it is, then the new trailer.
  failure = WriteAnew(pc, path, path, [&](int to) {
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kChunk));
    // The check left the handle at the end of the file, so the copy goes back to the start.
    int failed = Noted(pc.errors, [&] { dos.seek(from, 0); });
    for (std::uint64_t done = 0; failed == 0 && done < size - kTrailerSize;) {
      // A file of 100188 bytes has 100000 in front of its trailer, copied as 65536 and then 34464.
      const long want = static_cast<long>(std::min<std::uint64_t>(kChunk, size - kTrailerSize - done));
      long got = 0;
      failed = Noted(pc.errors, [&] { got = dos.read(from, chunk.data(), want); });
      if (failed == 0 && got != want) failed = pc::kErrorDeviceIo;  // shorter than it was a moment ago
      if (failed == 0) failed = WriteAll(pc, to, chunk.data(), want);
      done += static_cast<std::uint64_t>(want);
    }
    const std::vector<std::uint8_t> written = Bytes(trailer);
    if (failed == 0) failed = WriteAll(pc, to, written.data(), kTrailerSize);
    return failed;
  });
  if (failure != 0) return {false, WhyNotWritten(failure, path)};
  return {true, {}};
}

}  // namespace quorbit::helpview
