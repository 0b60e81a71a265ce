// The help document reader on a real file: opening the document, loading a
// topic of 38 lines, drawing a page of 20 lines and reading the one line a
// one-line scroll draws. Each figure is the median of many rounds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "authoring/compiler.h"
#include "document/document.h"
#include "pc/pc.h"
#include "support/scripted_device.h"

namespace {

using namespace quorbit;

// A topic like the calculator's help: 38 lines of text and links in a
// 21 x 20 window.
std::string Source() {
  std::string s = "color-set A frame 9C text 9B link 9D selected 5B title 9F\n";
  for (const char* name : {"CALCULATE BASE", "COMMAND BUTTONS", "OPTION BUTTONS"}) {
    s += "topic \"" + std::string(name) + "\"\nwindow 58 3 21 20\nframe single\ncolors A\n";
    s += "|{title} Calculate Base\n";
    for (int k = 2; k <= 38; ++k) {
      if (k % 9 == 0) s += "| See [ Option Buttons ]\n";
      else if (k % 13 == 0) s += "| ──────────────────\n";
      else s += "| Line " + std::to_string(k) + " of text.\n";
    }
  }
  return s;
}

// Each round is timed on its own, so a few slow ones cannot shift the result as they would a mean.
// With 2000 rounds the result is times[1000], the upper of the two middle values. rounds must be
// at least 1, since an empty list has no element to return.
double MedianMicros(int rounds, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const CompileResult compiled = CompileHelp({{"bench.hsrc", Source()}});
  if (!compiled.ok()) {
    std::fprintf(stderr, "%s\n", compiled.errors[0].text().c_str());
    return 1;
  }
  char dir[] = "/tmp/quorbit-help-bench-XXXXXX";
  // mkdtemp writes the chosen name over the X's in dir, so dir is a writable array and path is
  // built only afterwards.
  if (::mkdtemp(dir) == nullptr) return 1;
  const std::string path = std::string(dir) + "/QUORBIT.HYP";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // document is opened by path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(compiled.document.data()),
             static_cast<std::streamsize>(compiled.document.size()));

  test::ScriptedDevice device;
  pc::Pc machine(device);
  HelpDocument doc(machine);
  std::string line;
  const double open = MedianMicros(2000, [&] { OpenDocument(doc, path, DocumentAccess::ReadOnly); });
  // The measurements build on each other: this needs the document left open above, and the GetLine
  // calls below read the topic loaded here.
  const double load = MedianMicros(2000, [&] { LoadTopic(doc, 1); });
  const double page = MedianMicros(2000, [&] {
    for (int k = 1; k <= 20; ++k) GetLine(doc, k, line);
  });
  int k = 0;
  const double one = MedianMicros(20000, [&] { GetLine(doc, 1 + (k++ % 38), line); });
  std::printf("document %zu bytes, 3 topics of 38 lines\n", compiled.document.size());
  std::printf("open the document     median %7.1f us\n", open);
  std::printf("load a topic          median %7.1f us\n", load);
  std::printf("read a page of 20     median %7.1f us\n", page);
  std::printf("read one line         median %7.1f us\n", one);
  CloseDocument(doc);
  // rmdir removes only an empty directory, so the file goes first.
  std::remove(path.c_str());
  ::rmdir(dir);
  return 0;
}
