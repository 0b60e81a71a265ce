#include "tools/calendar.h"

#include <string>
#include <string_view>

#include "pc/ascii.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace quorbit {
namespace {

constexpr std::string_view kMonthNames =
    "January  February March    April    May      June     "
    "July     August   SeptemberOctober  November December ";

long FloorDiv(long a, long b) {
  long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

long FloorMod(long a, long b) { return a - FloorDiv(a, b) * b; }

std::string_view MonthName(int month) {
  return kMonthNames.substr(static_cast<std::size_t>(9 * (month - 1)), 9);
}

}  // namespace

long DayNumber(int month, int year) {
  // Years counted from March, so that a leap day ends its year.
  long shiftedMonth = month + 1;
  long marchYear = year;
  if (month <= 2) {
    shiftedMonth = month + 13;
    marchYear = year - 1;
  }
  const long sinceBase = marchYear - 1900;
  // floor(365.25 y) and floor(30.6 m), exactly.
  long n = FloorDiv(1461 * sinceBase, 4) + FloorDiv(306 * shiftedMonth, 10);
  // Every fourth year is a leap year in the sum above. Century years that
  // 400 does not divide are not: take their leap days back, counted so that
  // the dates from 1 March 1900 to 28 February 2100 are unchanged.
  n -= FloorDiv(marchYear, 100) - FloorDiv(marchYear, 400) - 15;
  return n;
}

void ShowCalendar(Context& ctx) {
  ToolScreen toolScreen(ctx, topics::kF1Calendar);  // the mouse cursor stays hidden while drawing
  auto& console = ctx.pc.console;
  const int text = ctx.colors.textColor;
  const int back = ctx.colors.backgroundColor;

  const pc::Date today = ctx.pc.clock.date();
  int month = today.month - 1;
  int year = today.year;
  if (month < 1) {
    month = 12;
    --year;
  }

  const int boxes = ctx.screenLines > 43 ? 12 : 6;
  int s = -19, r = 1;
  for (int box = 0; box < boxes; ++box) {
    const std::string_view name = MonthName(month);
    s += 24;
    if (s > 60) {
      r += 11;
      s = 5;
    }
    DrawBox(ctx, s - 1, r - 1, 22, 10, back * 16 + text, 1, " ");

    console.setColor(text, back);
    console.locate(r + 2, s);
    console.print("\xCC" + std::string(22, '\xCD') + "\xB9");
    console.locate(r + 4, s);
    console.print("\xC7" + std::string(22, '\xC4') + "\xB6");
    console.locate(r + 3, s + 2);
    console.print("Mo Tu We Th Fr ");
    console.setColor(text + 8, back);
    console.print("Sa Su");
    console.locate(r + 1, s + 5, false);
    // The name, a space, and the year with the blank a number prints before it.
    console.print(std::string(name) + "  " + std::to_string(year));

    const long first = DayNumber(month, year);
    int weekday = static_cast<int>(FloorMod(first, 7));
    console.locate(r + 5, s + 1 + 3 * weekday);
    if (++month > 12) {
      month = 1;
      ++year;
    }
    const long days = DayNumber(month, year) - first;

    console.setColor(text, back);
    int row = r + 5;
    for (int day = 1; day <= days; ++day) {
      int color = weekday % 7 > 4 ? text + 8 : text;
      // Bright with the attribute's top bit: a bright background here.
      if (day == today.day && box == 1) color = text + 24;
      console.setColor(color, back);
      console.print((day < 10 ? "  " : " ") + std::to_string(day));
      if (++weekday % 7 == 0 && day < days) console.locate(++row, s + 1);
    }
  }
  MouseCursor(ctx, 1);

  do GetEvent(ctx, 3);
  while (ctx.lastKey != std::string(1, pc::kEsc) && ctx.mouseButtons != 2);
  ctx.lastKey.clear();
}

}  // namespace quorbit
