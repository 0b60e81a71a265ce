// How a child the host runs for the program starts: a signal that comes as
// it is born is neither lost nor handled by the parent's handler in it, an
// ignored one stays ignored, and the child runs with no signal held off.
#include "pc/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/signal_at_birth.h"
#include "support/work_dir.h"

namespace quorbit::pc {
namespace {

constexpr int kHandlerRan = 50;

// Runs body in a process of its own, so that what it does to its signals
// stays there; its exit code, or 128 + the signal that ended it.
int InOwnProcess(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// The status of a child started to run sh -c line.
int StatusOf(const std::string& line, ChildStart start = {}) {
  start.run = [&] { execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr)); };
  const pid_t pid = StartChild(start);
  if (pid < 0) return -1;
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void HandlerOfTheParent(int) { _exit(kHandlerRan); }

enum class Disposition { Default, Handled, Ignored };

struct BirthCase {
  const char* name;
  int signal;
  Disposition parent;  // what the parent does with the signal
  int status;          // the child's
};
void PrintTo(const BirthCase& c, std::ostream* os) { *os << c.name; }

class ASignalAtBirth : public ::testing::TestWithParam<BirthCase> {};

TEST_P(ASignalAtBirth, TakesTheActionTheChildsProgramWouldGiveIt) {
  const BirthCase& c = GetParam();
  const int status = InOwnProcess([&] {
    const struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = c.parent == Disposition::Handled ? HandlerOfTheParent
                        : c.parent == Disposition::Ignored ? SIG_IGN
                                                           : SIG_DFL;
    sigaction(c.signal, &action, nullptr);
    const test::SignalAtBirth atBirth(c.signal);
    if (!atBirth.registered()) return 99;
    return StatusOf("exit 3");
  });
  EXPECT_EQ(status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    ChildProcess, ASignalAtBirth,
    ::testing::Values(
        // Held off, not lost: it ends the child once the child lets it in.
        BirthCase{"InterruptWithItsDefault", SIGINT, Disposition::Default, 128 + SIGINT},
        BirthCase{"QuitWithItsDefault", SIGQUIT, Disposition::Default, 128 + SIGQUIT},
        // The parent's handler is the parent's: the child takes the default.
        BirthCase{"HangUpThatTheParentHandles", SIGHUP, Disposition::Handled, 128 + SIGHUP},
        BirthCase{"TerminateThatTheParentHandles", SIGTERM, Disposition::Handled, 128 + SIGTERM},
        // What the parent ignores, its program ignores (as nohup has it).
        BirthCase{"HangUpThatTheParentIgnores", SIGHUP, Disposition::Ignored, 3}),
    [](const ::testing::TestParamInfo<BirthCase>& c) { return std::string(c.param.name); });

TEST(ChildProcess, PrepareRunsWithSignalsHeldAndTheProgramWithNone) {
  const int status = InOwnProcess([] {
    ChildStart start;
    // Raised while held off, it comes in only once the child is ready, and
    // then ends it.
    start.prepare = [] { raise(SIGUSR1); };
    if (StatusOf("exit 3", start) != 128 + SIGUSR1) return 1;
    // The program runs with no signal held off, whatever the parent holds.
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigprocmask(SIG_BLOCK, &usr2, nullptr);
    if (StatusOf("kill -USR2 $$; exit 3") != 128 + SIGUSR2) return 2;
    // The parent's mask is as it was.
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    if (sigismember(&now, SIGUSR2) != 1 || sigismember(&now, SIGUSR1) != 0) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(ChildProcess, ARunThatReturnsEndsTheChildWith127) {
  ChildStart start;
  start.run = [] {};
  const pid_t pid = StartChild(start);
  ASSERT_GT(pid, 0);
  int raw = 0;
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  EXPECT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 127);
}

TEST(ChildProcess, ASharedDirectoryIsTheParentsAfterTheChildsChdir) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "a copy");
    const int status = InOwnProcess([&] {
      test::WorkDir start;
      std::filesystem::create_directory(start.file("sub"));
      ChildStart child;
      child.shareDirectory = shared;
      child.run = [] { _exit(chdir("sub") == 0 ? 0 : 1); };
      const pid_t pid = StartChild(child);
      int raw = 0;
      if (pid < 0 || waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return 1;
      const bool moved = std::filesystem::current_path() == start.file("sub");
      return moved == shared ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
}  // namespace quorbit::pc
