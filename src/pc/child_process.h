#pragma once
// A child process the host runs for the program (the command interpreter,
// a print command), started the one safe way: every signal is held off
// across the fork, so that none that comes meanwhile is lost or runs one of
// the parent's handlers in the child; the child sets the parent's handlers
// back to the default, is made ready, and only then lets its signals in,
// all of them, and runs its program.
#include <signal.h>
#include <sys/types.h>

#include <functional>

namespace quorbit::pc {

// Every signal held off while it lives; the mask as it was afterwards. For
// what the parent must settle about its child (its group, its number for a
// handler) before a signal may come in.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

struct ChildStart {
  // In the child, signals still held off and the parent's handlers already
  // the default: what must be in place before one comes in (a session or a
  // process group, the terminal's foreground, the standard streams, the
  // signals the program is to ignore). Async-signal-safe calls only.
  std::function<void()> prepare;
  // In the child, no signal held off: runs the program. Should it return,
  // the child ends with exit status 127.
  std::function<void()> run;
  // The child shares the parent's working directory (a chdir of either is
  // the other's), where the system lets it; else it has a copy.
  bool shareDirectory = false;
};

// The child's process id, or -1 with errno when there is none.
pid_t StartChild(const ChildStart& start);

}  // namespace quorbit::pc
