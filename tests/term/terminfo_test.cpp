#include "term/terminfo.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorbit::term
