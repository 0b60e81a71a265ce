#include "tools/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"

namespace quorbit::test {
namespace {

// Against the standard library's proleptic Gregorian calendar: day numbers
// count the days between first days of months, and give their weekdays.
TEST(DayNumber, CountsTheDaysOfTheGregorianCalendar) {
  using namespace std::chrono;
  const sys_days base = year{1900} / March / 1;
  const long baseNumber = DayNumber(3, 1900);
  for (int y = 1583; y <= 2500; ++y) {
    for (unsigned mo = 1; mo <= 12; ++mo) {
      const sys_days first = year{y} / month{mo} / 1;
      ASSERT_EQ(DayNumber(static_cast<int>(mo), y) - baseNumber, (first - base).count())
          << mo << "/" << y;
      // 0 Monday ... 6 Sunday.
      const long weekday = ((DayNumber(static_cast<int>(mo), y) % 7) + 7) % 7;
      ASSERT_EQ(weekday, std::chrono::weekday{first}.iso_encoding() - 1)
          << mo << "/" << y;
    }
  }
}

struct FirstDayCase {
  int month, year;
  int weekday;  // 0 Monday
};

TEST(DayNumber, KnownWeekdaysAndFebruaries) {
  const FirstDayCase firsts[] = {
      {1, 1996, 0}, {3, 1996, 4}, {3, 1900, 3}, {3, 2100, 0}, {1, 2000, 5},
  };
  for (const FirstDayCase& c : firsts)
    EXPECT_EQ(((DayNumber(c.month, c.year) % 7) + 7) % 7, c.weekday) << c.month << "/" << c.year;
  struct Length {
    int year, days;
  };
  for (const Length& c : {Length{1996, 29}, Length{1997, 28}, Length{2000, 29},
                          Length{2100, 28}, Length{1900, 28}, Length{2400, 29}})
    EXPECT_EQ(DayNumber(3, c.year) - DayNumber(2, c.year), c.days) << c.year;
}

// The box of month n (0-based) stands at column s, row r: three to a band.
struct Box {
  int s, r;
};
Box BoxAt(int n) { return {5 + 24 * (n % 3), 1 + 11 * (n / 3)}; }

ScriptedDevice::Options On(int year, int month, int day) {
  ScriptedDevice::Options options;
  options.start = {year, month, day, 10, 0, 0, 0};
  return options;
}

class CalendarTest : public ToolScenario {
 protected:
  explicit CalendarTest(ScriptedDevice::Options options = {}) : ToolScenario(ShowCalendar, options) {}
  // The 21 columns of box n's day row w (0 the first week).
  std::string Week(int n, int w) {
    const Box b = BoxAt(n);
    return RowText(m.pc.video, b.r + 5 + w, b.s + 1, b.s + 21);
  }
  std::string Title(int n) {
    const Box b = BoxAt(n);
    return RowText(m.pc.video, b.r + 1, b.s + 5, b.s + 19);
  }
  // Attribute of the day in box n, week w, weekday d (0 Monday).
  int DayAttr(int n, int w, int d) {
    const Box b = BoxAt(n);
    return AttrAt(m.pc.video, b.r + 5 + w, b.s + 2 + 3 * d);
  }
};

class January1996 : public CalendarTest {
 protected:
  January1996() : CalendarTest(On(1996, 1, 15)) {}
};

TEST_F(January1996, StartsWithDecemberOfThePreviousYear) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(m.ctx.helpContext, 1);
  EXPECT_EQ(Title(0), "December   1995") << ScreenDump(m.pc.video);
  EXPECT_EQ(Title(1), "January    1996");
  EXPECT_EQ(Title(2), "February   1996");
  EXPECT_EQ(Title(3), "March      1996");
  EXPECT_EQ(Title(5), "May        1996");
  // 1 January 1996 is a Monday, 1 March 1996 a Friday.
  EXPECT_EQ(Week(1, 0), "  1  2  3  4  5  6  7");
  EXPECT_EQ(Week(3, 0), "              1  2  3");
  // February 1996 has 29 days.
  EXPECT_EQ(Week(2, 4), " 26 27 28 29         ");
  EXPECT_EQ(Week(2, 5), std::string(21, ' '));
}

TEST_F(January1996, BoxesHaveTheirFramesAndHeaders) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  const pc::Video& v = m.pc.video;
  for (int n : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE("box " + std::to_string(n));
    const Box b = BoxAt(n);
    EXPECT_EQ(CharAt(v, b.r, b.s), 0xC9);
    EXPECT_EQ(CharAt(v, b.r, b.s + 23), 0xBB);
    EXPECT_EQ(RowText(v, b.r + 2, b.s, b.s + 23), "\xCC" + std::string(22, '\xCD') + "\xB9");
    EXPECT_EQ(RowText(v, b.r + 3, b.s + 1, b.s + 22), " Mo Tu We Th Fr Sa Su ");
    EXPECT_EQ(RowText(v, b.r + 4, b.s, b.s + 23), "\xC7" + std::string(22, '\xC4') + "\xB6");
    EXPECT_EQ(AttrAt(v, b.r + 3, b.s + 2), 0x17);
    EXPECT_EQ(AttrAt(v, b.r + 3, b.s + 17), 0x1F);  // Sa
    EXPECT_EQ(AttrAt(v, b.r + 1, b.s + 5), 0x1F);   // the title, bright
    EXPECT_EQ(AttrAt(v, b.r + 6, b.s), 0x17);       // the frame
  }
  // The lower band's top edge overdraws the upper band's bottom edge.
  EXPECT_EQ(CharAt(v, 12, 5), 0xC9);
  EXPECT_EQ(CharAt(v, 23, 5), 0xC8);
  EXPECT_EQ(CharAt(v, 23, 76), 0xBC);
}

