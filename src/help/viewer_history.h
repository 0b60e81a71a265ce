#pragma once
// The back history of the help viewer: up to 64 places, the oldest first.
#include <array>

namespace quorbit::viewer {

struct HistoryEntry {
  int topic = 0, selectedLink = 0, firstLine = 1;
};

class BackHistory {
 public:
  static constexpr int kSlots = 64;

  bool empty() const { return count_ == 0; }
  int count() const { return count_; }
  const HistoryEntry& operator[](int i) const { return slots_[i]; }  // 0 the oldest

  // After the newest; when all slots are in use the oldest goes.
  void record(const HistoryEntry& entry);
  // The newest entry, removed. Only when not empty.
  HistoryEntry takeNewest();
  // The oldest entry; the history is empty afterwards. Only when not empty.
  HistoryEntry takeOldest();

 private:
  std::array<HistoryEntry, kSlots> slots_{};
  int count_ = 0;
};

}  // namespace quorbit::viewer
