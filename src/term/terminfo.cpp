#include "term/terminfo.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace quorbit::term {

int TerminfoColors(int fd) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return kNoTerminfoEntry;
  return tigetnum(const_cast<char*>("colors"));
}

bool ColorTerminal(int terminfoColors, const char* term, const char* colorterm) {
  if (terminfoColors != kNoTerminfoEntry) return terminfoColors >= 8;
  if (colorterm && *colorterm) return true;
  if (!term) return false;
  const std::string_view t = term;
  for (std::string_view family : {"xterm", "screen", "tmux", "rxvt", "kitty", "alacritty", "foot",
                                  "wezterm", "konsole", "gnome", "vte", "st-", "color"}) {
    if (t.find(family) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace quorbit::term
