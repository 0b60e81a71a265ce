#pragma once
// The command interpreter of this platform: the user's shell, started for
// one command line or for interactive use, as the foreground job of the
// terminal, and waited for.
#include <string>

namespace quorbit::term {

// Runs `shell` (the user's SHELL; a name without a slash is looked up in
// PATH) with "-c" and the command line, or without arguments for an empty
// command line. When the shell is empty or cannot be executed, the
// fallback, /bin/sh, runs instead.
//
// When the program is the terminal's foreground job, the interpreter gets a
// process group of its own and the terminal's foreground, so that Ctrl+C,
// Ctrl+\ and Ctrl+Z typed at it reach it and not the program. There is no
// job control here to come back to a stopped command: a command line runs
// with SIGTSTP ignored (Ctrl+Z does nothing, as on DOS), an interactive
// shell with its own job control, and an interpreter that stops all the
// same is continued. The foreground is the program's again afterwards.
//
// The interactive shell shares the program's working directory: a cd in it
// is the program's cd, however the shell is left. A command line runs in a
// copy of it (so that a set-user-ID program it starts, which refuses a
// shared directory, keeps its rights). Where the system does not let the
// directory be shared, the shell runs in a copy too.
//
// Returns the exit status (128 + the signal for a command ended by one), or
// minus the errno when no interpreter could be started. `fallback` is the
// shell of last resort.
int RunInterpreter(const std::string& shell, const std::string& commandLine, int terminalFd,
                   const std::string& fallback = "/bin/sh");

// For a signal that ends the program while an interpreter runs: hands it on
// to the interpreter's process group, with a hang-up (an interactive shell
// ignores SIGTERM, and the terminal it was given goes with the program), and
// gives the terminal's foreground back to the program's group.
// Async-signal-safe; does nothing while no interpreter runs.
void HandOnToCommand(int sig);

}  // namespace quorbit::term
