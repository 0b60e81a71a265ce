// Find first on the host: a name, or a pattern with DOS wild cards, in one
// directory.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/dos_host.h"
#include "pc/errors.h"

namespace quorbit::pc {

namespace {

using host::AttributesOf;
using host::BaseName;
using host::Fail;
using host::Parent;

// DOS wild cards: * any run of characters, ? one character. Case matters,
// as it does to the host's file system. A name without an extension also
// matches a pattern ending in ".*", so "*.*" finds every file, as on DOS.
bool WildMatch(const char* p, const char* n) {
  for (; *p; ++p, ++n) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (const char* s = n; *s; ++s)
        if (WildMatch(p + 1, s)) return true;
      return WildMatch(p + 1, n + std::strlen(n));
    }
    if (!*n) return false;
    if (*p != '?' && *p != *n) return false;
  }
  return *n == 0;
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  if (WildMatch(pattern.c_str(), name.c_str())) return true;
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return WildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

// Hidden, system and directory entries are found only when asked for;
// read-only and archive ones always.
bool WithinMask(int attributes, int mask) { return (attributes & 0x16 & ~mask) == 0; }

}  // namespace

bool Dos::findFirst(const std::string& path, int attributeMask, FindResult* found) {
  return errors_.guarded(
      [&]() -> bool {
        checkFault(path);
        const std::string directory = Parent(path);
        const std::string pattern = BaseName(path);
        if (pattern.empty()) return false;
        // A missing or unreadable directory finds nothing, as DOS reports
        // "no more files"; only faults of the disk reach the error path.
        auto quiet = [](int err) {
          return err == ENOENT || err == ENOTDIR || err == EACCES || err == ENAMETOOLONG ||
                 err == ELOOP;
        };
        auto report = [&](const std::string& name, const struct stat& st) {
          const int attributes = AttributesOf(name, st);
          if (!WithinMask(attributes, attributeMask)) return false;
          if (found) *found = FindResult{name, attributes, static_cast<long>(st.st_size)};
          return true;
        };
        if (pattern.find_first_of("*?") == std::string::npos) {
          struct stat st {};
          if (::stat(path.c_str(), &st) != 0) {
            if (quiet(errno)) return false;
            Fail(errno, path, false, false);
          }
          return report(pattern, st);
        }
        DIR* dir = ::opendir(directory.c_str());
        if (!dir) {
          if (quiet(errno)) return false;
          Fail(errno, directory, false, false);
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        const int readError = errno;
        ::closedir(dir);
        if (readError != 0) Fail(readError, directory, false, false);
        // Directory order is the file system's; sorted, the first match is
        // the same on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
          if (name == "." || name == ".." || !NameMatches(pattern, name)) continue;
          struct stat st {};
          const std::string full = directory == "/" ? "/" + name : directory + "/" + name;
          if (::stat(full.c_str(), &st) != 0) continue;
          if (report(name, st)) return true;
        }
        return false;
      },
      false);
}

}  // namespace quorbit::pc
