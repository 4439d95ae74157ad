/*
 * Converts packed DATE and TIME fields to the day and hundredth counts that expressions use, and
 * back. Dates go through a civil-calendar day count and are made relative to kEpoch, so only
 * differences between day counts matter. Times are checked field by field and scaled into
 * hundredths. The little-endian helpers read and write the 4-byte field images without regard to
 * host byte order or alignment.
 */
#include "runtime/stored_dates.h"

namespace ordilan {
namespace {

// Days from 1 March of year 0 style civil arithmetic (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Counting the year from March puts the leap day at the end of the year, so the month offsets
  // below need no leap test.
  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 first makes the division floor for negative years.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: for April, m = 1 gives
  // 155 / 5 = 31.
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era);
}

void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day) {
  // The inverse of DaysFromCivil: it splits into 400-year eras of 146097 days, then finds the year
  // within the era and the March-based month.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  *day = day_of_year - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<std::int64_t>(year_of_era) + era * 400 + (*month <= 2 ? 1 : 0);
}

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

unsigned DaysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12; DateNumberFromStored checks this before calling.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 1 January 1801 is four days after this, which gives kFirstDateNumber = 4.
const std::int64_t kEpoch = DaysFromCivil(1800, 12, 28);

}  // namespace

std::int32_t DateNumberFromStored(std::uint32_t stored) {
  std::int64_t year = stored >> 16;
  unsigned month = (stored >> 8) & 0xFF;
  const unsigned day = stored & 0xFF;
  // The day is kept and is still checked against December's 31 days.
  if (year >= 10000) {
    year = 9999;
    month = 12;
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
  const std::int64_t number = DaysFromCivil(year, month, day) - kEpoch;
  // Valid dates before 1801, such as 31 December 1800 (number 3), give 0.
  if (number < kFirstDateNumber || number > kLastDateNumber) return 0;
  return static_cast<std::int32_t>(number);
}

std::uint32_t StoredFromDateNumber(std::int32_t date_number) {
  if (date_number < kFirstDateNumber || date_number > kLastDateNumber) return 0;
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(kEpoch + date_number, &year, &month, &day);
  return static_cast<std::uint32_t>(year) << 16 | month << 8 | day;
}

std::int32_t TimeNumberFromStored(std::uint32_t stored) {
  const std::int32_t hours = static_cast<std::int32_t>(stored >> 24);
  const std::int32_t minutes = static_cast<std::int32_t>((stored >> 16) & 0xFF);
  const std::int32_t seconds = static_cast<std::int32_t>((stored >> 8) & 0xFF);
  const std::int32_t hundredths = static_cast<std::int32_t>(stored & 0xFF);
  if (stored == 0 || hours > 23 || minutes > 59 || seconds > 59 || hundredths > 99) return 0;
  // 12:30:00.50 gives 4320000 + 180000 + 50 + 1 = 4500051; 23:59:59.99 gives 8640000, the last
  // time number.
  return hours * 360000 + minutes * 6000 + seconds * 100 + hundredths + 1;
}

std::uint32_t StoredFromTimeNumber(std::int32_t time_number) {
  if (time_number < 1 || time_number > kLastTimeNumber) return 0;
  const std::uint32_t t = static_cast<std::uint32_t>(time_number - 1);
  // 8640000 gives t = 8639999: hours 23, minutes 1439 % 60 = 59, seconds 86399 % 60 = 59,
  // hundredths 99.
  return (t / 360000) << 24 | (t / 6000 % 60) << 16 | (t / 100 % 60) << 8 | (t % 100);
}

std::uint32_t LoadLittleEndian32(const void* bytes) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  // Built byte by byte, so the result does not depend on host byte order.
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void StoreLittleEndian32(std::uint32_t value, void* bytes) {
  auto* b = static_cast<std::uint8_t*>(bytes);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace ordilan
