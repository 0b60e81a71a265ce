#pragma once
// The two commands that leave the program's screen to DOS for a while: one
// command line typed at a prompt, and the interactive command interpreter.
#include <string>

#include "shared/context.h"

namespace quorbit {

// Asks for a DOS command, runs it and the pause after it, and comes back to
// the screen as it was.
void RunDosCommandLine(Context& ctx);
// The command interpreter for interactive use until the user leaves it;
// then the desktop and its windows are redrawn and the screen comes back.
void RunDosShell(Context& ctx);

// The amount as "###,### bytes of lower memory free" gives it: right-aligned
// in seven positions with a comma between thousands and hundreds, or whole
// behind "%" when it does not fit.
std::string FreeMemoryLine(long bytes);

}  // namespace quorbit
