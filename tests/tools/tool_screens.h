#pragma once
// What the tool scenarios share: a tool opened over a busy screen, and the
// cells of page 0 to compare before and after. The busy screen is
// PaintBackdrop (support/harness.h).
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/screen_reader.h"

namespace quorbit::test {

inline constexpr int kRightButton = 1;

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

// A row of a table that is a script and nothing more: what it plays to the
// tool, and its name.
struct ScriptCase {
  const char* name;
  std::function<void(ScriptedDevice&)> play;
};
inline void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& i) { return i.param.name; }

// A tool on a machine with the installation's defaults, opened over the
// backdrop; before is the screen as the tool found it.
class ToolScenario : public ::testing::Test {
 public:
  using Opening = std::function<void(Context&)>;
  explicit ToolScenario(Opening tool, ScriptedDevice::Options options = {})
      : m(options), tool_(std::move(tool)) {
    m.useDefaults();
    PaintBackdrop(m);
    before = Cells(m);
  }
  // The screen of the given height, painted anew.
  void UseLines(int lines) {
    m.ctx.screenLines = lines;
    m.pc.video.setLines(lines);
    PaintBackdrop(m);
    before = Cells(m);
  }
  ScriptedDevice& script() { return m.device; }
  // Plays the script to the tool.
  Outcome Run() {
    return m.run([&] { tool_(m.ctx); });
  }

  Machine m;
  std::vector<std::uint16_t> before;

 private:
  Opening tool_;
};

}  // namespace quorbit::test
