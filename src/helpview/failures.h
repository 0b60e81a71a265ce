#pragma once
// The stand-alone viewer's own handling of DOS failures: no error trap
// above it asks the user, so a failing call is skipped and its number
// noted, and the user is told in words.
#include <string>
#include <utility>

#include "pc/errors.h"

namespace quorbit::helpview {

// While it lives, a failure is noted (the first one counts) and the call
// skipped; the previous handler is put back when it goes.
class FailureNoted {
 public:
  explicit FailureNoted(pc::ErrorPath& errors) : errors_(errors) {
    previous_ = errors_.install([this](const pc::PcError& error) {
      if (failure_ == 0) failure_ = error.number;
      return pc::ErrorAction::Ignore;
    });
  }
  ~FailureNoted() { errors_.install(std::move(previous_)); }
  FailureNoted(const FailureNoted&) = delete;
  FailureNoted& operator=(const FailureNoted&) = delete;

  int failure() const { return failure_; }

 private:
  pc::ErrorPath& errors_;
  pc::ErrorHandler previous_;
  int failure_ = 0;
};

// Runs op with failures noted; 0, or the number of the first one.
template <class Op>
int Noted(pc::ErrorPath& errors, Op&& op) {
  FailureNoted noted(errors);
  op();
  return noted.failure();
}

// What a DOS error number (or a help reader's result) means, in a few words:
// "file not found", "the disk is full", ...
std::string FailureText(int number);

}  // namespace quorbit::helpview
