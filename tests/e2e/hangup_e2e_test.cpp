// A terminal that goes away under the program (its window closed, the
// connection dropped) ends the program, also when the hangup signal never
// comes because whoever started it ignores it (nohup, a shell's background
// job): the program sees the terminal gone and ends instead of polling a
// dead terminal forever.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "terminal_checks.h"

namespace quorbit::e2e {
namespace {

struct HangupCase {
  const char* name;
  bool ignoreHangup;  // as nohup leaves it
  bool configured;    // false: the terminal goes while the installation asks
};
void PrintTo(const HangupCase& c, std::ostream* os) { *os << c.name; }

class TerminalGone : public ::testing::TestWithParam<HangupCase> {};

TEST_P(TerminalGone, EndsTheProgramWithinASecond) {
  const HangupCase& c = GetParam();
  char pattern[] = "/tmp/quorbit-hangup-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  if (c.configured) std::ofstream(dir + "/QUORBIT.CFG", std::ios::binary) << ConfigRecord();

  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  const char* binary = test::TestPath("QUORBIT_BINARY");
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (c.ignoreHangup) signal(SIGHUP, SIG_IGN);
    setenv("TERM", "xterm-256color", 1);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);

  // Until the program has drawn its first screen (and answer the device
  // attributes query, as a terminal does).
  std::string output;
  const std::string waitFor = c.configured ? "Version 1.0" : "Install Quorbit?";
  const auto started = std::chrono::steady_clock::now();
  while (output.find(waitFor) == std::string::npos &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
    if (output.find("\x1b[c") != std::string::npos) {
      [[maybe_unused]] ssize_t w = write(master, "\x1b[?62;22c", 9);
      output.erase(output.find("\x1b[c"), 3);
    }
  }
  ASSERT_NE(output.find(waitFor), std::string::npos) << output;

  close(master);  // the terminal goes
  const auto closed = std::chrono::steady_clock::now();
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - closed < std::chrono::seconds(3)) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  struct rusage usage {};
  if (!ended) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
  }
  EXPECT_TRUE(ended) << "the program went on without its terminal";
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(1));
  if (ended && !c.ignoreHangup) {
    // Ended by the hangup signal itself, as the terminal restores and dies.
    EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
  }
  if (ended && c.ignoreHangup) {
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, TerminalGone,
    ::testing::Values(HangupCase{"OnTheBanner", false, true}, HangupCase{"OnTheBannerHangupIgnored", true, true},
                      HangupCase{"AtTheInstallationHangupIgnored", true, false}),
    [](const ::testing::TestParamInfo<HangupCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace quorbit::e2e
