#include "term/command_interpreter.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quorbit::term {

namespace {

// The interpreter running now, for a signal handler: its process id, whether
// that is its own process group's, and the terminal it has.
volatile sig_atomic_t gCommand = 0;
volatile sig_atomic_t gCommandOwnGroup = 0;
volatile sig_atomic_t gCommandTerminal = -1;

// Everything the child needs, made ready before it exists: between the fork
// and the exec only async-signal-safe calls are made.
struct Launch {
  const char* shell = nullptr;  // null: straight to the fallback
  bool searchPath = false;      // a bare name is looked up in PATH
  char* const* shellArgv = nullptr;
  char* const* fallbackArgv = nullptr;
  int terminalFd = -1;
  bool ownGroup = false;
  bool ignoreStop = false;  // Ctrl+Z means nothing to the command
  int reportFd = -1;
  // What the command gets of the dispositions the program changed for the
  // time it runs.
  struct sigaction interrupt {}, quit {}, ttou {};
};

[[noreturn]] void StartInChild(const Launch& launch) {
  sigaction(SIGINT, &launch.interrupt, nullptr);
  sigaction(SIGQUIT, &launch.quit, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (launch.ownGroup) {
    setpgid(0, 0);
    // Still ignoring SIGTTOU, so a group not yet in the foreground may take it.
    tcsetpgrp(launch.terminalFd, getpid());
  }
  sigaction(SIGTTOU, &launch.ttou, nullptr);
  if (launch.ignoreStop) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTSTP, &ignore, nullptr);
  }
  if (launch.shell != nullptr) {
    if (launch.searchPath)
      execvp(launch.shell, launch.shellArgv);
    else
      execv(launch.shell, launch.shellArgv);
  }
  execv(launch.fallbackArgv[0], launch.fallbackArgv);
  const int err = errno;
  [[maybe_unused]] ssize_t n = ::write(launch.reportFd, &err, sizeof err);
  _exit(127);
}

// A fork whose child shares the program's working directory when asked
// (CLONE_FS: a chdir of either is the other's too).
pid_t Spawn(const Launch& launch, bool shareDirectory) {
  if (shareDirectory) {
    const long pid = syscall(SYS_clone, CLONE_FS | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) StartInChild(launch);
    if (pid > 0) return static_cast<pid_t>(pid);
    if (errno == ENOMEM || errno == EAGAIN) return -1;
    // Refused (a seccomp filter, an old kernel): a copy, as for a command.
  }
  const pid_t pid = fork();
  if (pid == 0) StartInChild(launch);
  return pid;
}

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

  Launch launch;
  launch.shell = shell.empty() ? nullptr : shell.c_str();
  launch.searchPath = shell.find('/') == std::string::npos;
  launch.shellArgv = shellArgv.data();
  launch.fallbackArgv = fallbackArgv.data();
  launch.terminalFd = terminalFd;
  launch.reportFd = report[1];
  launch.ownGroup = terminalFd >= 0 && tcgetpgrp(terminalFd) == getpgrp();
  // Nothing here could bring a stopped command back, so a command line is
  // told there is no job control (a shell, for one, keeps its own).
  launch.ignoreStop = !commandLine.empty();

  // While the command runs, keys that interrupt it must not end the program
  // (should the terminal's signals reach it after all), and the program
  // hands the terminal's foreground around from the background.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &launch.interrupt);
  sigaction(SIGQUIT, &ignore, &launch.quit);
  sigaction(SIGTTOU, &ignore, &launch.ttou);

  // A signal that ends the program must find the interpreter it started:
  // held off until the program knows it.
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigprocmask(SIG_BLOCK, &ending, &before);
  const pid_t pid = Spawn(launch, commandLine.empty());
  const int spawnError = errno;
  ::close(report[1]);

  int status = 0;
  if (pid < 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    status = -spawnError;
  } else {
    if (launch.ownGroup) {
      // Also done here, so that the order in which both sides run does not
      // matter.
      setpgid(pid, pid);
      tcsetpgrp(terminalFd, pid);
    }
    gCommandTerminal = terminalFd;
    gCommandOwnGroup = launch.ownGroup ? 1 : 0;
    gCommand = pid;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    int raw = 0;
    bool reaped = false;
    for (;;) {
      const pid_t w = waitpid(pid, &raw, WUNTRACED);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) break;
      if (WIFSTOPPED(raw)) {
        // Stopped all the same (SIGSTOP, or a Ctrl+Z that the interpreter
        // itself took): nothing here could bring it back later, so it goes on.
        if (launch.ownGroup) tcsetpgrp(terminalFd, pid);
        kill(launch.ownGroup ? -pid : pid, SIGCONT);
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
  if (launch.ownGroup && tcgetpgrp(terminalFd) != getpgrp()) tcsetpgrp(terminalFd, getpgrp());
  sigaction(SIGINT, &launch.interrupt, nullptr);
  sigaction(SIGQUIT, &launch.quit, nullptr);
  sigaction(SIGTTOU, &launch.ttou, nullptr);
  return status;
}

}  // namespace quorbit::term
