#pragma once
// Turns the program's busy polling into sleeping. A poll that finds nothing
// new for its own kind, when it is the third poll of that kind since anything
// happened (input delivered, a clock event due, another poll finding news),
// presents the screen and waits on the device until input or the next clock
// event (the next second, or the next BIOS tick while the program counts
// ticks).
#include <array>
#include <cstdint>

namespace quorbit::pc {

class Device;
class InputSink;
class Video;
class Mouse;

enum class PollKind { Keyboard, ShiftFlags, MouseStatus, MousePress, MouseWheel, TimeOfDay, Ticks, Count };

class Idle {
 public:
  Idle(Device& device, InputSink& sink, const Video& video, const Mouse& mouse);

  // Called by a poll before it reads its state: takes input that is already
  // there, without waiting.
  void pump();
  // Called by a poll after it read its state; news says whether it found
  // something new of its own kind.
  void polled(PollKind kind, bool news);
  // The program counts BIOS ticks: wake up at every tick for a while.
  void watchTicks();
  // The device handed something over.
  void delivered() { ++wakes_; }

 private:
  Device& device_;
  InputSink& sink_;
  const Video& video_;
  const Mouse& mouse_;
  std::uint64_t wakes_ = 1;
  static constexpr int kQuietPolls = 3;
  struct Seen {
    std::uint64_t wake = 0;
    int count = 0;
  };
  std::array<Seen, static_cast<int>(PollKind::Count)> seen_{};
  std::int64_t ticksWatchedUntil_ = 0;
};

}  // namespace quorbit::pc
