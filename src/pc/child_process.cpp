#include "pc/child_process.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace quorbit::pc {

namespace {

// One past the highest signal number.
#ifdef NSIG
constexpr int kSignalLimit = NSIG;
#else
constexpr int kSignalLimit = 65;
#endif

[[noreturn]] void InChild(const ChildStart& start) {
  // A handler is the parent's: until the exec a signal takes its default
  // action instead. An ignored signal stays ignored, as the exec keeps it.
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  sigemptyset(&dflt.sa_mask);
  for (int sig = 1; sig < kSignalLimit; ++sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) sigaction(sig, &dflt, nullptr);
  }
  if (start.prepare) start.prepare();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (start.run) start.run();
  _exit(127);
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before_);
}

SignalsHeld::~SignalsHeld() {
  const int saved = errno;
  sigprocmask(SIG_SETMASK, &before_, nullptr);
  errno = saved;
}

pid_t StartChild(const ChildStart& start) {
  const SignalsHeld held;
#ifdef SYS_clone
  if (start.shareDirectory) {
    // CLONE_FS: the child's chdir is the parent's too.
    const long pid = syscall(SYS_clone, CLONE_FS | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) InChild(start);
    if (pid > 0) return static_cast<pid_t>(pid);
    if (errno == ENOMEM || errno == EAGAIN) return -1;
    // Refused (a seccomp filter, an old kernel): a copy instead.
  }
#endif
  const pid_t pid = fork();
  if (pid == 0) InChild(start);
  return pid;
}

}  // namespace quorbit::pc
