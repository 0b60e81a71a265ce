/*
 * Derives the time, the date and the tick count from the device's local time. Reading the time
 * text or the ticks also pumps the idle object and tells it whether the value differs from the
 * previous reading; the date calls do neither.
 */
#include "pc/clock.h"

#include <cstdio>

#include "pc/device.h"
#include "pc/idle.h"

namespace quorbit::pc {

namespace {
long MillisSinceMidnight(const LocalTime& t) {
  return ((t.hour * 60L + t.minute) * 60L + t.second) * 1000L + t.millisecond;
}
}  // namespace

std::string Clock::timeText() {
  idle_.pump();
  LocalTime t = device_.localTime();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  bool news = lastText_ != text;
  lastText_ = text;
  idle_.polled(PollKind::TimeOfDay, news);
  return text;
}

std::string Clock::dateText() {
  Date d = date();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month, d.day, d.year);
  return text;
}

Date Clock::date() {
  LocalTime t = device_.localTime();
  return {t.year, t.month, t.day};
}

long Clock::ticks() {
  idle_.pump();
  idle_.watchTicks();
  // Multiplying before dividing keeps the precision, and long long holds a product far beyond 32
  // bits. At 01:00:00, 3600000 ms give 65543 ticks, the fraction dropped.
  long ticks = static_cast<long>(MillisSinceMidnight(device_.localTime()) *
                                 static_cast<long long>(kTicksPerDay) / kMsPerDay);
  bool news = ticks != lastTicks_;
  lastTicks_ = ticks;
  idle_.polled(PollKind::Ticks, news);
  return ticks;
}

double Clock::seconds() { return ticks() / 18.2065; }

}  // namespace quorbit::pc
