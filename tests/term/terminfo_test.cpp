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
TEST(TerminfoColors, ReadsEachTerminalsOwnEntry) {
  const char* old = std::getenv("TERM");
  const std::string saved = old ? old : "";
  const struct {
    const char* term;
    int colors;
  } cases[] = {
      {"xterm-256color", 256}, {"linux", 8}, {"vt100", -1},
      {"no-such-terminal", kNoTerminfoEntry}, {"xterm-256color", 256},
  };
  for (const auto& c : cases) {
    ::setenv("TERM", c.term, 1);
    EXPECT_EQ(TerminfoColors(STDOUT_FILENO), c.colors) << c.term;
  }
  ::setenv("TERM", "linux", 1);
  EXPECT_NE(KeyTable::FromTerminfo().find("\x1b\t"), nullptr) << "Linux's Shift+Tab";
  ::setenv("TERM", "xterm-256color", 1);
  EXPECT_EQ(TerminfoColors(STDOUT_FILENO), 256);
  if (old) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
}

}  // namespace
}  // namespace quorbit::term
