#include "helpview/bookmarks.h"

#include <algorithm>

#include "helpview/failures.h"
#include "pc/ascii.h"
#include "pc/error_numbers.h"

namespace quorbit::helpview {

namespace {

constexpr long kChunk = 64 * 1024;
constexpr int kReadOnly = 0x01;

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

}  // namespace

std::vector<Bookmark> BookmarksOf(const DocumentTrailer& trailer) {
  const int count = std::min<int>(trailer.bookmarkCount, kBookmarkSlots);
  return {trailer.bookmarks.begin(), trailer.bookmarks.begin() + count};
}

DocumentTrailer WithBookmarks(DocumentTrailer trailer, const std::vector<Bookmark>& marks) {
  const std::size_t count = std::min<std::size_t>(marks.size(), kBookmarkSlots);
  for (std::size_t i = 0; i < kBookmarkSlots; ++i) {
    Bookmark mark = i < count ? marks[i] : Bookmark{};
    mark.name.resize(kBookmarkNameLength, ' ');
    trailer.bookmarks[i] = mark;
  }
  trailer.bookmarkCount = static_cast<std::uint16_t>(count);
  return trailer;
}

std::string ShownName(const Bookmark& mark) { return std::string(pc::TrimRight(mark.name, " ")); }

bool CanReplace(pc::Pc& pc, const std::string& path, std::string& why) {
  int attributes = 0;
  if (int failure = Noted(pc.errors, [&] { attributes = pc.dos.attributes(path); })) {
    why = FailureText(failure);
    return false;
  }
  if (attributes & kReadOnly) {
    why = "the file is read-only";
    return false;
  }
  std::string created;
  int handle = 0;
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
  auto closeFrom = [&] { Noted(pc.errors, [&] { dos.close(from); }); };

  // Another program may have replaced the file since it was read.
  long now = 0;
  std::vector<std::uint8_t> last(kTrailerSize);
  failure = Noted(pc.errors, [&] { now = dos.size(from); });
  if (failure == 0 && static_cast<std::uint64_t>(now) == size && size >= kTrailerSize) {
    failure = Noted(pc.errors, [&] {
      dos.seek(from, static_cast<long>(size - kTrailerSize));
      if (dos.read(from, last.data(), kTrailerSize) != kTrailerSize) last.clear();
    });
  }
  if (failure != 0) {
    closeFrom();
    return {false, "it cannot be read again: " + FailureText(failure)};
  }
  if (static_cast<std::uint64_t>(now) != size || last.size() != kTrailerSize ||
      Bytes(ParseDocumentTrailer(last.data())) != Bytes(before)) {
    closeFrom();
    return {false, "the file was changed by another program while it was shown"};
  }

  std::string created;
  int to = 0;
  if ((failure = Noted(pc.errors, [&] { to = dos.createUnique(Directory(path), created, path); }))) {
    closeFrom();
    return {false, WhyNotWritten(failure, path)};
  }
  // Everything in front of the trailer as it is, then the new trailer.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kChunk));
  failure = Noted(pc.errors, [&] { dos.seek(from, 0); });
  for (std::uint64_t done = 0; failure == 0 && done < size - kTrailerSize;) {
    const long want = static_cast<long>(std::min<std::uint64_t>(kChunk, size - kTrailerSize - done));
    long got = 0, wrote = 0;
    failure = Noted(pc.errors, [&] { got = dos.read(from, chunk.data(), want); });
    if (failure == 0 && got != want) failure = pc::kErrorDeviceIo;  // shorter than it was a moment ago
    if (failure == 0) failure = Noted(pc.errors, [&] { wrote = dos.write(to, chunk.data(), want); });
    if (failure == 0 && wrote != want) failure = pc::kErrorDiskFull;
    done += static_cast<std::uint64_t>(want);
  }
  const std::vector<std::uint8_t> written = Bytes(trailer);
  if (failure == 0) {
    long wrote = 0;
    failure = Noted(pc.errors, [&] { wrote = dos.write(to, written.data(), kTrailerSize); });
    if (failure == 0 && wrote != kTrailerSize) failure = pc::kErrorDiskFull;
  }
  if (failure == 0) failure = Noted(pc.errors, [&] { dos.commit(to); });
  const int closing = Noted(pc.errors, [&] { dos.close(to); });
  if (failure == 0) failure = closing;
  closeFrom();
  if (failure == 0) failure = Noted(pc.errors, [&] { dos.rename(created, path); });
  if (failure != 0) {
    Noted(pc.errors, [&] { dos.remove(created); });
    return {false, WhyNotWritten(failure, path)};
  }
  return {true, {}};
}

}  // namespace quorbit::helpview