TEST_F(January1996, TodayIsMarkedInTheCurrentMonthOnly) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  // 15 January 1996, a Monday in the third week: bright on a bright
  // background (the attribute's top bit).
  EXPECT_EQ(RowText(m.pc.video, 8, 30, 32), " 15");
  EXPECT_EQ(DayAttr(1, 2, 0), 0x9F);
  // The 15th of December (a Friday) and of February (a Thursday) are not.
  EXPECT_EQ(DayAttr(0, 2, 4), 0x17);
  EXPECT_EQ(DayAttr(2, 2, 3), 0x17);
  // Nothing else in January is marked.
  int marked = 0;
  for (int w = 0; w < 6; ++w)
    for (int d = 0; d < 7; ++d) marked += (DayAttr(1, w, d) & 0x80) != 0;
  EXPECT_EQ(marked, 1);
}

TEST_F(January1996, WeekendsAreBrightInEveryRow) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  for (int n = 0; n < 6; ++n)
    for (int w = 0; w < 6; ++w) {
      SCOPED_TRACE("box " + std::to_string(n) + " week " + std::to_string(w));
      for (int d = 0; d < 7; ++d) {
        const Box b = BoxAt(n);
        const bool day = CharAt(m.pc.video, b.r + 5 + w, b.s + 3 + 3 * d) != ' ';
        if (!day || (n == 1 && w == 2 && d == 0)) continue;  // today
        EXPECT_EQ(DayAttr(n, w, d), d > 4 ? 0x1F : 0x17) << "weekday " << d;
      }
    }
  // March 1996 begins on a Friday: its first, partial row too.
  EXPECT_EQ(DayAttr(3, 0, 4), 0x17);
  EXPECT_EQ(DayAttr(3, 0, 5), 0x1F);
  EXPECT_EQ(DayAttr(3, 0, 6), 0x1F);
}

TEST_F(January1996, DrawsInTheSchemesColours) {
  m.ctx.colors = {3, 5, 1, 4};  // cyan on magenta
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(AttrAt(m.pc.video, 1, 5), 0x53);
  EXPECT_EQ(DayAttr(1, 0, 1), 0x53);
  EXPECT_EQ(DayAttr(1, 0, 6), 0x5B);
  EXPECT_EQ(DayAttr(1, 2, 0), 0xDB);
}

struct FebruaryCase {
  int year;
  int lastDay;
  int week, weekday;  // where the last day stands
};

// February in the third box, seen in January: leap years by the Gregorian
// rule, so 2100 has no 29th.
TEST(CalendarFebruary, HasItsLastDayAndNoMore) {
  const FebruaryCase cases[] = {
      {1996, 29, 4, 3}, {1997, 28, 4, 4}, {2000, 29, 4, 1}, {2100, 28, 3, 6}, {2024, 29, 4, 3},
  };
  for (const FebruaryCase& c : cases) {
    SCOPED_TRACE(c.year);
    Machine m(On(c.year, 1, 10));
    m.useDefaults();
    EXPECT_EQ(m.run([&] { ShowCalendar(m.ctx); }), Outcome::OutOfScript);
    const Box b = BoxAt(2);
    const int row = b.r + 5 + c.week;
    const int column = b.s + 1 + 3 * c.weekday;
    EXPECT_EQ(RowText(m.pc.video, row, column, column + 2), " " + std::to_string(c.lastDay))
        << ScreenDump(m.pc.video);
    // Nothing behind it, in its row and below.
    EXPECT_EQ(RowText(m.pc.video, row, column + 3, b.s + 22), std::string(b.s + 20 - column, ' '));
    if (c.week < 5) {
      EXPECT_EQ(RowText(m.pc.video, row + 1, b.s + 1, b.s + 22), std::string(22, ' '));
    }
  }
}

