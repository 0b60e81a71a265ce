#include "term/window_size_offer.h"

#include <algorithm>
#include <string>

#include "pc/video.h"

namespace quorbit::term {

namespace {

// A change of size this soon after the request is the terminal's answer.
constexpr std::int64_t kAnswerMs = 1000;

// The xterm window-manipulation request for a text area of the given size.
std::string WindowSizeRequest(TerminalSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

}  // namespace

void WindowSizeOffer::giveBack() {
  if (!resizedByUs_ || userSized_) return;
  resizedByUs_ = false;
  const TerminalSize now = terminal_.size();
  if (now.columns == grantedSize_.columns && now.rows == grantedSize_.rows)
    terminal_.write(WindowSizeRequest(beforeAsking_));
}

void WindowSizeOffer::seen(TerminalSize now, std::int64_t nowMs) {
  if (now.columns == knownSize_.columns && now.rows == knownSize_.rows) return;
  knownSize_ = now;
  // The first change soon after the request is its answer; any other is the
  // user's.
  if (answerPending_ && nowMs < askedMs_ + kAnswerMs) {
    resizedByUs_ = true;
    grantedSize_ = now;
  } else {
    userSized_ = true;
  }
  answerPending_ = false;
}

bool WindowSizeOffer::ask(int rows, std::int64_t nowMs) {
  // A size the user chose is theirs: the notice says what is needed.
  if (userSized_) return false;
  const TerminalSize size = terminal_.size();
  if (size.columns >= pc::kColumns && size.rows >= rows) return false;
  const TerminalSize wanted{std::max(size.columns, pc::kColumns), std::max(size.rows, rows)};
  if (wanted.columns <= asked_.columns && wanted.rows <= asked_.rows) return false;  // asked already
  if (asked_.columns == 0) beforeAsking_ = size;
  asked_ = {std::max(asked_.columns, wanted.columns), std::max(asked_.rows, wanted.rows)};
  terminal_.write(WindowSizeRequest(asked_));
  answerPending_ = true;
  askedMs_ = nowMs;
  return true;
}

}  // namespace quorbit::term
