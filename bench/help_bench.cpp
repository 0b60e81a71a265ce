// Help in the real binary on a pseudo-terminal of 80 x 25, measured from
// outside: opening help on the desktop (time and bytes), Tab to the next
// link and Down through a long topic (time from the key written to the first
// byte out, bytes per key), idle CPU with help open, and how much opening
// help grows peak memory.
//
// bench_help [binary] [document]   (default: those this tree builds)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_program.h"

using bench::Median;
using bench::NowMs;
using bench::Program;

namespace {

struct KeySamples {
  std::vector<double> ms, bytes;
  std::string sample;
};

// Sends key and waits for its answer to end (15 ms without output).
void Sample(Program& p, const std::string& key, KeySamples& out, bool keep) {
  const std::size_t at = p.output.size();
  const double sent = NowMs();
  p.write(key);
  const double first = p.read(500, 15);
  if (first < 0) return;
  out.ms.push_back(first - sent);
  out.bytes.push_back(static_cast<double>(p.output.size() - at));
  if (keep) out.sample = p.output.substr(at);
}

void Report(const char* what, const KeySamples& s) {
  std::printf("%s: median %.3f ms to the first byte, median %.0f bytes (%zu samples)\n", what, Median(s.ms),
              Median(s.bytes), s.ms.size());
  std::printf("  one of them: %s\n", bench::Shown(s.sample).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : QUORBIT_BINARY;
  const std::string document = argc > 2 ? argv[2] : QUORBIT_HELP_BENCH_DOCUMENT;
  const std::string dir = bench::DirectoryWithDocument(document, "bench_help");
  if (dir.empty()) return 1;
  bench::WriteConfig(dir, 25);

  Program p;
  if (!p.start(binary, dir, 80, 25)) return 1;
  if (!p.readUntil("Version 1.0", 5000)) {
    std::fprintf(stderr, "bench_help: the program did not start\n");
    return 1;
  }
  p.read(1000, 200);
  p.write(" ");  // the banner
  p.read(1000, 300);
  const long peakBefore = p.statusKb("VmHWM");

  // F1 on the desktop opens topic 11, the long one.
  std::size_t at = p.output.size();
  double sent = NowMs();
  p.write("\x1bOP");
  const double opened = p.read(1000, 100);
  const double openMs = opened - sent;
  const std::size_t openBytes = p.output.size() - at;
  if (p.output.find("Link 1", at) == std::string::npos) {
    std::fprintf(stderr, "bench_help: F1 showed no help\n");
    return 1;
  }

  // Tab through the ten links and Shift+Tab back, again and again.
  KeySamples tab;
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 9; ++i) Sample(p, "\t", tab, round == 5 && i == 4);
    for (int i = 0; i < 9; ++i) Sample(p, "\x1b[Z", tab, false);
  }

  // Down: nine moves of the selection to the last link, then one line of
  // scrolling per key.
  KeySamples ignored, down;
  for (int i = 0; i < 9; ++i) Sample(p, "\x1b[B", ignored, false);
  for (int i = 0; i < 150; ++i) Sample(p, "\x1b[B", down, i == 75);

  // Idle with help open.
  p.read(1200, 0);
  const std::size_t idleFrom = p.output.size();
  const double cpu0 = p.cpuNs(), w0 = NowMs();
  p.read(10000, 0);
  const double cpu1 = p.cpuNs(), w1 = NowMs();
  const double idleCpu = (cpu1 - cpu0) / 1e6 / (w1 - w0) * 100;
  const double idleBytes = static_cast<double>(p.output.size() - idleFrom) / ((w1 - w0) / 1000);
  const long peakAfter = p.statusKb("VmHWM");

  p.write("\x1b");
  p.read(1000, 100);
  const std::string ending = p.quit();

  std::printf("opening help (F1 on the desktop): %.3f ms to the first byte, %zu bytes\n", openMs, openBytes);
  Report("Tab to the next link", tab);
  Report("Down, one line of scrolling", down);
  std::printf("idle with help open over %.1f s: CPU %.3f %% of a core, %.1f bytes per second\n",
              (w1 - w0) / 1000, idleCpu, idleBytes);
  std::printf("peak resident memory (VmHWM): %ld kB before help, %ld kB with help open (+%ld kB)\n", peakBefore,
              peakAfter, peakAfter - peakBefore);
  std::printf("exit: %s\n", ending.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
