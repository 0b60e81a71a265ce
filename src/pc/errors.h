#pragma once
// The machine's error path: the one place a failing service reports to.
// Without a handler a failure is thrown to the caller as PcError.
#include <functional>
#include <utility>

#include "pc/pc_error.h"

namespace quorbit::pc {

enum class ErrorAction { End = 1, Retry = 2, Ignore = 3 };

using ErrorHandler = std::function<ErrorAction(const PcError&)>;

class ErrorPath {
 public:
  // Returns the previous handler, so a caller can install its own for a
  // while and put the old one back.
  ErrorHandler install(ErrorHandler handler);
  bool installed() const { return static_cast<bool>(handler_); }

  // Reports a failure. End throws ProgramEnd; no handler throws the error.
  ErrorAction raise(const PcError& error);

  // Runs op, which throws PcError on failure, under the handler: Retry runs
  // it again from the start, Ignore returns `ignored` (the operation had no
  // effect).
  template <class Op, class R>
  auto guarded(Op&& op, R ignored) -> decltype(op()) {
    for (;;) {
      try {
        return op();
      } catch (const PcError& e) {
        if (raise(e) == ErrorAction::Ignore) return ignored;
      }
    }
  }
  template <class Op>
  void guarded(Op&& op) {
    for (;;) {
      try {
        op();
        return;
      } catch (const PcError& e) {
        if (raise(e) == ErrorAction::Ignore) return;
      }
    }
  }

 private:
  ErrorHandler handler_;
};

// For the time it lives, a failure is noted (the first one counts) and the
// failed call skipped, instead of reaching the handler installed before;
// that one is put back on every way out. For code that reports failures by
// number rather than to the program's error trap.
class FailureNoted {
 public:
  explicit FailureNoted(ErrorPath& errors) : errors_(errors) {
    previous_ = errors_.install([this](const PcError& error) {
      if (failure_ == 0) failure_ = error.number;
      return ErrorAction::Ignore;
    });
  }
  ~FailureNoted() { errors_.install(std::move(previous_)); }
  FailureNoted(const FailureNoted&) = delete;
  FailureNoted& operator=(const FailureNoted&) = delete;

  int failure() const { return failure_; }

 private:
  ErrorPath& errors_;
  ErrorHandler previous_;
  int failure_ = 0;
};

// Runs op with failures noted: 0, or the number of the first one.
template <class Op>
int Noted(ErrorPath& errors, Op&& op) {
  FailureNoted noted(errors);
  op();
  return noted.failure();
}

}  // namespace quorbit::pc
