#include "term/command_interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/child_process.h"

namespace quorbit::term {

namespace {

// The interpreter running now, for a signal handler: its process id, whether
// that is its own process group's, and the terminal it has.
volatile sig_atomic_t gCommand = 0;
volatile sig_atomic_t gCommandOwnGroup = 0;
volatile sig_atomic_t gCommandTerminal = -1;

int ExitStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 0;
}

}  // namespace

void HandOnToCommand(int sig) {
  const pid_t command = gCommand;
  if (command <= 0) return;
  const pid_t to = gCommandOwnGroup ? -command : command;
  kill(to, sig);
  if (sig != SIGHUP) kill(to, SIGHUP);
  kill(to, SIGCONT);  // a stopped job takes them only once it goes on
  if (gCommandOwnGroup && gCommandTerminal >= 0) tcsetpgrp(gCommandTerminal, getpgrp());
}

int RunInterpreter(const std::string& shellName, const std::string& commandLine, int terminalFd,
                   const std::string& fallbackName) {
  std::string shell = shellName;
  std::string fallback = fallbackName;
  std::string line = commandLine;
  std::string dashC = "-c";
  std::vector<char*> shellArgv = {shell.data()};
  std::vector<char*> fallbackArgv = {fallback.data()};
  if (!line.empty()) {
    for (auto* argv : {&shellArgv, &fallbackArgv}) {
      argv->push_back(dashC.data());
      argv->push_back(line.data());
    }
  }
  shellArgv.push_back(nullptr);
  fallbackArgv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -errno;

  const bool ownGroup = terminalFd >= 0 && tcgetpgrp(terminalFd) == getpgrp();
  // Everything the child needs is made ready before it exists: between the
  // fork and the exec only async-signal-safe calls are made.
  const char* const shellPath = shell.empty() ? nullptr : shell.c_str();
  const bool searchPath = shell.find('/') == std::string::npos;
  // Nothing here could bring a stopped command back, so a command line is
  // told there is no job control (a shell, for one, keeps its own).
  const bool ignoreStop = !commandLine.empty();
  pc::ChildStart child;
  child.shareDirectory = commandLine.empty();
  child.prepare = [&] {
    if (ownGroup) {
      setpgid(0, 0);
      // Signals held off, so a group not yet in the foreground may take it.
      tcsetpgrp(terminalFd, getpid());
    }
    if (ignoreStop) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGTSTP, &ignore, nullptr);
    }
  };
  child.run = [&] {
    if (shellPath != nullptr) {
      if (searchPath)
        execvp(shellPath, shellArgv.data());
      else
        execv(shellPath, shellArgv.data());
    }
    execv(fallbackArgv[0], fallbackArgv.data());
    const int err = errno;
    [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
  };

  // While the command runs, keys that interrupt it must not end the program
  // (should the terminal's signals reach it after all), and the program
  // hands the terminal's foreground around from the background. The
  // program ignores them only once the child exists: the child takes them
  // as the program had them, held off until it is ready for them.
  struct sigaction ignore {}, interrupt {}, quit {}, ttou {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pid_t pid = -1;
  int spawnError = 0;
  {
    // A signal that ends the program must find the interpreter it started:
    // held off until the program knows it.
    const pc::SignalsHeld held;
    pid = pc::StartChild(child);
    spawnError = errno;
    if (pid > 0) {
      if (ownGroup) {
        // Also done here, so that the order in which both sides run does
        // not matter.
        setpgid(pid, pid);
        tcsetpgrp(terminalFd, pid);
      }
      gCommandTerminal = terminalFd;
      gCommandOwnGroup = ownGroup ? 1 : 0;
      gCommand = pid;
    }
    sigaction(SIGINT, &ignore, &interrupt);
    sigaction(SIGQUIT, &ignore, &quit);
    sigaction(SIGTTOU, &ignore, &ttou);
  }
  ::close(report[1]);

  int status = 0;
  if (pid < 0) {
    status = -spawnError;
  } else {
    int raw = 0;
    bool reaped = false;
    for (;;) {
      const pid_t w = waitpid(pid, &raw, WUNTRACED);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) break;
      if (WIFSTOPPED(raw)) {
        // Stopped all the same (SIGSTOP, or a Ctrl+Z that the interpreter
        // itself took): nothing here could bring it back later, so it goes on.
        if (ownGroup) tcsetpgrp(terminalFd, pid);
        kill(ownGroup ? -pid : pid, SIGCONT);
        continue;
      }
      reaped = true;
      break;
    }
    int err = 0;
    ssize_t n;
    do n = ::read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof err))
      status = -err;
    else if (reaped)
      status = ExitStatus(raw);
  }
  ::close(report[0]);
  gCommand = 0;

  // The interpreter, or the jobs of an interactive one, may have left
  // another process group in the foreground: the terminal is the program's
  // again, as it was before.
  if (ownGroup && tcgetpgrp(terminalFd) != getpgrp()) tcsetpgrp(terminalFd, getpgrp());
  sigaction(SIGINT, &interrupt, nullptr);
  sigaction(SIGQUIT, &quit, nullptr);
  sigaction(SIGTTOU, &ttou, nullptr);
  return status;
}

}  // namespace quorbit::term
