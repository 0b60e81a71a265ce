#include "pc/idle.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/device.h"

namespace quorbit::pc {

namespace {
std::int64_t MsSinceMidnight(const LocalTime& t) {
  return ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.millisecond;
}
}  // namespace

Idle::Idle(Device& device, InputSink& sink, const Video& video, const Mouse& mouse)
    : device_(device), sink_(sink), video_(video), mouse_(mouse) {}

void Idle::pump() { device_.pump(sink_); }

void Idle::watchTicks() { ticksWatchedUntil_ = device_.monotonicMs() + 1000; }

void Idle::polled(PollKind kind, bool news) {
  // News of any kind starts a fresh round for every kind: a pass that took a
  // keystroke must not then sleep in its mouse read.
  if (news) ++wakes_;
  Seen& seen = seen_[static_cast<int>(kind)];
  if (seen.wake != wakes_) {
    // The poll that found the news is not a quiet one: the end of a wait
    // for Alt to go up is often read twice more on the way back to the
    // keyboard.
    seen = {wakes_, news ? 0 : 1};
    return;
  }
  // A program may read the same state twice in one pass (the main loop
  // tests Alt right after the event loop did): only a third quiet poll of a
  // kind is taken as idling.
  if (news || ++seen.count < kQuietPolls) return;
  // Nothing new for this poll since it last ran: sleep until input or the
  // next clock event.
  const std::int64_t now = device_.monotonicMs();
  const std::int64_t sinceMidnight = MsSinceMidnight(device_.localTime());
  std::int64_t deadline = now + (1000 - sinceMidnight % 1000);
  if (now < ticksWatchedUntil_) {
    std::int64_t tick = sinceMidnight * kTicksPerDay / kMsPerDay;
    std::int64_t nextTickMs = ((tick + 1) * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay;
    deadline = std::min(deadline, now + std::max<std::int64_t>(1, nextTickMs - sinceMidnight));
  }
  device_.present(video_, mouse_);
  device_.wait(sink_, deadline);
  ++wakes_;
}

}  // namespace quorbit::pc
