// The real binary in a pseudo-terminal of 80 x 25, measured from outside as
// a terminal would see it: start-up to the first complete screen, idle CPU
// and bytes per second with the clock running, the answer to a key that
// moves the menu selection, a lone Esc, a key in a dialog, peak resident
// memory.
//
// bench_terminal [binary]   (default: the binary this tree builds)
// BENCH_TERM=xterm, BENCH_COLORTERM=truecolor: another terminal, another colour mode.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_program.h"

using bench::Median;
using bench::NowMs;
using bench::Program;

namespace {

// Start-up to the first complete screen: the banner over the desktop, and
// then nothing more for 200 ms. Returns -1 when the banner never came.
double StartupMs(Program& p, const std::string& binary, const std::string& dir) {
  const double t0 = NowMs();
  if (!p.start(binary, dir, 80, 25)) return -1;
  while (p.output.find("Version 1.0") == std::string::npos && NowMs() - t0 < 5000) p.read(50);
  if (p.output.find("Version 1.0") == std::string::npos) return -1;
  p.read(1000, 200);
  return p.lastByteMs - t0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : QUORBIT_BINARY;
  char pattern[] = "/tmp/quorbit-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  bench::WriteConfig(dir, 25);

  // Start-up, over a number of starts: one start is at the mercy of the
  // scheduler.
  std::vector<double> startups;
  for (int i = 0; i < 20; ++i) {
    Program once;
    const double ms = StartupMs(once, binary, dir);
    if (ms >= 0) startups.push_back(ms);
    once.quit();
  }

  Program p;
  const double startup = StartupMs(p, binary, dir);
  if (startup < 0) return 1;
  startups.push_back(startup);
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
  const double keyCpu0 = p.cpuNs();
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
  const double keyCpuUs = (p.cpuNs() - keyCpu0) / 1e3 / 200;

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

  // A key in a dialog: 7 in the byte coder (Convert, Byte coder) flips bit
  // 7 and shows the pattern and its three values again.
  p.write("\x1b" "c");
  p.read(1000, 100);
  p.write("b");
  p.readUntil("Byte Coder", 2000);
  p.read(1000, 100);
  std::vector<double> dialogMs, dialogBytes;
  std::string dialogSample;
  const double dialogCpu0 = p.cpuNs();
  for (int i = 0; i < 200; ++i) {
    std::size_t at = p.output.size();
    double sent = NowMs();
    p.write("7");
    double first = p.read(500, 15);
    if (first < 0) continue;
    dialogMs.push_back(first - sent);
    dialogBytes.push_back(static_cast<double>(p.output.size() - at));
    if (i == 101) dialogSample = p.output.substr(at);
  }
  const double dialogCpuUs = (p.cpuNs() - dialogCpu0) / 1e3 / 200;
  p.write("\x1b");
  p.read(1000, 100);

  const std::string hwm = p.status("VmHWM");

  const std::string ending = p.quit();

  std::printf("start-up to first complete screen: median %.1f ms, least %.1f ms (%zu starts, %zu bytes)\n",
              Median(startups), *std::min_element(startups.begin(), startups.end()), startups.size(),
              startupBytes);
  std::printf("idle over %.1f s: CPU %.3f %% of a core, %.1f bytes per second\n", idleSeconds, idleCpu,
              idleBytes);
  std::printf("menu Down key: median %.3f ms to the first byte, median %.0f bytes (%zu samples)\n",
              Median(keyMs), Median(keyBytes), keyMs.size());
  std::printf("  program CPU per key: %.1f us\n", keyCpuUs);
  std::printf("  one of them: %s\n", bench::Shown(sample).c_str());
  std::printf("lone Esc: median %.1f ms to its effect (%zu samples)\n", Median(escMs), escMs.size());
  std::printf("byte coder 7 key: median %.3f ms to the first byte, median %.0f bytes (%zu samples)\n",
              Median(dialogMs), Median(dialogBytes), dialogMs.size());
  std::printf("  program CPU per key: %.1f us\n", dialogCpuUs);
  std::printf("  one of them: %s\n", bench::Shown(dialogSample).c_str());
  std::printf("peak resident memory (VmHWM):%s\n", hwm.c_str());
  std::printf("exit: %s\n", ending.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
