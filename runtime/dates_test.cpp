/*
 * Checks the runtime's conversions between calendar dates and day numbers, and between clock times
 * and time numbers, along with the DATE-style rollover of MakeDate, two-digit year expansion, Age
 * wording and packed storage. Each test fixes the clock with FixedClock, either passed in directly
 * or installed for a scope through ScopedClock, so results that depend on today or the current
 * year stay fixed. Input out of range is expected to give 0, kTimeFailure or a string of asterisks
 * rather than an error.
 */
#include "runtime/dates.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace ordilan {
namespace {

// Builds a clock reading whose hours default to noon. Seconds and hundredths stay as LocalDateTime
// initialises them; ClockReadsTheInstalledClock sets them explicitly when it needs them.
LocalDateTime At(int year, int month, int day, int hours = 12, int minutes = 0) {
  LocalDateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hours = hours;
  t.minutes = minutes;
  return t;
}

// Valid day numbers run from 4 (1 January 1801) to 2994626 (31 December 9999). Anything outside
// that range, including 0 to 3, is no date.
TEST(DateNumbers, EndsOfTheScale) {
  CalendarDate fields;
  ASSERT_TRUE(SplitDate(4, fields));
  EXPECT_EQ(fields.year, 1801);
  EXPECT_EQ(fields.month, 1);
  EXPECT_EQ(fields.day, 1);
  ASSERT_TRUE(SplitDate(2994626, fields));
  EXPECT_EQ(fields.year, 9999);
  EXPECT_EQ(fields.month, 12);
  EXPECT_EQ(fields.day, 31);
  for (std::int32_t invalid : {0, 3, -1, 2994627, INT32_MIN, INT32_MAX}) {
    // The fields are filled with non-zero values first, so the checks prove that a failing
    // SplitDate clears them instead of leaving them untouched.
    fields = {1, 2, 3};
    EXPECT_FALSE(SplitDate(invalid, fields)) << invalid;
    EXPECT_EQ(fields.year, 0);
    EXPECT_EQ(fields.month, 0);
    EXPECT_EQ(fields.day, 0);
    EXPECT_EQ(DayOfDate(invalid), 0);
    EXPECT_EQ(MonthOfDate(invalid), 0);
    EXPECT_EQ(YearOfDate(invalid), 0);
  }
  EXPECT_EQ(DateFromCalendar(1801, 1, 1), 4);
  EXPECT_EQ(DateFromCalendar(9999, 12, 31), 2994626);
  // A date outside the range gives 0, the same value that stands for no date.
  EXPECT_EQ(DateFromCalendar(1800, 12, 31), 0);
  EXPECT_EQ(DateFromCalendar(10000, 1, 1), 0);
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. The day
// counts across the end of February show the extra day only in 2000.
TEST(DateNumbers, LeapDays) {
  EXPECT_EQ(DateFromCalendar(1900, 2, 29), 0);
  EXPECT_NE(DateFromCalendar(2000, 2, 29), 0);
  EXPECT_EQ(DateFromCalendar(2000, 2, 30), 0);
  EXPECT_EQ(DateFromCalendar(2000, 3, 1) - DateFromCalendar(2000, 2, 28), 2);
  EXPECT_EQ(DateFromCalendar(1900, 3, 1) - DateFromCalendar(1900, 2, 28), 1);
  // DATE rolls the nonexistent day over instead of refusing it.
  EXPECT_EQ(MakeDate(2, 29, 1900), DateFromCalendar(1900, 3, 1));
  EXPECT_EQ(MakeDate(2, 29, 2000), DateFromCalendar(2000, 2, 29));
}

TEST(DateNumbers, EveryDayRoundTripsThroughDateAndSplitDate) {
  // Walks the calendar independently of the conversions and checks both directions.
  int year = 1801, month = 1, day = 1;
  // Every day number in the range must map to the next calendar day, with no gaps or repeats.
  for (std::int32_t date = kFirstDate; date <= kLastDate; ++date) {
    CalendarDate fields;
    ASSERT_TRUE(SplitDate(date, fields)) << date;
    ASSERT_TRUE(fields.year == year && fields.month == month && fields.day == day) << date;
    ASSERT_EQ(MakeDate(month, day, year), date);
    // DaysInMonth is the calendar that the conversions are checked against.
    if (++day > DaysInMonth(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  // The walk only passes 31 December 9999 on its last step, so reaching year 10000 proves
  // kLastDate is that day.
  EXPECT_EQ(year, 10000);
}

// MakeDate carries an out-of-range month or day into the year and month. For example, with
// 1/400/2001, 2001 has 365 days, so day 400 is day 35 of 2002, which is 4 February. Two-digit
// years are first expanded around the clock's year, 2026.
TEST(DateFunction, RollsMonthsAndDays) {
  const FixedClock clock(At(2026, 6, 15));
  struct Case {
    std::int64_t month, day, year;
    int want_year, want_month, want_day;  // 0 0 0: no valid date
  };
  // In 13/1/99, 99 expands to 1999 before month 13 rolls over into January 2000. Year 100 is not a
  // two-digit year and lies before 1801, so it gives no date.
  static const Case kCases[] = {
      {13, 1, 2000, 2001, 1, 1},     {2, 30, 2001, 2001, 3, 2},
      {2, 30, 2000, 2000, 3, 1},     {12, 32, 1999, 2000, 1, 1},
      {25, 1, 2000, 2002, 1, 1},     {1, 400, 2001, 2002, 2, 4},
      {14, 29, 2003, 2004, 2, 29},   {14, 30, 2003, 2004, 3, 1},
      {3, 0, 2000, 2000, 2, 29},     {0, 1, 2000, 1999, 12, 1},
      {1, 1, 45, 2045, 1, 1},        {1, 1, 46, 1946, 1, 1},
      {13, 1, 99, 2000, 1, 1},       {12, 31, 9999, 9999, 12, 31},
      {13, 1, 9999, 0, 0, 0},        {12, 31, 1800, 0, 0, 0},
      {1, 1, 100, 0, 0, 0},          {INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0},
      {INT64_MIN, 1, 2000, 0, 0, 0}, {1, INT64_MAX, 2000, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    // Cases that expect no date rely on DateFromCalendar(0, 0, 0) giving 0.
    const std::int32_t date = MakeDate(c.month, c.day, c.year, clock);
    EXPECT_EQ(date, DateFromCalendar(c.want_year, c.want_month, c.want_day))
        << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(DateFunction, FieldsOfADate) {
  const std::int32_t date = DateFromCalendar(2024, 7, 9);
  EXPECT_EQ(DayOfDate(date), 9);
  EXPECT_EQ(MonthOfDate(date), 7);
  EXPECT_EQ(YearOfDate(date), 2024);
}

// With current year C = 2026 and window W, a two-digit year becomes the one year in C - W .. C +
// 99 - W that ends in those digits. W = 80 gives 1946..2045, so 45 becomes 2045 and 46 becomes
// 1946. Years of 100 or more and negative years pass through unchanged.
TEST(ExpandYear, WindowAroundCurrentYear) {
  struct Case {
    int year, window, want;
  };
  static const Case kCases[] = {
      {45, 80, 2045}, {46, 80, 1946}, {0, 80, 2000},    {26, 80, 2026}, {99, 80, 1999},
      {45, 0, 2045},  {26, 0, 2026},  {25, 0, 2125},    {99, 99, 1999}, {27, 99, 1927},
      {26, 99, 2026}, {100, 80, 100}, {2045, 80, 2045}, {-1, 80, -1},
  };
  const FixedClock clock(At(2026, 1, 1));
  for (const Case& c : kCases) {
    EXPECT_EQ(ExpandYear(c.year, c.window, clock), c.want) << c.year << " window " << c.window;
  }
  // The accepted years run from C - W to C + 99 - W.
  for (int window : {0, 19, 50, 80, 99}) {
    for (int yy = 0; yy < 100; ++yy) {
      // Here the year 2026 is passed in place of a clock.
      const int year = ExpandYear(yy, window, 2026);
      EXPECT_GE(year, 2026 - window);
      EXPECT_LE(year, 2026 + 99 - window);
      // The century changes, but the last two digits always stay the same.
      EXPECT_EQ(year % 100, yy);
    }
  }
}

// ScopedClock makes the calls that take no clock read this one, until `installed` goes out of
// scope.
TEST(ExpandYear, FollowsTheInstalledClock) {
  const FixedClock clock(At(2026, 3, 1));
  const ScopedClock installed(clock);
  EXPECT_EQ(ExpandYear(46, 80), 1946);
  EXPECT_EQ(MakeDate(1, 1, 45), DateFromCalendar(2045, 1, 1));
  EXPECT_EQ(Today(), DateFromCalendar(2026, 3, 1));
}

// A time number counts hundredths of a second since midnight, plus one. So 12:00 is 12 * 3600 *
// 100 + 1 = 4320001, and 23:59:59.99 is 8640000. All-zero fields give 0, the value SplitTime
// rejects as no time.
TEST(TimeNumbers, MakeAndSplit) {
  EXPECT_EQ(MakeTime(12, 0, 0, 0), 4320001);
  EXPECT_EQ(MakeTime(0, 0, 0, 0), 0);
  EXPECT_EQ(MakeTime(0, 0, 0, 1), 2);
  EXPECT_EQ(MakeTime(23, 59, 59, 99), 8640000);
  for (auto bad : {std::array{24, 0, 0, 0}, std::array{0, 60, 0, 0}, std::array{0, 0, 60, 0},
                   std::array{0, 0, 0, 100}, std::array{-1, 0, 0, 0}}) {
    // Each field out of range gives kTimeFailure, which is a different value from 0.
    EXPECT_EQ(MakeTime(bad[0], bad[1], bad[2], bad[3]), kTimeFailure);
  }
  TimeOfDay fields;
  ASSERT_TRUE(SplitTime(4320001, fields));
  EXPECT_EQ(fields.hours, 12);
  EXPECT_EQ(fields.minutes + fields.seconds + fields.hundredths, 0);
  ASSERT_TRUE(SplitTime(8640000, fields));
  EXPECT_EQ(fields.hours, 23);
  EXPECT_EQ(fields.minutes, 59);
  EXPECT_EQ(fields.seconds, 59);
  EXPECT_EQ(fields.hundredths, 99);
  for (std::int32_t invalid : {0, -5, 8640001}) {
    fields = {1, 2, 3, 4};
    EXPECT_FALSE(SplitTime(invalid, fields));
    EXPECT_EQ(fields.hours + fields.minutes + fields.seconds + fields.hundredths, 0);
  }
  // The loop starts at 2 because 1 is midnight: its fields are all zero, which MakeTime maps to 0,
  // so it would not round-trip. A step of 997 samples every field across the range.
  for (std::int32_t time = 2; time <= kLastTime; time += 997) {
    ASSERT_TRUE(SplitTime(time, fields));
    EXPECT_EQ(MakeTime(fields.hours, fields.minutes, fields.seconds, fields.hundredths), time);
  }
}

// TimeNow reads the clock's hours, minutes, seconds and hundredths into a time number.
TEST(TimeNumbers, ClockReadsTheInstalledClock) {
  FixedClock clock(At(2026, 5, 5, 0, 0));
  EXPECT_EQ(TimeNow(clock), 1);  // midnight is a time, not "no time"
  LocalDateTime t = At(2026, 5, 5, 13, 45);
  t.seconds = 30;
  t.hundredths = 7;
  clock.Set(t);
  EXPECT_EQ(TimeNow(clock), MakeTime(13, 45, 30, 7));
}

// An age of up to 60 days is given in days, then in whole months (24 months still reads "24 MOS"),
// and at 30 months in whole years. A month or year counts only once its day is reached, so 14
// April 2025 is 19 months before 13 December 2026, while 13 April is 20.
TEST(Age, UnitsByDistance) {
  const FixedClock clock(At(2026, 12, 13));
  const std::int32_t today = Today(clock);
  struct Case {
    std::int32_t birth;
    const char* want;
  };
  const Case kCases[] = {
      {today - 30, "30 DAYS"},
      {today, "0 DAYS"},
      {today - 60, "60 DAYS"},
      {DateFromCalendar(2025, 4, 13), "20 MOS"},
      {DateFromCalendar(2025, 4, 14), "19 MOS"},
      {DateFromCalendar(2024, 6, 13), "2 YRS"},  // 30 months
      {DateFromCalendar(2024, 12, 14), "23 MOS"},
      {DateFromCalendar(2024, 12, 13), "24 MOS"},
      {DateFromCalendar(2023, 12, 13), "3 YRS"},
      {DateFromCalendar(1990, 12, 14), "35 YRS"},
      {DateFromCalendar(1990, 12, 13), "36 YRS"},
      // A birth after the base counts a hundred years earlier.
      {DateFromCalendar(2090, 1, 1), "36 YRS"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Age(c.birth, clock), c.want) << c.birth;
  // With an explicit base date, 1 January to 1 March 2000 is 31 + 29 = 60 days. One day later the
  // age switches to months.
  EXPECT_EQ(Age(DateFromCalendar(2000, 1, 1), DateFromCalendar(2000, 3, 1)), "60 DAYS");
  EXPECT_EQ(Age(DateFromCalendar(2000, 1, 1), DateFromCalendar(2000, 3, 2)), "2 MOS");
}

// Every age that cannot be worked out is 255 asterisks.
TEST(Age, ImpossibleAnswersAreAsterisks) {
  const std::string stars(255, '*');
  // Even a hundred years earlier the birth lies after the base.
  EXPECT_EQ(Age(DateFromCalendar(2200, 1, 1), DateFromCalendar(2000, 1, 1)), stars);
  // 29 February 2000 a hundred years earlier does not exist.
  EXPECT_EQ(Age(DateFromCalendar(2000, 2, 29), DateFromCalendar(1999, 1, 1)), stars);
  // A hundred years earlier falls before the first date.
  EXPECT_EQ(Age(DateFromCalendar(1850, 1, 1), DateFromCalendar(1849, 1, 1)), stars);
  // A day number of 0, as either the birth or the base, also gives asterisks.
  EXPECT_EQ(Age(0, DateFromCalendar(2000, 1, 1)), stars);
  EXPECT_EQ(Age(DateFromCalendar(2000, 1, 1), 0), stars);
}

// Dates pack as year << 16 | month << 8 | day, and times as hours << 24 | minutes << 16 | seconds
// << 8 | hundredths. A packed day that does not exist, such as 29 February 1900, gives 0.
TEST(PackedStorage, DatesAndTimes) {
  const std::uint32_t last_day = 9999u << 16 | 12u << 8 | 31u;
  EXPECT_EQ(DateFromPacked(last_day), 2994626);
  EXPECT_EQ(PackDate(2994626), last_day);
  EXPECT_EQ(DateFromPacked(0), 0);
  EXPECT_EQ(DateFromPacked(1900u << 16 | 2u << 8 | 29u), 0);
  EXPECT_EQ(DateFromPacked(12000u << 16 | 3u << 8 | 31u), 2994626);  // beyond 9999: December 9999
  EXPECT_EQ(PackDate(0), 0u);
  // Packing a day number that is no date gives 0.
  EXPECT_EQ(PackDate(3), 0u);
  // A step of 331 samples the whole range across every month and year.
  for (std::int32_t date = kFirstDate; date <= kLastDate; date += 331) {
    EXPECT_EQ(DateFromPacked(PackDate(date)), date);
  }
  const std::uint32_t last_time = 23u << 24 | 59u << 16 | 59u << 8 | 99u;
  EXPECT_EQ(TimeFromPacked(last_time), 8640000);
  EXPECT_EQ(PackTime(8640000), last_time);
  EXPECT_EQ(TimeFromPacked(0), 0);
  EXPECT_EQ(PackTime(0), 0u);
  // A packed hour of 24 gives kTimeFailure, while packed 0 gives 0, meaning no time.
  EXPECT_EQ(TimeFromPacked(24u << 24), kTimeFailure);
  EXPECT_EQ(TimeFromPacked(PackTime(4320001)), 4320001);
}

}  // namespace
}  // namespace ordilan
