#pragma once
// The machine's error path: the one place a failing service reports to.
// Without a handler a failure is thrown to the caller as PcError.
#include <functional>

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

}  // namespace quorbit::pc
