// The kernel's protected-symlinks rule, kept by the program itself where
// the machine leaves it off (fs.protected_symlinks = 0): in a directory that
// others may write to, a symbolic link is followed only when it belongs to
// the user or to the directory's owner. Anybody could have planted any
// other link there, pointing at one of the user's own files.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/dos_host.h"

namespace quorbit::pc::host {

namespace {

constexpr int kMostLinks = 40;  // as the kernel, which then gives ELOOP

// The names of a path, without empty ones and ".".
std::deque<std::string> Names(const std::string& path) {
  std::deque<std::string> names;
  std::string name;
  for (char c : path + "/") {
    if (c != '/') {
      name += c;
      continue;
    }
    if (!name.empty() && name != ".") names.push_back(name);
    name.clear();
  }
  return names;
}

std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

bool PlantedLink(const std::string& path) {
  if (path.empty()) return false;
  // Walked name by name as the kernel resolves it; a link's target takes
  // its place in the walk, from the root or from the link's directory.
  std::string directory = path[0] == '/' ? "/" : ".";
  std::deque<std::string> left = Names(path);
  int links = 0;
  while (!left.empty()) {
    const std::string name = left.front();
    left.pop_front();
    const std::string at = Joined(directory, name);
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return false;  // the open says what is wrong
    if (!S_ISLNK(st.st_mode)) {
      directory = at;
      continue;
    }
    struct stat holder {};
    if (::stat(directory.c_str(), &holder) != 0) return false;
    if ((holder.st_mode & S_IWOTH) && st.st_uid != ::geteuid() && st.st_uid != holder.st_uid) return true;
    if (++links > kMostLinks) return false;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size() - 1);
    if (n <= 0) return false;
    const std::string to(target.data(), static_cast<std::size_t>(n));
    std::deque<std::string> names = Names(to);
    left.insert(left.begin(), names.begin(), names.end());
    if (to[0] == '/') directory = "/";
  }
  return false;
}

}  // namespace quorbit::pc::host
