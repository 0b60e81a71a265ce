#pragma once
// What the tool scenarios share: the cells of page 0 to compare before and
// after, and the cases of a tool's exit question. The busy screen under a
// dialog is PaintBackdrop (support/harness.h).
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/screen_reader.h"

namespace quorbit::test {

inline std::vector<std::uint16_t> Cells(const Machine& m) {
  const std::uint16_t* page = m.pc.video.page(0);
  return std::vector<std::uint16_t>(page, page + 80 * m.ctx.screenLines);
}

// The first cell that differs, as "row r column c", or "" when none does.
inline std::string FirstDifference(const std::vector<std::uint16_t>& a,
                                   const std::vector<std::uint16_t>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return "row " + std::to_string(i / 80 + 1) + " column " + std::to_string(i % 80 + 1);
  return a.size() == b.size() ? "" : "size";
}

// One way of answering a tool's exit question, and whether the tool then
// returns or is still open waiting.
struct ExitCase {
  const char* name;
  std::function<void(ScriptedDevice&)> answer;
  Outcome outcome;
};
inline void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

}  // namespace quorbit::test
