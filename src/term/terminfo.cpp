#include "term/terminfo.h"

#include <curses.h>
#include <term.h>

namespace quorbit::term {

int TerminfoColours(int fd) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return -1;
  return tigetnum(const_cast<char*>("colors"));
}

}  // namespace quorbit::term
