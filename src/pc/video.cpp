/*
 * Keeps the text screen in memory and lets a display device catch up with page 0 cheaply. Each
 * scroll moves the cells at once and is logged by recordScroll in a small ring, from which
 * scrollsSince rebuilds what a reader holding an earlier scrollCount has missed. Separately,
 * beginLastWords stores a fingerprint per row, and changedSinceLastWords hashes a row again to
 * compare.
 */
#include "pc/video.h"

#include <algorithm>
#include <cstdlib>

#include "pc/error_numbers.h"
#include "pc/pc_error.h"

namespace quorbit::pc {

Video::Video(bool color) : mode_(color ? 3 : 7) {
  for (auto& p : pages_) p.fill(MakeCell(' ', 0x07));
}

// Does not check row: callers keep it within 0 to kMaxRows - 1.
std::uint64_t Video::rowPrint(int row) const {
  // FNV-1a over the row's cells.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (int c = 0; c < kColumns; ++c) {
    const std::uint16_t cell = pages_[0][static_cast<std::size_t>(row * kColumns + c)];
    h = (h ^ (cell & 0xFF)) * 0x100000001b3ULL;
    h = (h ^ (cell >> 8)) * 0x100000001b3ULL;
  }
  return h;
}

void Video::beginLastWords() {
  for (int r = 0; r < kMaxRows; ++r) atLastWords_[static_cast<std::size_t>(r)] = rowPrint(r);
  lastWordsBegun_ = true;
}

bool Video::changedSinceLastWords(int row) const {
  if (!lastWordsBegun_ || row < 0 || row >= kMaxRows) return false;
  return rowPrint(row) != atLastWords_[static_cast<std::size_t>(row)];
}

void Video::setLines(int lines) {
  if (lines != 25 && lines != 43 && lines != 50) throw PcError(kErrorIllegalFunctionCall);
  lines_ = lines;
  pages_[0].fill(MakeCell(' ', 0x07));
  cursorRow_ = cursorColumn_ = 0;
  // After the fill, so that the blanked rows themselves do not count as changed.
  beginLastWords();
}

int Video::displayCode() const { return mode_ == 7 ? 7 : 8; }

void Video::writePort(int port, int value) {
  // Only the CGA mode control register means anything here.
  if (port == 0x3D8) blinking_ = (value & 0x20) != 0;
}

void Video::setCursorPosition(int row, int column) {
  cursorRow_ = std::clamp(row, 0, kMaxRows - 1);
  cursorColumn_ = std::clamp(column, 0, kColumns - 1);
}

namespace {
struct Rect {
  int top, left, bottom, right;
};
// May return an inverted rectangle when nothing is on screen; the scrolls test for that before
// they log or copy.
Rect Clip(int top, int left, int bottom, int right, int lines) {
  return {std::max(top, 0), std::max(left, 0), std::min(bottom, lines - 1),
          std::min(right, kColumns - 1)};
}
}  // namespace

void Video::recordScroll(int top, int left, int bottom, int right, int rows) {
  const KeptScroll* last = keptCount_ > 0 ? &kept_[(keptCount_ - 1) % kScrollsKept] : nullptr;
  if (last && last->scroll.top == top && last->scroll.left == left && last->scroll.bottom == bottom &&
      last->scroll.right == right && (last->scroll.rows > 0) == (rows > 0)) {
    // Each call adds one row, so the size of rows stays equal to the number of BIOS scrolls the
    // entry holds; scrollsSince counts on that.
    kept_[(keptCount_ - 1) % kScrollsKept].scroll.rows += rows;
  } else {
    kept_[keptCount_ % kScrollsKept] = {{top, left, bottom, right, rows}, scrollCount_};
    ++keptCount_;
  }
  ++scrollCount_;
}

std::vector<ScrollRecord> Video::scrollsSince(std::uint64_t since) const {
  std::vector<ScrollRecord> scrolls;
  if (since >= scrollCount_) return scrolls;
  const std::uint64_t oldest = keptCount_ > kScrollsKept ? keptCount_ - kScrollsKept : 0;
  // The oldest kept entry starts after since, so scrolls in between were overwritten and a partial
  // list would mislead.
  if (keptCount_ == 0 || kept_[oldest % kScrollsKept].first > since) return scrolls;
  for (std::uint64_t k = oldest; k < keptCount_; ++k) {
    const KeptScroll& kept = kept_[k % kScrollsKept];
    const std::uint64_t count = static_cast<std::uint64_t>(std::abs(kept.scroll.rows));
    if (kept.first + count <= since) continue;
    // Of the one partly drawn already, the rest.
    ScrollRecord rest = kept.scroll;
    // With first 4, rows -3 and since 5, the entry holds scrolls 4 to 6; left is 4 + 3 - 5 = 2,
    // giving rows -2.
    const auto left = static_cast<int>(kept.first + count - std::max(since, kept.first));
    rest.rows = rest.rows > 0 ? left : -left;
    scrolls.push_back(rest);
  }
  return scrolls;
}

void Video::scrollUp(int top, int left, int bottom, int right, std::uint8_t attribute) {
  Rect r = Clip(top, left, bottom, right, lines_);
  if (r.top > r.bottom || r.left > r.right) return;
  recordScroll(r.top, r.left, r.bottom, r.right, 1);
  auto& p = pages_[0];
  // From the top down, so each row is read before it is overwritten; scrollDown goes the other way
  // for the same reason.
  for (int row = r.top; row < r.bottom; ++row)
    std::copy_n(&p[(row + 1) * kColumns + r.left], r.right - r.left + 1, &p[row * kColumns + r.left]);
  std::fill_n(&p[r.bottom * kColumns + r.left], r.right - r.left + 1, MakeCell(' ', attribute));
}

void Video::scrollDown(int top, int left, int bottom, int right, std::uint8_t attribute) {
  Rect r = Clip(top, left, bottom, right, lines_);
  if (r.top > r.bottom || r.left > r.right) return;
  recordScroll(r.top, r.left, r.bottom, r.right, -1);
  auto& p = pages_[0];
  for (int row = r.bottom; row > r.top; --row)
    std::copy_n(&p[(row - 1) * kColumns + r.left], r.right - r.left + 1, &p[row * kColumns + r.left]);
  std::fill_n(&p[r.top * kColumns + r.left], r.right - r.left + 1, MakeCell(' ', attribute));
}

}  // namespace quorbit::pc
