// The bytes the real binary writes to its terminal, measured from outside in
// a pseudo-terminal of 80 columns, for two terminals in each colour mode:
// one that has left and right margins and answers for them (xterm) and one
// that has scroll regions only (tmux, which also repeats ASCII characters
// only, so the program does not repeat there). For each: the first complete desktop
// (the banner over it) at 25 and at 50 lines; in help beside the calculator
// (its 38-line topic, F1 in the calculator), one line of scrolling down and
// back up (medians over the 18 lines), a page down, and the whole screen
// drawn again (as after a resize); and one line of scrolling down and up in
// the 78 columns of "Using Help" (27 lines in 21 rows) over the desktop.
//
// bench_scroll [binary] [document]   (default: those this tree builds)
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_program.h"

using bench::Median;
using bench::Program;

namespace {

struct Terminal {
  const char* name;
  const char* term;
  const char* colorterm;
  bool margins, repeats;
};

struct Figures {
  double desktop25 = -1, desktop50 = -1, down = -1, up = -1, pageDown = -1, repaint = -1;
  double wideDown = -1, wideUp = -1;
  std::string downSample;  // what one line of scrolling down wrote
};

// The bytes the answer to key brings (it ends at 15 ms without output).
double KeyBytes(Program& p, const std::string& key, std::string* sample = nullptr) {
  const std::size_t at = p.output.size();
  p.write(key);
  p.read(500, 15);
  if (sample) *sample = p.output.substr(at);
  return static_cast<double>(p.output.size() - at);
}

// Starts the program on a terminal of `lines` rows and reads the first
// complete screen: the banner over the desktop, then 200 ms of nothing.
bool Start(Program& p, const Terminal& t, const std::string& binary, const std::string& dir, int lines) {
  p.term = t.term;
  p.colorterm = t.colorterm;
  p.margins = t.margins;
  p.repeats = t.repeats;
  bench::WriteConfig(dir, lines);
  if (!p.start(binary, dir, 80, lines) || !p.readUntil("Version 1.0", 5000)) return false;
  p.read(1000, 200);
  return true;
}

Figures Measure(const Terminal& t, const std::string& binary, const std::string& dir) {
  Figures f;
  {
    Program p;
    if (Start(p, t, binary, dir, 50)) f.desktop50 = static_cast<double>(p.output.size());
    p.quit();
  }
  Program p;
  if (!Start(p, t, binary, dir, 25)) return f;
  f.desktop25 = static_cast<double>(p.output.size());
  p.write(" ");  // the banner
  p.read(1000, 200);
  p.write("\x1b" "c");  // Convert, its first item: Calculate base
  p.read(1000, 100);
  p.write("\r");
  if (!p.readUntil("Calculator", 2000)) return f;
  p.read(1000, 100);
  p.write("\x1bOP");
  if (!p.readUntil("Calculate Base", 2000)) return f;
  p.read(1000, 100);

  // The topic's 38 lines in a window of 20: 18 Downs scroll one line each
  // before the first link comes into view, and 18 Ups scroll back.
  std::vector<double> down, up;
  for (int i = 0; i < 18; ++i) down.push_back(KeyBytes(p, "\x1b[B", i == 9 ? &f.downSample : nullptr));
  for (int i = 0; i < 18; ++i) up.push_back(KeyBytes(p, "\x1b[A"));
  f.down = Median(down);
  f.up = Median(up);
  f.pageDown = KeyBytes(p, "\x1b[6~");
  p.write("\x1b[5~");
  p.read(500, 15);

  // A SIGWINCH of the same size: the terminal may have lost what it showed.
  const std::size_t at = p.output.size();
  kill(p.pid, SIGWINCH);
  p.read(1000, 100);
  f.repaint = static_cast<double>(p.output.size() - at);

  p.write("\x1b");
  p.read(1000, 100);
  p.write("\x1b");
  p.read(1000, 100);

  // F1 on the desktop, Help Index by its letter, and its first link, Using Help.
  p.write("\x1bOP");
  p.read(1000, 100);
  for (const char* key : {"h", "\r", "\r"}) {
    p.write(key);
    p.read(1000, 60);
  }
  if (p.output.find("Each help screen") != std::string::npos) {
    down.clear();
    up.clear();
    for (int i = 0; i < 6; ++i) down.push_back(KeyBytes(p, "\x1b[B"));
    for (int i = 0; i < 6; ++i) up.push_back(KeyBytes(p, "\x1b[A"));
    f.wideDown = Median(down);
    f.wideUp = Median(up);
  }
  p.write("\x1b");
  p.read(1000, 100);
  p.quit();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : QUORBIT_BINARY;
  const std::string document = argc > 2 ? argv[2] : QUORBIT_HELP_DOCUMENT;
  const std::string dir = bench::DirectoryWithDocument(document, "bench_scroll");
  if (dir.empty()) return 1;

  const Terminal terminals[] = {
      {"xterm ansi16", "xterm", "", true, true},
      {"xterm 256", "xterm-256color", "", true, true},
      {"xterm truecolor", "xterm-256color", "truecolor", true, true},
      {"tmux ansi16", "tmux", "", false, false},
      {"tmux 256", "tmux-256color", "", false, false},
      {"tmux truecolor", "tmux-256color", "truecolor", false, false},
  };
  std::printf("bytes written          desktop 25  desktop 50  help Down  help Up  help PgDn  repaint"
              "  wide Down  wide Up\n");
  std::vector<std::string> samples;
  for (const Terminal& t : terminals) {
    const Figures f = Measure(t, binary, dir);
    std::printf("%-20s %12.0f %11.0f %10.0f %8.0f %10.0f %8.0f %10.0f %8.0f\n", t.name, f.desktop25,
                f.desktop50, f.down, f.up, f.pageDown, f.repaint, f.wideDown, f.wideUp);
    samples.push_back(std::string(t.name) + ", one Down: " + bench::Shown(f.downSample));
  }
  for (const std::string& s : samples) std::printf("%s\n", s.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
