#pragma once
// Print Current Screen and Eject Page on this platform: the text goes to the
// print command when one is configured, else it is appended to a file in the
// current directory. A failure is a message; the viewer goes on.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "helpview/boxes.h"
#include "pc/pc.h"

namespace quorbit::helpview {

// The UTF-8 form of a code page 437 byte as the screen shows it.
using GlyphOf = std::function<std::string_view(std::uint8_t)>;

inline constexpr char kFormFeed = '\f';
inline constexpr int kPrintTimeoutMs = 30000;
inline constexpr int kPrintQuietMs = 250;

struct PrintSetup {
  // Run by /bin/sh -c with the text on its standard input (never in its
  // command line); empty: no print command.
  std::string command;
  std::string fileName = "QUORBIT.PRN";
  // How long the command may run: counted on the machine's clock, so that
  // the clock of a test decides.
  int timeoutMs = kPrintTimeoutMs;
  // How long a command may run before a box says that it runs and that Esc
  // cancels it: one that ends at once shows no box.
  int quietMs = kPrintQuietMs;
};

struct PrintOutcome {
  bool ok = false;
  std::string message;  // what became of it, for the user
};

// The screen's 25 rows as text: every cell's character through glyph, the
// blanks at the end of a row left out, each row ended by a line feed.
std::string ScreenText(const pc::Video& video, const GlyphOf& glyph);

// Prints text; what names it in the messages ("The screen"), title is the
// box's while the command runs. Esc or a right click cancels the command.
PrintOutcome Print(pc::Pc& pc, const BoxLook& look, const PrintSetup& setup, const std::string& text,
                   const std::string& what, const std::string& title);

}  // namespace quorbit::helpview