TEST(CalendarMarch2100, BeginsOnAMonday) {
  Machine m(On(2100, 1, 10));
  m.useDefaults();
  EXPECT_EQ(m.run([&] { ShowCalendar(m.ctx); }), Outcome::OutOfScript);
  const Box b = BoxAt(3);
  EXPECT_EQ(RowText(m.pc.video, b.r + 1, b.s + 5, b.s + 19), "March      2100");
  EXPECT_EQ(RowText(m.pc.video, b.r + 5, b.s + 1, b.s + 21), "  1  2  3  4  5  6  7");
}

// 23 December 2026 (the scripted default): November 2026 begins on a Sunday
// and needs six week rows, the last at row r + 10.
TEST_F(CalendarTest, AMonthOfSixWeekRows) {
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(Title(0), "November   2026");
  EXPECT_EQ(Week(0, 0), std::string(18, ' ') + "  1");
  EXPECT_EQ(Week(0, 5), " 30                  ");
  EXPECT_EQ(Title(1), "December   2026");
  EXPECT_EQ(RowText(m.pc.video, 9, 36, 38), " 23");  // Wednesday of the fourth week
  EXPECT_EQ(DayAttr(1, 3, 2), 0x9F);
}

TEST(CalendarSixRows, AThirtyOneDayMonthFromASaturday) {
  Machine m(On(2026, 7, 1));  // August 2026 in the third box
  m.useDefaults();
  EXPECT_EQ(m.run([&] { ShowCalendar(m.ctx); }), Outcome::OutOfScript);
  const Box b = BoxAt(2);
  EXPECT_EQ(RowText(m.pc.video, b.r + 1, b.s + 5, b.s + 19), "August     2026");
  EXPECT_EQ(RowText(m.pc.video, b.r + 5, b.s + 1, b.s + 21), std::string(15, ' ') + "  1  2");
  EXPECT_EQ(RowText(m.pc.video, b.r + 10, b.s + 1, b.s + 21), " 31                  ");
}

struct HeightCase {
  int lines;
  int boxes;
  std::string lastTitle;
};
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.lines << " lines"; }

class CalendarHeights : public CalendarTest, public ::testing::WithParamInterface<HeightCase> {};

// Six boxes in two bands up to 43 lines, twelve in four bands on 50; the
// rows below the last band are left as they were.
TEST_P(CalendarHeights, FillTheirBandsAndLeaveTheRestAlone) {
  UseLines(GetParam().lines);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  const int last = GetParam().boxes - 1;
  EXPECT_EQ(Title(last), GetParam().lastTitle) << ScreenDump(m.pc.video);
  const Box b = BoxAt(last);
  EXPECT_EQ(CharAt(m.pc.video, b.r + 11, b.s + 23), 0xBC);
  const int firstUntouched = b.r + 12;
  const std::vector<std::uint16_t> after = Cells(m);
  EXPECT_EQ(FirstDifference(std::vector<std::uint16_t>(before.begin() + (firstUntouched - 1) * 80, before.end()),
                            std::vector<std::uint16_t>(after.begin() + (firstUntouched - 1) * 80, after.end())),
            "");
  // Left and right of the boxes too.
  for (int row = 1; row < firstUntouched; ++row) {
    EXPECT_EQ(m.pc.video.cell(0, 3, row - 1), before[(row - 1) * 80 + 3]) << row;
    EXPECT_EQ(m.pc.video.cell(0, 76, row - 1), before[(row - 1) * 80 + 76]) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, CalendarHeights,
                         ::testing::Values(HeightCase{25, 6, "April      2027"},
                                           HeightCase{43, 6, "April      2027"},
                                           HeightCase{50, 12, "October    2027"}),
                         [](const ::testing::TestParamInfo<HeightCase>& i) {
                           return std::to_string(i.param.lines) + "Lines";
                         });

}  // namespace
}  // namespace quorbit::test
