#pragma once
// Processes a test started through the program, seen from outside: the pid
// a command wrote into a file, and whether a process has ended.
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace quorbit::test {

// The pid a command wrote into the file at path, once it has; 0 when none
// came within 10 s.
inline pid_t WrittenPid(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::ifstream in(path);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

// Whether the process pid has ended, waiting up to 10 s for a kill to
// land. A zombie counts as ended: its parent may be gone, and whoever
// inherits it may reap it late.
inline bool Ends(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    if (close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace quorbit::test
