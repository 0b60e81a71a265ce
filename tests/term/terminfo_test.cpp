/*
 * Checks colour detection and the facts read from terminfo. The first test passes colour counts
 * and terminal names straight to ColorTerminal. The second sets the process-wide TERM before each
 * reading, so its expectations depend on the terminfo entries installed on the machine, and it
 * puts TERM back at the end.
 */
#include "term/terminfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "term/key_table.h"

namespace quorbit::term {
namespace {

TEST(ColorTerminal, FromTheEntryOrForAnUnknownTerminalItsName) {
  struct Case {
    // A count of -1 means an entry without colours, distinct from kNoTerminfoEntry: xterm-kitty
    // gives false with the first and true with the second.
    int colors;
    const char* term;
    const char* colorterm;
    bool color;
  };
  const Case cases[] = {
      {256, "xterm-256color", nullptr, true},
      {8, "screen", nullptr, true},
      {-1, "vt100", nullptr, false},       // an entry without colours: monochrome
      {-1, "xterm-kitty", "truecolor", false},  // the entry decides when there is one
      {2, "dumb", nullptr, false},
      {kNoTerminfoEntry, "xterm-kitty", nullptr, true},
      {kNoTerminfoEntry, "weird-terminal", "truecolor", true},
      {kNoTerminfoEntry, "weird-terminal", "", false},
      {kNoTerminfoEntry, nullptr, nullptr, false},
      {kNoTerminfoEntry, "vt220", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorTerminal(c.colors, c.term, c.colorterm), c.color)
        << c.colors << " " << (c.term ? c.term : "(none)");
  }
}

// Each reading puts its entry away again: the next one, for another
// terminal, sees only its own.
TEST(TerminfoFacts, ReadsEachTerminalsOwnEntry) {
  const char* old = std::getenv("TERM");
  // Copied because the setenv calls below may invalidate the pointer from getenv; afterwards old
  // only tells whether TERM was set.
  const std::string saved = old ? old : "";
  const struct {
    const char* term;
    int colors;
    bool alternateScreen;
    std::string cursorReset;
  } cases[] = {
      {"xterm-256color", 256, true, "\x1b[2 q"}, {"linux", 8, false, ""},
      {"vt100", -1, false, ""},  {"rxvt-unicode-256color", 256, true, ""},
      {"no-such-terminal", kNoTerminfoEntry, true, ""}, {"tmux-256color", 256, true, "\x1b[2 q"},
      {"xterm-256color", 256, true, "\x1b[2 q"},
  };
  for (const auto& c : cases) {
    ::setenv("TERM", c.term, 1);
    const TerminfoFacts facts = ReadTerminfo(STDOUT_FILENO);
    // EXPECT rather than ASSERT: a mismatch must not leave the test before TERM is restored.
    EXPECT_EQ(facts.colors, c.colors) << c.term;
    EXPECT_EQ(facts.alternateScreen, c.alternateScreen) << c.term;
    EXPECT_EQ(facts.cursorReset, c.cursorReset) << c.term;
  }
  ::setenv("TERM", "linux", 1);
  EXPECT_NE(KeyTable::FromTerminfo().find("\x1b\t"), nullptr) << "Linux's Shift+Tab";
  ::setenv("TERM", "xterm-256color", 1);
  // Reading after KeyTable has used the linux entry must give 256, not that entry's 8.
  EXPECT_EQ(ReadTerminfo(STDOUT_FILENO).colors, 256);
  if (old) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
}

}  // namespace
}  // namespace quorbit::term
