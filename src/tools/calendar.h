#pragma once
#include "shared/context.h"

namespace quorbit {

// The day number of the first of month (1-12) in year: consecutive months
// differ by their length, and DayNumber mod 7 is the weekday of their first
// day, 0 for Monday. Exact integer arithmetic on the Gregorian calendar.
long DayNumber(int month, int year);

// Six month boxes (twelve on 50 lines) from the previous month on, run for
// "calendar".
void ShowCalendar(Context& ctx);

}  // namespace quorbit
