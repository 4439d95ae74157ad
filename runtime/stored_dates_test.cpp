/*
 * Checks both directions of the conversion between packed 32-bit stored dates and times and their
 * day and hundredth numbers, and the little-endian byte form of stored values. Each case table
 * runs through both converters, so one pair of values checks both ways. Invalid stored values read
 * as 0, and invalid numbers store as 0.
 */
#include "runtime/stored_dates.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

// The year goes in the upper 16 bits, the month in bits 8 to 15 and the day in the low byte; for
// example 2000-02-29 is 2000 << 16 | 2 << 8 | 29.
constexpr std::uint32_t PackDate(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  return year << 16 | month << 8 | day;
}
// Hours go in the highest byte, then minutes, seconds and hundredths, the order ByteLayout reads
// back reversed.
constexpr std::uint32_t PackTime(std::uint32_t h, std::uint32_t m, std::uint32_t s,
                                 std::uint32_t hundredths) {
  return h << 24 | m << 16 | s << 8 | hundredths;
}

TEST(StoredDateTest, DateNumbers) {
  struct Case {
    std::uint32_t stored;
    std::int32_t number;
  } const cases[] = {
      {PackDate(1801, 1, 1), 4},      {PackDate(9999, 12, 31), 2994626},
      {PackDate(2000, 2, 29), 72746},  // leap day of a year divisible by 400
      {PackDate(2000, 3, 1), 72747},  {PackDate(1970, 1, 1), 61730},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateNumberFromStored(c.stored), c.number) << std::hex << c.stored;
    EXPECT_EQ(StoredFromDateNumber(c.number), c.stored) << c.number;
  }
}

TEST(StoredDateTest, ImpossibleAndOutOfRangeDates) {
  EXPECT_EQ(DateNumberFromStored(PackDate(1900, 2, 29)), 0);  // 1900 is no leap year
  EXPECT_EQ(DateNumberFromStored(PackDate(2021, 13, 1)), 0);
  EXPECT_EQ(DateNumberFromStored(PackDate(2021, 4, 31)), 0);
  EXPECT_EQ(DateNumberFromStored(PackDate(2021, 4, 0)), 0);
  EXPECT_EQ(DateNumberFromStored(PackDate(1800, 12, 31)), 0);  // before day 4
  EXPECT_EQ(DateNumberFromStored(0), 0);
  // Years from 10000 count as December 9999.
  EXPECT_EQ(DateNumberFromStored(PackDate(10000, 1, 31)), 2994626);
  // Day 16 gives 2994611, fifteen below the 2994626 of 31 December 9999, so the day is kept while
  // year and month become December 9999.
  EXPECT_EQ(DateNumberFromStored(PackDate(65535, 7, 16)), 2994611);
  for (const std::int32_t number : {0, 3, -5, 2994627, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(StoredFromDateNumber(number), 0u) << number;
  }
}

TEST(StoredDateTest, EveryDateNumberRoundTrips) {
  // Samples the range in steps of 997; ASSERT stops at the first failing number instead of
  // reporting thousands.
  for (std::int32_t number = kFirstDateNumber; number <= kLastDateNumber; number += 997) {
    ASSERT_EQ(DateNumberFromStored(StoredFromDateNumber(number)), number);
  }
}

TEST(StoredTimeTest, TimeNumbers) {
  struct Case {
    std::uint32_t stored;
    std::int32_t number;
  } const cases[] = {
      {PackTime(23, 59, 59, 99), 8640000},
      {PackTime(0, 0, 0, 1), 2},
      {PackTime(12, 30, 15, 50), 12 * 360000 + 30 * 6000 + 1550 + 1},
  };
  // 12:30:15.50 traces as 12 * 360000 + 30 * 6000 + 15 * 100 + 50 = 4501550 hundredths since
  // midnight, plus 1, which is why 23:59:59.99 gives 8640000.
  for (const auto& c : cases) {
    EXPECT_EQ(TimeNumberFromStored(c.stored), c.number);
    EXPECT_EQ(StoredFromTimeNumber(c.number), c.stored);
  }
  // Midnight stores as four zero bytes and reads back as "no time".
  EXPECT_EQ(StoredFromTimeNumber(1), 0u);
  EXPECT_EQ(TimeNumberFromStored(0), 0);
  for (const std::uint32_t invalid : {PackTime(24, 0, 0, 0), PackTime(0, 60, 0, 0),
                                      PackTime(0, 0, 60, 0), PackTime(0, 0, 0, 100)}) {
    EXPECT_EQ(TimeNumberFromStored(invalid), 0) << std::hex << invalid;
  }
  for (const std::int32_t number : {0, -1, 8640001}) {
    EXPECT_EQ(StoredFromTimeNumber(number), 0u) << number;
  }
}

TEST(StoredTimeTest, ByteLayout) {
  std::uint8_t bytes[4];
  // Little-endian puts the low byte first: hundredths, seconds, minutes, hours for a time, and
  // day, month, low year byte, high year byte for a date.
  StoreLittleEndian32(StoredFromTimeNumber(8640000), bytes);
  EXPECT_EQ(bytes[0], 99);
  EXPECT_EQ(bytes[1], 59);
  EXPECT_EQ(bytes[2], 59);
  EXPECT_EQ(bytes[3], 23);
  StoreLittleEndian32(StoredFromDateNumber(2994626), bytes);
  EXPECT_EQ(bytes[0], 31);
  EXPECT_EQ(bytes[1], 12);
  EXPECT_EQ(bytes[2], 9999 & 0xFF);
  EXPECT_EQ(bytes[3], 9999 >> 8);
  EXPECT_EQ(LoadLittleEndian32(bytes), StoredFromDateNumber(2994626));
}

}  // namespace
}  // namespace ordilan
