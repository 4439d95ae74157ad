/*
 * Implements date and time numbers on proleptic Gregorian arithmetic. DaysFromCivil and
 * CivilFromDays convert between calendar fields and days relative to 1 January 1970, kScaleOrigin
 * shifts that count onto the date scale, and DateOrZero rejects anything outside it. The builders
 * validate or roll their fields before converting, and the splitters check validity first. Clock
 * reads happen only in ExpandYear, Today and TimeNow and in what calls them.
 */
#include "runtime/dates.h"

namespace ordilan {

namespace {

// Days from 1 March of year 0 style civil arithmetic (proleptic Gregorian), as a day count
// relative to 1 January 1970; exact for any year that fits in 64 bits after the caller's checks.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls last. For example, 1 January 1970 becomes day 306 of year 1969, and the result is 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The inverse of DaysFromCivil: it splits the day count into 400-year eras of 146097 days, then
// into a year starting in March, then into month and day.
CalendarDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  CalendarDate result;
  result.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  result.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  result.year = static_cast<std::int32_t>(year_of_era + era * 400 + (result.month <= 2 ? 1 : 0));
  return result;
}

// Day 0 of the date scale.
const std::int64_t kScaleOrigin = DaysFromCivil(1800, 12, 28);

// Years beyond these cannot give a valid date whatever the month and day; checking them first
// keeps the arithmetic far from overflow.
constexpr std::int64_t kYearsOfInterest = 1'000'000;

// Gives 0 for any day outside the scale, which also catches years before 1801 or after 9999 left
// by MakeDate's rolling.
std::int32_t DateOrZero(std::int64_t civil_days) {
  const std::int64_t date = civil_days - kScaleOrigin;
  return date >= kFirstDate && date <= kLastDate ? static_cast<std::int32_t>(date) : 0;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // C++ division truncates toward zero; this rounds down instead, e.g. FloorDiv(-1, 12) is -1
  // where -1 / 12 is 0.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

std::int32_t DateFromCalendar(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (year < 1801 || year > 9999 || month < 1 || month > 12) return 0;
  // DaysInMonth handles 29 February, e.g. (1900, 2, 29) gives 0 because 1900 is not a leap year.
  if (day < 1 || day > DaysInMonth(year, static_cast<int>(month))) return 0;
  return DateOrZero(DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)));
}

bool SplitDate(std::int32_t date, CalendarDate& fields) {
  if (!IsValidDate(date)) {
    fields = CalendarDate{};
    return false;
  }
  fields = CivilFromDays(kScaleOrigin + date);
  return true;
}

bool SplitTime(std::int32_t time, TimeOfDay& fields) {
  if (!IsValidTime(time)) {
    fields = TimeOfDay{};
    return false;
  }
  // Undoes the +1 offset; e.g. 8640000 gives 8639999 hundredths, split as 23:59:59.99.
  const std::int32_t hundredths = time - 1;
  fields.hours = hundredths / 360000;
  fields.minutes = hundredths / 6000 % 60;
  fields.seconds = hundredths / 100 % 60;
  fields.hundredths = hundredths % 100;
  return true;
}

std::int32_t MakeTime(int hours, int minutes, int seconds, int hundredths) {
  if (hours == 0 && minutes == 0 && seconds == 0 && hundredths == 0) return 0;
  if (hours < 0 || minutes < 0 || seconds < 0 || hundredths < 0) return kTimeFailure;
  if (hours > 23 || minutes > 59 || seconds > 59 || hundredths > 99) return kTimeFailure;
  // The +1 keeps midnight distinct from the all-zero "no time"; e.g. (23, 59, 59, 99) gives
  // 8640000.
  return hours * 360000 + minutes * 6000 + seconds * 100 + hundredths + 1;
}

std::int32_t ExpandYear(std::int32_t year, int window, int current_year) {
  if (year < 0 || year >= 100) return year;
  const std::int32_t century_part = current_year % 100;
  std::int32_t result = year + current_year - century_part;
  // century_part - year is how far back the two-digit year lies in this century. With window 80 in
  // 2024, 44 gives 1944 (-20 >= -20) and 43 gives 2043, so the range is 1944..2043.
  if (window - 100 >= century_part - year) {
    result -= 100;
  } else if (window < century_part - year) {
    result += 100;
  }
  return result;
}

std::int32_t ExpandYear(std::int32_t year, int window, const Clock& clock) {
  return ExpandYear(year, window, clock.Now().year);
}

