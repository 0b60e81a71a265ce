#pragma once
// The terminal's terminfo entry, kept apart: curses' macros clash with
// ordinary names. Its key sequences are read here too (KeyTable::FromTerminfo).
#include <string>

#include "term/key_table.h"

namespace quorbit::term {

inline constexpr int kNoTerminfoEntry = -2;

// What the program takes from the terminal's entry, read in one go.
struct TerminfoFacts {
  // The number of colours the entry declares; -1 when it declares none,
  // kNoTerminfoEntry when there is no entry for the terminal.
  int colors = kNoTerminfoEntry;
  // Whether the entry names an alternate screen (smcup), as the Linux
  // console's does not; true without an entry, as most terminals have one.
  bool alternateScreen = true;
  // What gives the terminal's cursor its own style back (Se); empty where
  // the entry names none.
  std::string cursorReset;
  // xterm's key sequences with the entry's own added.
  KeyTable keys = KeyTable::Xterm();
};
TerminfoFacts ReadTerminfo(int fd);

// Whether the terminal can show the PC's colours: its entry says at least 8.
// A terminal without an entry on this machine (a remote TERM) counts as a
// colour one when it says so in COLORTERM or is one of the colour families.
bool ColorTerminal(int terminfoColors, const char* term, const char* colorterm);

}  // namespace quorbit::term
