// The command interpreter without a terminal: which shell runs, what comes
// back, and the working directory the program has afterwards.
#include "term/command_interpreter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "support/signal_at_birth.h"
#include "support/work_dir.h"

namespace quorbit::term {
namespace {

struct StartCase {
  const char* name;
  std::string shell, commandLine;
  int status;
  std::string fallback = "/bin/sh";
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class Interpreter : public ::testing::TestWithParam<StartCase> {};

TEST_P(Interpreter, RunsTheCommandLineAndGivesItsStatus) {
  const StartCase& c = GetParam();
  EXPECT_EQ(RunInterpreter(c.shell, c.commandLine, -1, c.fallback), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Shells, Interpreter,
    ::testing::Values(
        StartCase{"TheShellAsNamed", "/bin/sh", "exit 3", 3},
        StartCase{"ABareNameFromThePath", "sh", "exit 4", 4},
        StartCase{"NoShellSet", "", "exit 5", 5},
        StartCase{"AMissingShellFallsBack", "/nonexistent/shell", "exit 6", 6},
        StartCase{"ANonExecutableShellFallsBack", "/etc/passwd", "exit 7", 7},
        StartCase{"EndedByASignal", "/bin/sh", "kill -TERM $$", 128 + SIGTERM},
        StartCase{"NothingStarts", "/nonexistent/shell", "true", -ENOENT, "/nonexistent/sh"}),
    [](const ::testing::TestParamInfo<StartCase>& run) { return std::string(run.param.name); });

// Runs body in a child with stdin reading `input`, so that an interactive
// interpreter gets its lines from there; the child's exit code.
int WithInput(const std::string& input, const std::function<int()>& body) {
  int in[2];
  if (pipe(in) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    _exit(body());
  }
  ::close(in[0]);
  [[maybe_unused]] ssize_t n = ::write(in[1], input.data(), input.size());
  ::close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A Ctrl+C or Ctrl+\ that comes as the command starts ends the command: the
// program only ignores them once its child exists, and the child holds them
// off until it is ready for them, so none falls into a moment when the
// child ignores it. The program's own handlers stay the program's.
void HandlerOfTheProgram(int) { _exit(50); }

TEST(RunInterpreter, AnInterruptAsTheCommandStartsEndsTheCommand) {
  for (const int sig : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    const int code = WithInput("", [&] {
      const struct rlimit noCore {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // The program's terminal handlers, as it runs commands with them.
      struct sigaction handler {};
      handler.sa_handler = HandlerOfTheProgram;
      sigemptyset(&handler.sa_mask);
      sigaction(sig, &handler, nullptr);
      const test::SignalAtBirth atBirth(sig);
      if (!atBirth.registered()) return 99;
      const int status = RunInterpreter("/bin/sh", "exit 3", -1);
      // Afterwards the program has its handler again.
      struct sigaction now {};
      sigaction(sig, nullptr, &now);
      if (now.sa_handler != HandlerOfTheProgram) return 98;
      return status == 128 + sig ? 0 : status;
    });
    EXPECT_EQ(code, 0) << "3: the signal was lost; 50: the program's handler ran in the command";
  }
}

// The shells of the machine that the interactive test can speak to.
std::vector<std::string> InstalledShells() {
  std::vector<std::string> found;
  for (const char* shell : {"/bin/sh", "/bin/bash", "/bin/dash", "/bin/zsh", "/usr/bin/fish"})
    if (access(shell, X_OK) == 0) found.push_back(shell);
  return found;
}

// However the shell is left (exit, exit on the line of the cd, the end of
// its input as Ctrl+D gives it), its last directory is the program's.
TEST(RunInterpreter, TheShellsLastDirectoryIsTheProgramsAfterwards) {
  test::WorkDir start;
  std::filesystem::create_directory(start.file("sub dir"));
  const std::string target = start.file("sub dir");
  for (const std::string& shell : InstalledShells()) {
    for (const std::string input : {"cd 'sub dir'\nexit\n", "cd 'sub dir'; exit\n", "cd 'sub dir'\n"}) {
      SCOPED_TRACE(shell + " given " + testing::PrintToString(input));
      const int code = WithInput(input, [&] {
        if (RunInterpreter(shell, "", -1) != 0) return 10;
        return std::filesystem::current_path() == target ? 0 : 11;
      });
      EXPECT_EQ(code, 0);
      EXPECT_EQ(std::filesystem::current_path(), start.path());
    }
  }
}

// A command line runs in a copy of the directory: a cd there is its own.
TEST(RunInterpreter, ACommandLinesCdIsItsOwn) {
  test::WorkDir start;
  std::filesystem::create_directory(start.file("sub"));
  const int code = WithInput("", [&] {
    if (RunInterpreter("/bin/sh", "cd sub", -1) != 0) return 10;
    return std::filesystem::current_path() == start.path() ? 0 : 11;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace quorbit::term
