#include "document/pack_line.h"

#include <cstdint>
#include <vector>

namespace quorbit {

namespace {

constexpr std::size_t kLongestRun = 255;

}  // namespace

std::string PackLine(std::string_view line) {
  const std::size_t n = line.size();
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(line[i]); };
  // cost[i]: the fewest bytes that store line[i..]; step[i]: how many
  // bytes of the line the first code there covers, and which code.
  enum class Code { Literal, Joined, Run };
  std::vector<std::size_t> cost(n + 1, 0);
  std::vector<std::size_t> cover(n + 1, 0);
  std::vector<Code> code(n + 1, Code::Literal);
  std::vector<std::size_t> same(n + 1, 0);  // length of the run of equal bytes from i
  for (std::size_t i = n; i-- > 0;) same[i] = (i + 1 < n && line[i + 1] == line[i]) ? same[i + 1] + 1 : 1;

  for (std::size_t i = n; i-- > 0;) {
    const std::uint8_t b = at(i);
    std::size_t best = SIZE_MAX;
    // A run: two bytes for spaces (FF n), three for anything else (FD n c).
    const std::size_t runCost = b == ' ' ? 2 : 3;
    for (std::size_t k = std::min(same[i], kLongestRun); k >= 2; --k) {
      if (runCost + cost[i + k] < best) {
        best = runCost + cost[i + k];
        cover[i] = k;
        code[i] = Code::Run;
      }
    }
    if (b == ' ' && i + 1 < n && at(i + 1) <= 0x7B && 1 + cost[i + 2] < best) {
      best = 1 + cost[i + 2];
      cover[i] = 2;
      code[i] = Code::Joined;
    }
    const std::size_t literalCost = b < 0x80 ? 1 : 2;
    if (literalCost + cost[i + 1] < best) {
      best = literalCost + cost[i + 1];
      cover[i] = 1;
      code[i] = Code::Literal;
    }
    cost[i] = best;
  }

  std::string out;
  out.reserve(cost[0]);
  for (std::size_t i = 0; i < n; i += cover[i]) {
    const std::uint8_t b = at(i);
    switch (code[i]) {
      case Code::Run:
        if (b == ' ') {
          out += '\xFF';
          out += static_cast<char>(cover[i]);
        } else {
          out += '\xFD';
          out += static_cast<char>(cover[i]);
          out += static_cast<char>(b);
        }
        break;
      case Code::Joined:
        out += static_cast<char>(0x80 + at(i + 1));
        break;
      case Code::Literal:
        if (b >= 0x80) out += '\xFC';
        out += static_cast<char>(b);
        break;
    }
  }
  return out;
}

StoredLine StoreLine(std::string_view expanded) {
  std::string packed = PackLine(expanded);
  if (packed.size() < expanded.size()) return {std::move(packed), true};
  return {std::string(expanded), false};
}

}  // namespace quorbit
