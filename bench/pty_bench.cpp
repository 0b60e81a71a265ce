// The real binary in a pseudo-terminal of 80 x 25, measured from outside as
// a terminal would see it: start-up to the first complete screen, idle CPU
// and bytes per second with the clock running, the answer to a key that
// moves the menu selection, a lone Esc, peak resident memory.
//
// bench_terminal [binary]   (default: the binary this tree builds)
// BENCH_TERM=xterm, BENCH_COLORTERM=truecolor: another terminal, another colour mode.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Program {
  pid_t pid = -1;
  int master = -1;
  std::string output;  // everything written so far
  double lastByteMs = 0;

  // Reads what the program writes for up to `ms`, answering the terminal
  // queries as a terminal without the kitty protocol does. Stops early once
  // output has come and then `quietMs` pass without more (when quietMs > 0).
  // Returns the time of the first byte read, or -1.
  double read(double ms, double quietMs = 0) {
    const double end = NowMs() + ms;
    double first = -1;
    char buffer[65536];
    for (;;) {
      double now = NowMs();
      double until = end;
      if (quietMs > 0 && first >= 0) until = std::min(until, lastByteMs + quietMs);
      if (now >= until) return first;
      struct pollfd p = {master, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>(until - now) + 1);
      if (r <= 0) continue;
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return first;
      lastByteMs = NowMs();
      if (first < 0) first = lastByteMs;
      std::size_t from = output.size() > 4 ? output.size() - 4 : 0;
      output.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t i = output.find("\x1b[c", from); i != std::string::npos;
           i = output.find("\x1b[c", i + 1)) {
        write("\x1b[?62;22c");
      }
    }
  }
  void write(const std::string& s) const {
    [[maybe_unused]] ssize_t n = ::write(master, s.data(), s.size());
  }
  // utime + stime in ns, from schedstat (finer than the ticks of stat).
  double cpuNs() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns;
  }
  std::string status(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    }
    return "?";
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : QUORBIT_BINARY;
  char pattern[] = "/tmp/quorbit-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    std::string record = "12-23-2026";
    for (int v : {25, 7, 1, 1, 4}) {
      record += static_cast<char>(v);
      record += '\0';
    }
    std::ofstream(dir + "/QUORBIT.CFG", std::ios::binary) << record;
  }

  Program p;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  const double t0 = NowMs();
  p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
  if (p.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The terminal the program is told it runs in; BENCH_TERM and
    // BENCH_COLORTERM choose another (and with it the colour mode).
    const char* term = getenv("BENCH_TERM");
    const char* colorterm = getenv("BENCH_COLORTERM");
    setenv("TERM", term ? term : "xterm-256color", 1);
    if (colorterm) setenv("COLORTERM", colorterm, 1);
    else unsetenv("COLORTERM");
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (p.pid < 0) {
    std::perror("forkpty");
    return 1;
  }

  // Start-up: the banner over the desktop, and then nothing more for 200 ms.
  while (p.output.find("Version 1.0") == std::string::npos && NowMs() - t0 < 5000) p.read(50);
  p.read(1000, 200);
  const double startup = p.lastByteMs - t0;
  const std::size_t startupBytes = p.output.size();

  // Dismiss the banner; settle.
  p.write(" ");
  p.read(1000, 300);

  // Idle with the clock running.
  p.read(1200, 0);
  std::size_t before = p.output.size();
  double cpu0 = p.cpuNs(), w0 = NowMs();
  p.read(10000, 0);
  double cpu1 = p.cpuNs(), w1 = NowMs();
  const double idleSeconds = (w1 - w0) / 1000;
  const double idleCpu = (cpu1 - cpu0) / 1e6 / (w1 - w0) * 100;
  const double idleBytes = static_cast<double>(p.output.size() - before) / idleSeconds;

  // Open Convert with Alt+C, then Down moves the selection.
  p.write("\x1b" "c");
  p.read(1000, 100);
  std::vector<double> keyMs, keyBytes;
  std::string sample;
  for (int i = 0; i < 200; ++i) {
    std::size_t at = p.output.size();
    double sent = NowMs();
    p.write("\x1b[B");
    double first = p.read(500, 15);
    if (first < 0) continue;
    keyMs.push_back(first - sent);
    keyBytes.push_back(static_cast<double>(p.output.size() - at));
    if (i == 100) sample = p.output.substr(at);
  }

  // A lone Esc closes the menu; time to the first byte of that.
  std::vector<double> escMs;
  for (int i = 0; i < 20; ++i) {
    double sent = NowMs();
    p.write("\x1b");
    double first = p.read(1000, 30);
    if (first >= 0) escMs.push_back(first - sent);
    p.write("\x1b" "c");
    p.read(1000, 60);
  }
  p.write("\x1b");
  p.read(1000, 60);

  const std::string hwm = p.status("VmHWM");

  // Quit: F2, Yes.
  p.write("\x1bOQ");
  p.read(1000, 100);
  p.write("Y");
  p.read(2000, 200);
  int status = 0;
  double endWait = NowMs();
  while (waitpid(p.pid, &status, WNOHANG) == 0 && NowMs() - endWait < 2000) p.read(50);
  if (waitpid(p.pid, &status, WNOHANG) == 0) kill(p.pid, SIGTERM);

  std::printf("start-up to first complete screen: %.1f ms (%zu bytes)\n", startup, startupBytes);
  std::printf("idle over %.1f s: CPU %.3f %% of a core, %.1f bytes per second\n", idleSeconds, idleCpu,
              idleBytes);
  std::printf("menu Down key: median %.3f ms to the first byte, median %.0f bytes (%zu samples)\n",
              Median(keyMs), Median(keyBytes), keyMs.size());
  std::string shown;
  for (unsigned char c : sample) {
    if (c == 0x1b) shown += "\\e";
    else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
    else shown += static_cast<char>(c);
  }
  std::printf("  one of them: %s\n", shown.c_str());
  std::printf("lone Esc: median %.1f ms to its effect (%zu samples)\n", Median(escMs), escMs.size());
  std::printf("peak resident memory (VmHWM):%s\n", hwm.c_str());
  std::printf("exit: %s %d\n", WIFEXITED(status) ? "code" : "signal",
              WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
