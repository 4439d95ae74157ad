#pragma once
// Stored DATE and TIME fields and their conversion to the numbers expressions use.
//
//   DATE  4 bytes: day (byte 0), month (byte 1), year (bytes 2-3, little-endian); as a 32-bit
//         little-endian value year * 65536 + month * 256 + day.
//   TIME  4 bytes: hundredths (byte 0), seconds, minutes, hours (byte 3); as a 32-bit value
//         hours * 2^24 + minutes * 2^16 + seconds * 256 + hundredths.
//
// Date numbers count days since 28 December 1800 (day 4 is 1 January 1801, 2994626 is 31 December
// 9999, 0 means none; Gregorian calendar). Time numbers count hundredths of a second since
// midnight plus 1 (1 to 8640000; 0 means none).
#include <cstdint>

namespace ordilan {

constexpr std::int32_t kFirstDateNumber = 4;
constexpr std::int32_t kLastDateNumber = 2994626;
constexpr std::int32_t kLastTimeNumber = 8640000;

// A stored year at or above 10000 counts as December 9999; an impossible date (or one outside the
// date-number range) gives 0.
std::int32_t DateNumberFromStored(std::uint32_t stored);
// Date numbers outside 4 to 2994626 give 0 (four zero bytes).
std::uint32_t StoredFromDateNumber(std::int32_t date_number);
// 0 when all four parts are 0 and for an invalid time (hours > 23, minutes > 59, seconds > 59 or
// hundredths > 99).
std::int32_t TimeNumberFromStored(std::uint32_t stored);
// Time numbers outside 1 to 8640000 give 0 (four zero bytes).
std::uint32_t StoredFromTimeNumber(std::int32_t time_number);

std::uint32_t LoadLittleEndian32(const void* bytes);
void StoreLittleEndian32(std::uint32_t value, void* bytes);

}  // namespace ordilan
