// A full repaint of 80 x 50 cells: the bytes the renderer sends and the time
// it takes, for a desktop-like screen and for a screen of random cells, in a
// terminal that can only be written cell by cell and in one that repeats and
// erases (xterm).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "term/renderer.h"

using quorbit::pc::MakeCell;
using quorbit::term::ColorMode;
using quorbit::term::Frame;
using quorbit::term::Renderer;
using quorbit::term::TerminalAbilities;

namespace {

std::vector<std::uint16_t> Desktop() {
  // The background fills the whole page; the loops below write over it up to index 49 * 80 + 79 =
  // 3999, so the page must hold at least 4000 cells.
  std::vector<std::uint16_t> cells(quorbit::pc::kPageCells, MakeCell(0xB0, 0x17));
  const std::string bar = " General  Convert  Settings";
  for (int c = 0; c < 80; ++c) {
    // The bar's 27 characters fill columns 0 to 26, and blanks fill the rest of the row.
    cells[c] = MakeCell(c < static_cast<int>(bar.size()) ? bar[c] : ' ', 0x17);
    cells[80 + c] = MakeCell(0xCD, 0x17);
    cells[47 * 80 + c] = MakeCell(0xCD, 0x17);
    cells[48 * 80 + c] = MakeCell(' ', 0x17);
    cells[49 * 80 + c] = MakeCell(' ', 0x17);
  }
  // Runs after the horizontal lines and replaces their end cells in rows 1 and 47, so the corners
  // hold 0xB3 too.
  for (int r = 1; r < 48; ++r) {
    cells[r * 80] = MakeCell(0xB3, 0x17);
    cells[r * 80 + 79] = MakeCell(0xB3, 0x17);
  }
  return cells;
}

std::vector<std::uint16_t> Random() {
  // The fixed seed gives the same cells on every call, so the figures for different modes and
  // terminals compare like with like.
  std::mt19937 random(1);
  std::vector<std::uint16_t> cells(quorbit::pc::kPageCells);
  for (auto& c : cells) c = static_cast<std::uint16_t>(random());
  return cells;
}

void Measure(const char* name, const std::vector<std::uint16_t>& cells, ColorMode mode, bool xterm) {
  const TerminalAbilities abilities{.scrollRegion = xterm, .margins = xterm, .backColorErase = xterm,
                                    .eraseLine = xterm, .eraseCharacters = xterm, .repeatCharacter = xterm};
  Renderer renderer(mode, abilities);
  renderer.setTerminalSize(80, 50);
  Frame frame;
  // The frame holds a pointer into the caller's cells, not a copy, so they must outlive the loop;
  // the temporaries main passes live until Measure returns.
  frame.cells = cells.data();
  frame.rows = 50;
  std::string out;
  const int rounds = 2000;
  std::vector<double> times;
  std::size_t bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    // The frame is the same in every round, so the renderer is told to forget the last one before
    // each render. This and the clearing of out stay outside the timed span.
    renderer.invalidate();
    out.clear();
    auto t0 = std::chrono::steady_clock::now();
    renderer.render(frame, out);
    auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    // Since out is cleared each round, this is the size of one repaint, the last, not a running
    // total.
    bytes = out.size();
  }
  std::sort(times.begin(), times.end());
  std::printf("full repaint 80x50 %-8s %-10s %-6s %7zu bytes  median %7.1f us\n", name,
              mode == ColorMode::Ansi16 ? "ansi16" : mode == ColorMode::Palette256 ? "palette256" : "truecolor",
              xterm ? "xterm" : "cells", bytes, times[times.size() / 2]);
}

}  // namespace

int main() {
  for (bool xterm : {false, true}) {
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Palette256, ColorMode::TrueColor}) {
      Measure("desktop", Desktop(), mode, xterm);
      Measure("random", Random(), mode, xterm);
    }
  }
  return 0;
}
