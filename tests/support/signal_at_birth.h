#pragma once
// A signal that comes while a child process starts, made to come at the
// worst moment: the fork itself raises it in the child (pthread_atfork),
// before any of the code that starts the child has run there. It stands in
// for a Ctrl+C or a hang-up that reaches a child just born.
#include <pthread.h>
#include <signal.h>

namespace quorbit::test {

// For the time it lives, the child of every fork raises sig first thing.
// (A clone made by syscall runs no fork handlers.)
class SignalAtBirth {
 public:
  explicit SignalAtBirth(int sig) {
    static const bool registered = pthread_atfork(nullptr, nullptr, Raise) == 0;
    registered_ = registered;
    Wanted() = sig;
  }
  ~SignalAtBirth() { Wanted() = 0; }
  SignalAtBirth(const SignalAtBirth&) = delete;
  SignalAtBirth& operator=(const SignalAtBirth&) = delete;

  bool registered() const { return registered_; }

 private:
  static volatile sig_atomic_t& Wanted() {
    static volatile sig_atomic_t sig = 0;
    return sig;
  }
  static void Raise() {
    if (const int sig = Wanted()) raise(sig);
  }

  bool registered_ = false;
};

}  // namespace quorbit::test
