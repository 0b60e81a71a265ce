/*
 * Parses a control sequence body in one pass: final byte and prefix are cut off first, then the
 * digits fill a fixed table, which sub() reads with a fallback.
 */
#include "term/csi_params.h"

#include <algorithm>

namespace quorbit::term {

std::optional<CsiParams> CsiParams::Parse(std::string_view body) {
  CsiParams p;
  if (body.empty()) return std::nullopt;
  p.final_ = body.back();
  body.remove_suffix(1);
  if (!body.empty() && (body[0] == '<' || body[0] == '=' || body[0] == '>' || body[0] == '?')) {
    p.prefix_ = body[0];
    body.remove_prefix(1);
  }
  // Keeps an empty field apart from a written 0: in "1;;0m" field 1 gives the fallback, field 2
  // gives 0.
  for (auto& field : p.values_) field.fill(-1);
  p.fields_ = body.empty() ? 0 : 1;
  int field = 0, sub = 0;
  for (const char c : body) {
    if (c >= '0' && c <= '9') {
      // Digits beyond the table are skipped, not refused, so an overlong sequence still parses.
      if (field < kFields && sub < kSubs) {
        int& value = p.values_[field][sub];
        // Far beyond any key or cell, and never an overflow.
        value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 10'000'000);
      }
    } else if (c == ';') {
      ++field;
      sub = 0;
      p.fields_ = std::min(field + 1, kFields);
    } else if (c == ':') {
      ++sub;
    } else {
      return std::nullopt;
    }
  }
  return p;
}

int CsiParams::sub(int field, int index, int fallback) const {
  if (field < 0 || field >= fields_ || index < 0 || index >= kSubs) return fallback;
  const int v = values_[field][index];
  return v < 0 ? fallback : v;
}

}  // namespace quorbit::term
