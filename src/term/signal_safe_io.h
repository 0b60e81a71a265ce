#pragma once
// The terminal's input and output in the form a signal handler may run
// them (async-signal-safe), for giving the terminal back on every way out:
// a text written whole, and the input drained up to the terminal's answer
// to a query.
#include <cstddef>

namespace quorbit::term {

// Writes all of data, through EINTR and a full buffer (waiting up to a
// second for room each time).
void WriteAll(int fd, const char* data, std::size_t size);

template <std::size_t N>
void WriteText(int fd, const char (&text)[N]) {
  WriteAll(fd, text, N - 1);
}

// The last cursor position report that came while input was drained
// (row and column 1-based; 0 when none came).
struct CursorReport {
  int row = 0, column = 0;
};

// Asks for the device attributes and drops all input up to their answer
// (or timeoutMs): the terminal answers in order, so key reports sent before
// the protocols went off (a key's release, a mouse move) are gone with it
// and never reach the shell. A cursor position report among them is kept.
CursorReport DrainInput(int fd, long timeoutMs);

}  // namespace quorbit::term
