#include "helpview/leftovers.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace quorbit::helpview {

namespace {

// A signal handler can reach nothing else, so what it must end lives here,
// written before it is marked as there and read only by EndLeftovers.
volatile sig_atomic_t gGroup = 0;
volatile sig_atomic_t gNewFileNoted = 0;
char gNewFile[PATH_MAX];

}  // namespace

void NoteGroup(pid_t group) { gGroup = group; }

void NoteNewFile(const std::string& path) {
  gNewFileNoted = 0;
  if (path.empty() || path.size() >= sizeof gNewFile) return;
  // The name is whole before a handler may read it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(gNewFile, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gNewFileNoted = 1;
}

void EndLeftovers() {
  // Before the command has made its session it is alone in it.
  const pid_t group = static_cast<pid_t>(gGroup);
  if (group > 0 && ::kill(-group, SIGKILL) != 0) ::kill(group, SIGKILL);
  if (gNewFileNoted) ::unlink(gNewFile);
}

}  // namespace quorbit::helpview
