#pragma once
// Time of day, date and BIOS ticks, all from the device so tests control time.
#include <string>

namespace quorbit::pc {

class Device;
class Idle;

// The BIOS tick count runs from 0 at midnight to this: 65536 * 24.0000...
// ticks, 18.2 a second.
inline constexpr long kTicksPerDay = 1573040;
inline constexpr long kMsPerDay = 86400000;

struct Date {
  int year = 2000, month = 1, day = 1;
};

class Clock {
 public:
  Clock(Device& device, Idle& idle) : device_(device), idle_(idle) {}

  std::string timeText();  // "hh:mm:ss"
  std::string dateText();  // "mm-dd-yyyy"
  Date date();
  long ticks();            // BIOS ticks since midnight, 18.2 a second
  double seconds();        // seconds since midnight

 private:
  Device& device_;
  Idle& idle_;
  std::string lastText_;
  long lastTicks_ = -1;
};

}  // namespace quorbit::pc