std::int32_t MakeDate(std::int64_t month, std::int64_t day, std::int64_t year, const Clock& clock) {
  if (year >= 0 && year < 100)
    year = ExpandYear(static_cast<std::int32_t>(year), kDateWindow, clock);
  if (year < -kYearsOfInterest || year > kYearsOfInterest) return 0;
  if (month < -12 * kYearsOfInterest || month > 12 * kYearsOfInterest) return 0;
  // Months roll into years by floor division: month 13 of 2020 becomes January 2021, and month 0
  // becomes December 2019.
  year += FloorDiv(month - 1, 12);
  month -= 12 * FloorDiv(month - 1, 12);
  if (year < -kYearsOfInterest || year > kYearsOfInterest) return 0;
  // Rolling day by day through the months is the same as counting from the first of the month.
  if (day < -366 * kYearsOfInterest || day > 366 * kYearsOfInterest) return 0;
  // Day 0 is the last day of the month before, and day 32 of January is 1 February.
  return DateOrZero(DaysFromCivil(year, static_cast<int>(month), 1) + day - 1);
}

int DayOfDate(std::int32_t date) {
  CalendarDate fields;
  (void)SplitDate(date, fields);
  return fields.day;
}

int MonthOfDate(std::int32_t date) {
  CalendarDate fields;
  (void)SplitDate(date, fields);
  return fields.month;
}

std::int32_t YearOfDate(std::int32_t date) {
  CalendarDate fields;
  (void)SplitDate(date, fields);
  return fields.year;
}

std::int32_t Today(const Clock& clock) {
  const LocalDateTime now = clock.Now();
  return DateFromCalendar(now.year, now.month, now.day);
}

std::int32_t TimeNow(const Clock& clock) {
  const LocalDateTime now = clock.Now();
  // Midnight is time number 1 here, unlike MakeTime where all-zero fields mean "no time".
  const std::int32_t time = MakeTime(now.hours, now.minutes, now.seconds, now.hundredths);
  // A kTimeFailure answer becomes 0.
  return time == 0 ? 1 : (time < 0 ? 0 : time);
}

std::string Age(std::int32_t birth, std::int32_t base) {
  const std::string invalid(255, '*');
  CalendarDate birth_fields;
  CalendarDate base_fields;
  if (!SplitDate(birth, birth_fields) || !SplitDate(base, base_fields)) return invalid;
  if (base < birth) {
    // DateFromCalendar gives 0 when the earlier year falls before 1801 or loses 29 February, e.g.
    // a birth on 29 February 2000 tried in 1900.
    birth = DateFromCalendar(birth_fields.year - 100, birth_fields.month, birth_fields.day);
    if (birth == 0 || base < birth) return invalid;
    birth_fields.year -= 100;
  }
  const std::int32_t days = base - birth;
  // Birth 1 January 2000 with base 15 February 2000 gives 45 DAYS; with base 1 June 2001 it gives
  // 12 + 5 = 17 MOS.
  if (days < 61) return std::to_string(days) + " DAYS";
  if (base_fields.year <= birth_fields.year + 2) {
    int months =
        (base_fields.year - birth_fields.year) * 12 + base_fields.month - birth_fields.month;
    // A month counts only once the base day reaches the birth day.
    if (base_fields.day < birth_fields.day) --months;
    if (months < 25) return std::to_string(months) + " MOS";
  }
  int years = base_fields.year - birth_fields.year;
  if (base_fields.month < birth_fields.month ||
      (base_fields.month == birth_fields.month && base_fields.day < birth_fields.day)) {
    --years;
  }
  return std::to_string(years) + " YRS";
}

std::string Age(std::int32_t birth, const Clock& clock) { return Age(birth, Today(clock)); }

std::int32_t DateFromPacked(std::uint32_t packed) {
  if (packed == 0) return 0;
  const int day = static_cast<int>(packed & 0xFF);
  int month = static_cast<int>((packed >> 8) & 0xFF);
  std::int64_t year = packed >> 16;
  // The day is kept, so it must still fit December.
  if (year >= 10000) {
    year = 9999;
    month = 12;
  }
  return DateFromCalendar(year, month, day);
}

std::uint32_t PackDate(std::int32_t date) {
  CalendarDate fields;
  if (!SplitDate(date, fields)) return 0;
  return static_cast<std::uint32_t>(fields.year) << 16 |
         static_cast<std::uint32_t>(fields.month) << 8 | static_cast<std::uint32_t>(fields.day);
}

std::int32_t TimeFromPacked(std::uint32_t packed) {
  // All-zero fields give 0, and any field beyond MakeTime's limits gives kTimeFailure, e.g. an
  // hours byte of 24.
  return MakeTime(static_cast<int>(packed >> 24), static_cast<int>((packed >> 16) & 0xFF),
                  static_cast<int>((packed >> 8) & 0xFF), static_cast<int>(packed & 0xFF));
}

std::uint32_t PackTime(std::int32_t time) {
  TimeOfDay fields;
  if (!SplitTime(time, fields)) return 0;
  return static_cast<std::uint32_t>(fields.hours) << 24 |
         static_cast<std::uint32_t>(fields.minutes) << 16 |
         static_cast<std::uint32_t>(fields.seconds) << 8 |
         static_cast<std::uint32_t>(fields.hundredths);
}

}  // namespace ordilan
