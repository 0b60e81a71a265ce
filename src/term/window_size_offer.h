#pragma once
// The program's one offer to fit the terminal's window to its screen: at
// the first screen the terminal is too small for, it asks the terminal (the
// xterm window-size request) to grow, and at the end gives the window the
// size it had before. A size the user gives the window is the user's: the
// program never asks again and leaves that size at the end.
#include <cstdint>

#include "term/terminal.h"

namespace quorbit::term {

class WindowSizeOffer {
 public:
  explicit WindowSizeOffer(Terminal& terminal) : terminal_(terminal) {}

  // The size the terminal has when the program takes it over.
  void start(TerminalSize size) { knownSize_ = size; }
  // The terminal's size as found now: the answer to the request, or the
  // user's.
  void seen(TerminalSize now, std::int64_t nowMs);
  // Asks the terminal to grow to 80 columns and rows; false where it fits,
  // the user has sized the window, or that size was asked for already.
  bool ask(int rows, std::int64_t nowMs);
  // The window back to the size it had before the program asked, unless the
  // user has sized it since.
  void giveBack();

 private:
  Terminal& terminal_;
  // The largest size asked for so far, the size the terminal had before,
  // the size it took on the request, and when that was asked.
  TerminalSize asked_{0, 0};
  TerminalSize beforeAsking_{0, 0};
  TerminalSize grantedSize_{0, 0};
  std::int64_t askedMs_ = 0;
  bool answerPending_ = false;
  bool resizedByUs_ = false;
  // The size last seen, and whether the user has sized the window since the
  // start: the program then leaves its size alone, at the end too.
  TerminalSize knownSize_{0, 0};
  bool userSized_ = false;
};

}  // namespace quorbit::term
