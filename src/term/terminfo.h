#pragma once
// The terminal's terminfo entry, kept apart: curses' macros clash with
// ordinary names.

namespace quorbit::term {

// The number of colours the terminal's entry declares; -1 when it has no
// entry or declares none.
int TerminfoColours(int fd);

}  // namespace quorbit::term
