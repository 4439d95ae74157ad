#pragma once
// Date and time numbers and the language's date functions.
//
//   date number  days since 28 December 1800: 4 is 1 January 1801, 2994626 is 31 December 9999;
//                0 means "no date", anything outside 4..2994626 is invalid. Gregorian throughout.
//   time number  hundredths of a second since midnight plus 1: 1 is midnight, 8640000 is
//                23:59:59.99; 0 means "no time", anything outside 1..8640000 is invalid.
//
// Stored DATE and TIME fields hold packed calendar fields instead (day | month << 8 | year << 16
// and hundredths | seconds << 8 | minutes << 16 | hours << 24); the Packed functions convert.
// TODAY, CLOCK, AGE without a base date and the two-digit year window read CurrentClock().
// Every function here is pure apart from that and may be called from any thread.
#include <cstdint>
#include <string>

#include "runtime/clock.h"

namespace ordilan {

inline constexpr std::int32_t kFirstDate = 4;       // 1 January 1801
inline constexpr std::int32_t kLastDate = 2994626;  // 31 December 9999
inline constexpr std::int32_t kLastTime = 8640000;  // 23:59:59.99
inline constexpr std::int32_t kTimeFailure = -1;    // MakeTime's answer to impossible fields
inline constexpr int kDateWindow = 80;              // the window DATE expands two-digit years with

struct CalendarDate {
  std::int32_t year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

bool IsLeapYear(std::int64_t year);
int DaysInMonth(std::int64_t year, int month);  // 0 for a month outside 1..12

inline bool IsValidDate(std::int32_t date) { return date >= kFirstDate && date <= kLastDate; }
inline bool IsValidTime(std::int32_t time) { return time >= 1 && time <= kLastTime; }

// The date number of a real calendar date in 1801..9999; 0 for anything else (no rolling).
std::int32_t DateFromCalendar(std::int64_t year, std::int64_t month, std::int64_t day);

// Calendar fields of a date number. Outside 4..2994626: all fields 0 and false.
[[nodiscard]] bool SplitDate(std::int32_t date, CalendarDate& fields);
// Calendar fields of a time number. Outside 1..8640000: all fields 0 and false.
[[nodiscard]] bool SplitTime(std::int32_t time, TimeOfDay& fields);

// The time number of the fields: 0 when all are 0; kTimeFailure when hours > 23, minutes > 59,
// seconds > 59 or hundredths > 99 (or any is negative).
std::int32_t MakeTime(int hours, int minutes, int seconds, int hundredths);

// A two-digit year (0..99) placed in the window of `window` years before and 99 - `window` after
// the current year; other years are returned unchanged.
std::int32_t ExpandYear(std::int32_t year, int window, int current_year);
std::int32_t ExpandYear(std::int32_t year, int window, const Clock& clock = CurrentClock());

// DATE(month, day, year): a year below 100 is expanded with window 80, months beyond 12 roll into
// the next years (and months below 1 into the years before), days beyond the month's length into
// the next months (days below 1 into the months before). 0 when the result is not a valid date.
std::int32_t MakeDate(std::int64_t month, std::int64_t day, std::int64_t year,
                      const Clock& clock = CurrentClock());

// DAY, MONTH, YEAR: the field of a date number; 0 for an invalid date number.
int DayOfDate(std::int32_t date);
int MonthOfDate(std::int32_t date);
std::int32_t YearOfDate(std::int32_t date);

// TODAY and CLOCK: the host's local date and time as numbers.
std::int32_t Today(const Clock& clock = CurrentClock());
std::int32_t TimeNow(const Clock& clock = CurrentClock());

// AGE(birth, base): "N DAYS" below 61 days, "N MOS" below 25 months, else "N YRS". A base before
// the birth takes the birth a hundred years earlier; when that does not help, or a date is
// invalid, the answer is 255 asterisks.
std::string Age(std::int32_t birth, std::int32_t base);
std::string Age(std::int32_t birth, const Clock& clock = CurrentClock());

// Stored DATE <-> date number. All-zero fields are "no date" (0); a stored year at or above 10000
// counts as December 9999; fields that name no real date give 0. PackDate of an invalid number
// gives all zeros.
std::int32_t DateFromPacked(std::uint32_t packed);
std::uint32_t PackDate(std::int32_t date);
// Stored TIME <-> time number, with MakeTime's rules; PackTime of an invalid number gives zeros.
std::int32_t TimeFromPacked(std::uint32_t packed);
std::uint32_t PackTime(std::int32_t time);

}  // namespace ordilan
