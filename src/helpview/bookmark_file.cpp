/*
 * Keeps a document's bookmarks in a separate small file when the document itself is not to be
 * rewritten. The file's path is built from the data directory and the document's path. Reading and
 * writing go through a whole trailer in memory, of which only the part from the bookmark count on
 * is stored, so the trailer's own parser and writer serve here too. Failures come back as a value
 * or as text for the user.
 */
#include "helpview/bookmark_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>

#include "help/help.h"
#include "helpview/failures.h"

namespace quorbit::helpview {

namespace {

constexpr int kReadOnly = 0x01;
// Where the count stands in the trailer: the file holds the trailer's bytes
// from there on.
constexpr int kCountAt = kTrailerSize - kBookmarkFileSize;

std::string Parent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// FNV-1a, 64 bits: a short name for a path that stays the same across runs.
std::uint64_t PathHash(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : path) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

std::string UserDataDirectory(const char* xdgDataHome, const char* home) {
  // An empty or relative value fails the test for a leading slash and counts as unset.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/quorbit";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/quorbit";
  return {};
}

std::string BookmarkFilePath(const std::string& dataDirectory, const std::string& documentPath) {
  // Sixteen hex digits and the terminating zero; the hash keeps documents of the same name in
  // different directories apart.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PathHash(documentPath)));
  const std::string name = documentPath.substr(documentPath.find_last_of('/') + 1);
  return dataDirectory + "/" + name + "." + hash + ".bookmarks";
}

bool InstalledFile(const std::string& path) {
  const std::string data = InstalledDataDirectory(path);
  struct stat st {};
  return !data.empty() && ::stat((data + "/QUORBIT.HYP").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WritableFile(pc::Pc& pc, const std::string& path) {
  int attributes = 0;
  if (Noted(pc.errors, [&] { attributes = pc.dos.attributes(path); }) != 0 || (attributes & kReadOnly)) return false;
  // The directory counts as well, because the new file is made beside the old one and renamed over
  // it.
  return ::access(path.c_str(), W_OK) == 0 && ::access(Parent(path).c_str(), W_OK) == 0;
}

bool ReadBookmarkFile(pc::Pc& pc, const std::string& path, std::vector<Bookmark>& marks) {
  marks.clear();
  if (!Exists(pc, path)) return false;
  std::vector<std::uint8_t> trailer(kTrailerSize);
  long size = 0, got = 0;
  Noted(pc.errors, [&] {
    const int handle = pc.dos.open(path, pc::OpenMode::Read);
    if (handle == 0) return;
    size = pc.dos.size(handle);
    // A file of another length is not read: got stays 0, marks stays empty and the result is still
    // true, since the file exists.
    if (size == kBookmarkFileSize) got = pc.dos.read(handle, trailer.data() + kCountAt, kBookmarkFileSize);
    pc.dos.close(handle);
  });
  if (got == kBookmarkFileSize) marks = BookmarksOf(ParseDocumentTrailer(trailer.data()));
  return true;
}

bool PrepareBookmarkFile(pc::Pc& pc, const std::string& path, std::string& why) {
  const std::string directory = Parent(path);
  // For the directory /a/b this makes /a, then /a/b; one that already exists is no failure.
  for (std::size_t end = 1; end <= directory.size(); ++end) {
    if (end < directory.size() && directory[end] != '/') continue;
    const std::string above = directory.substr(0, end);
    if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "the directory " + above + " cannot be made";
      return false;
    }
  }
  return CanReplace(pc, path, why);
}

SaveOutcome WriteBookmarkFile(pc::Pc& pc, const std::string& path, const std::vector<Bookmark>& marks) {
  std::string why;
  if (!PrepareBookmarkFile(pc, path, why)) return {false, why};
  std::vector<std::uint8_t> bytes;
  // Only the bytes from kCountAt on are written, so the front of this blank trailer never reaches
  // the disk.
  AppendDocumentTrailer(bytes, WithBookmarks(DocumentTrailer{}, marks));
  const int failure = WriteAnew(pc, path, {}, [&](int handle) {
    return WriteAll(pc, handle, bytes.data() + kCountAt, kBookmarkFileSize);
  });
  if (failure != 0) return {false, WhyNotWritten(failure, path)};
  return {true, {}};
}

}  // namespace quorbit::helpview
