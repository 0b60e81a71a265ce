/*
 * Holds the viewer's back places in a fixed array, shifted down by one when full so that slot 0
 * stays the oldest.
 */
#include "help/viewer_history.h"

#include <algorithm>

namespace quorbit::viewer {

void BackHistory::record(const HistoryEntry& entry) {
  if (count_ == kSlots) {
    std::move(slots_.begin() + 1, slots_.end(), slots_.begin());
    --count_;
  }
  slots_[count_++] = entry;
}

HistoryEntry BackHistory::takeNewest() { return slots_[--count_]; }

HistoryEntry BackHistory::takeOldest() {
  count_ = 0;
  return slots_[0];
}

}  // namespace quorbit::viewer
