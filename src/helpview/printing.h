#pragma once
// Print Current Screen and Eject Page on this platform: the text goes to the
// print command when one is configured, else it is appended to a file in the
// current directory. A failure is a message; the viewer goes on.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/pc.h"

namespace quorbit::helpview {

// The UTF-8 form of a code page 437 byte as the screen shows it.
using GlyphOf = std::function<std::string_view(std::uint8_t)>;

inline constexpr char kFormFeed = '\f';
inline constexpr int kPrintTimeoutMs = 30000;

struct PrintSetup {
  // Run by /bin/sh -c with the text on its standard input (never in its
  // command line); empty: no print command.
  std::string command;
  std::string fileName = "QUORBIT.PRN";
  int timeoutMs = kPrintTimeoutMs;
};

struct PrintOutcome {
  bool ok = false;
  std::string message;  // what became of it, for the user
};

// The screen's 25 rows as text: every cell's character through glyph, the
// blanks at the end of a row left out, each row ended by a line feed.
std::string ScreenText(const pc::Video& video, const GlyphOf& glyph);

// Prints text; what names it in the message ("The screen").
PrintOutcome Print(pc::Pc& pc, const PrintSetup& setup, const std::string& text, const std::string& what);

// A command run by /bin/sh with input on its standard input, its standard
// output and error caught (the first 4 KB), in a session of its own so that
// it cannot take the terminal. Stopped after timeoutMs.
struct CommandRun {
  bool started = false;
  bool timedOut = false;
  int status = 0;  // its exit status; 128 + the signal that ended it
  std::string output;
};
CommandRun RunWithInput(const std::string& command, const std::string& input, int timeoutMs);

}  // namespace quorbit::helpview
