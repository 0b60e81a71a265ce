#pragma once
// The real binary in a pseudo-terminal, seen from outside as a terminal
// sees it: what it writes, when, and what it costs.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

inline double NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A configuration of that many lines in the installation's colours.
inline void WriteConfig(const std::string& dir, int lines) {
  std::string record = "12-23-2026";
  for (int v : {lines, 7, 1, 1, 4}) {
    record += static_cast<char>(v);
    record += '\0';
  }
  std::ofstream(dir + "/QUORBIT.CFG", std::ios::binary) << record;
}

// A fresh directory with the help document in it as QUORBIT.HYP; empty,
// with the reason on standard error, when it cannot be made.
inline std::string DirectoryWithDocument(const std::string& document, const char* bench) {
  char pattern[] = "/tmp/quorbit-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  std::error_code copied;
  if (made) std::filesystem::copy_file(document, std::string(made) + "/QUORBIT.HYP", copied);
  if (made && !copied) return made;
  std::fprintf(stderr, "%s: cannot copy %s: %s\n", bench, document.c_str(),
               made ? copied.message().c_str() : "no directory");
  return {};
}

// Control bytes shown as \e and \xHH.
inline std::string Shown(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      shown += "\\e";
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

struct Program {
  pid_t pid = -1;
  int master = -1;
  std::string output;  // everything written so far
  double lastByteMs = 0;
  // Before start: the TERM and COLORTERM the program is told (empty: those
  // of BENCH_TERM and BENCH_COLORTERM), and whether the terminal played
  // answers as xterm does that it has left and right margins, and repeats
  // any character.
  std::string term, colorterm;
  bool margins = false, repeats = false;

  // Starts binary in dir on a terminal of columns x rows.
  bool start(const std::string& binary, const std::string& dir, int columns, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      // The terminal the program is told it runs in; BENCH_TERM and
      // BENCH_COLORTERM choose another (and with it the colour mode).
      const char* benchTerm = getenv("BENCH_TERM");
      const char* benchColorterm = getenv("BENCH_COLORTERM");
      const char* colorOverride = colorterm.empty() ? benchColorterm : colorterm.c_str();
      setenv("TERM", !term.empty() ? term.c_str() : benchTerm ? benchTerm : "xterm-256color", 1);
      if (colorOverride) setenv("COLORTERM", colorOverride, 1);
      else unsetenv("COLORTERM");
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) std::perror("forkpty");
    return pid > 0;
  }

  // Reads what the program writes for up to `ms`, answering the terminal
  // queries as a terminal without the kitty protocol does (and those on
  // margins and repeats as the terminal played). Stops early once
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
      const std::size_t old = output.size();
      output.append(buffer, static_cast<std::size_t>(n));
      // Answered in the order asked, as a terminal does; a query split
      // between two reads is answered once its last byte is read.
      const auto asked = [&](std::size_t at, std::string_view query) {
        return output.compare(at, query.size(), query) == 0 && at + query.size() > old;
      };
      for (std::size_t i = output.find("\x1b[", old > 8 ? old - 8 : 0); i != std::string::npos;
           i = output.find("\x1b[", i + 1)) {
        if (asked(i, "\x1b[c")) write("\x1b[?62;22c");
        if (margins && asked(i, "\x1b[?69$p")) write("\x1b[?69;2$y");
        // The cursor where a blank at the top-left and its repetition leave it.
        constexpr std::string_view trial = "\x1b[H\u00a0\x1b[b";
        if (repeats && i >= trial.size() && output.compare(i - trial.size(), trial.size(), trial) == 0 &&
            asked(i, "\x1b[6n"))
          write("\x1b[1;3R");
      }
    }
  }
  // Reads until text has been written (up to ms); false when it was not.
  bool readUntil(const std::string& text, double ms) {
    const double end = NowMs() + ms;
    while (output.find(text) == std::string::npos) {
      if (NowMs() >= end) return false;
      read(50);
    }
    return true;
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
  long statusKb(const std::string& key) const { return std::atol(status(key).c_str()); }

  // F2, Yes; the exit status as "code N" or "signal N".
  std::string quit() {
    write("\x1bOQ");
    read(1000, 100);
    write("Y");
    read(2000, 200);
    int st = 0;
    const double endWait = NowMs();
    while (waitpid(pid, &st, WNOHANG) == 0 && NowMs() - endWait < 2000) read(50);
    if (waitpid(pid, &st, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      return "killed";
    }
    return std::string(WIFEXITED(st) ? "code " : "signal ") +
           std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : WTERMSIG(st));
  }
};

}  // namespace bench
