/*
 * Plays the script on a virtual clock: nextEvent hands out the steps that are due, and sleep moves
 * the clock on or, with no steps left, counts idle time until PageScriptDone breaks the device's
 * loop.
 */
#include "fake_page.h"

#include <algorithm>

namespace quorbit::test {

bool FakePage::nextEvent(web::PageEvent& event) {
  while (next_ < steps_.size() && steps_[next_].at <= now_) {
    Step& step = steps_[next_++];
    if (step.call) {
      step.call();
      continue;
    }
    event = step.event;
    idle_ = 0;
    return true;
  }
  return false;
}

void FakePage::sleep(std::int64_t ms) {
  ms = std::max<std::int64_t>(ms, 1);
  if (next_ < steps_.size()) {
    // Stops at the next step, so a long sleep can't skip past it.
    now_ = std::min(now_ + ms, std::max(now_, steps_[next_].at));
    return;
  }
  now_ += ms;
  idle_ += ms;
  if (idle_ >= kIdleEndMs) throw PageScriptDone();
}

pc::LocalTime FakePage::localTime() {
  const std::int64_t ms = 10 * 3600 * 1000 + now_;
  return {2026, 12, 23, static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

}  // namespace quorbit::test
