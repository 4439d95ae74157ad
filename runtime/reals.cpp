/*
 * Converts between double and a byte layout in 4- and 8-byte widths, compares reals within a
 * tolerance, clamps them to integers and formats them as text. In that layout the last byte is a
 * biased exponent, with 0 meaning zero. The top bit of the second-last byte is the sign, and the
 * remaining bytes hold a little-endian mantissa with an implied leading 1. Text output uses 14
 * significant digits, fixed for moderate magnitudes and scientific otherwise, with trailing zeros
 * trimmed.
 */
#include "runtime/reals.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace ordilan {
namespace {

int BinaryExponent(double value) {
  int exponent = 0;
  // frexp gives value = f·2^e with f in [0.5, 1), so 8 gives 4; zero is treated as 1, giving 1.
  std::frexp(value == 0 ? 1.0 : value, &exponent);
  return exponent;
}

std::string Format(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, end.ptr);
}

// Drops trailing zeros of the fraction and a trailing point from a fixed-notation text.
void TrimFraction(std::string& text) {
  // Text without a point is left alone, so "100" keeps its zeros.
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

double ReadBFloat(const std::uint8_t* bytes, int size) {
  const int exponent = bytes[size - 1];
  if (exponent == 0) return 0.0;
  const bool negative = (bytes[size - 2] & 0x80) != 0;
  // For 4 bytes this is 23 mantissa bits, for 8 bytes 55.
  const int mantissa_bits = 8 * (size - 1) - 1;
  std::uint64_t mantissa = bytes[size - 2] & 0x7F;
  for (int i = size - 3; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
  const double fraction = 1.0 + std::ldexp(static_cast<double>(mantissa), -mantissa_bits);
  // value = (1 + m/2^bits)·2^(e-129). Exponent byte 129 with mantissa 0 gives 1.0.
  const double value = std::ldexp(fraction, exponent - 129);
  return negative ? -value : value;
}

void WriteBFloat(double value, std::uint8_t* bytes, int size) {
  std::memset(bytes, 0, static_cast<std::size_t>(size));
  if (std::isnan(value) || value == 0) return;
  const bool negative = value < 0;
  const int mantissa_bits = 8 * (size - 1) - 1;
  const std::uint64_t full = std::uint64_t{1} << mantissa_bits;
  int exponent = 0;
  std::uint64_t mantissa = 0;
  if (std::isinf(value)) {
    exponent = 255 + 1;  // saturates below
  } else {
    int binary_exponent = 0;
    // For 1.0 frexp gives 0.5 with exponent 1, so the exponent byte is 129 and the scaled mantissa
    // 0, matching ReadBFloat.
    const double fraction = std::frexp(std::fabs(value), &binary_exponent);  // [0.5, 1)
    exponent = binary_exponent + 128;
    const double scaled = std::ldexp(2 * fraction - 1, mantissa_bits);
    mantissa = static_cast<std::uint64_t>(std::nearbyint(scaled));
    // Rounding a fraction close to 1 can reach 2^bits; this carries into the exponent and zeroes
    // the mantissa.
    if (mantissa >= full) {
      mantissa = 0;
      ++exponent;
    }
  }
  // Magnitudes too small for the exponent byte stay all-zero and read back as 0.
  if (exponent < 1) return;
  // Overflow and infinity saturate to the largest magnitude, keeping the sign.
  if (exponent > 255) {
    exponent = 255;
    mantissa = full - 1;
  }
  for (int i = 0; i < size - 1; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  // The sign overwrites the top bit of the byte holding the mantissa's high bits.
  bytes[size - 2] = static_cast<std::uint8_t>((bytes[size - 2] & 0x7F) | (negative ? 0x80 : 0));
  bytes[size - 1] = static_cast<std::uint8_t>(exponent);
}

}  // namespace

// Two values count as equal when their difference is more than 50 binary orders below either one.
// For 1 and 1+2^-60 the difference's exponent is -59, below 1-50, so they are equal.
bool RealsEqual(double a, double b) {
  if (a == b) return true;
  const double difference = a - b;
  if (!std::isfinite(difference)) return false;
  const int exponent = BinaryExponent(difference);
  return exponent < BinaryExponent(a) - 50 || exponent < BinaryExponent(b) - 50;
}

std::int64_t RealToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  const double truncated = std::trunc(value);
  const double next = value >= 0 ? truncated + 1 : truncated - 1;
  // A value just short of the next integer rounds outward to it: 2.9999999999999996 gives 3, since
  // the difference to 3 is far below 3's scale.
  const double chosen = (truncated != value && RealsEqual(value, next)) ? next : truncated;
  // Rounding up can reach the limit again, so the result is clamped a second time.
  if (chosen >= kLimit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(chosen);
}

std::int32_t RealToLong(double value) {
  // The 64-bit result is clamped to the 32-bit range.
  const std::int64_t wide = RealToInt(value);
  if (wide > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (wide < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(wide);
}

std::string RealToText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-10 && magnitude < 1e15) {
    // 14 significant digits: fraction places = 14 - digits before the point.
    const std::string rounded = Format(value, std::chars_format::scientific, 13);
    // The exponent is read from the scientific text, so it reflects 14-digit rounding. For 123.456
    // it is 2, giving 11 places: "123.45600000000", trimmed to "123.456".
    const int decimal_exponent = std::atoi(rounded.c_str() + rounded.find('e') + 1);
    const int places = decimal_exponent >= 13 ? 0 : 13 - decimal_exponent;
    std::string text = Format(value, std::chars_format::fixed, places);
    TrimFraction(text);
    // A result that prints as "-0" is returned as "0".
    return text == "-0" ? "0" : text;
  }
  // Outside that range the output is scientific with the mantissa trimmed: 1e20 gives
  // "1.0000000000000e+20", then "1e+20".
  std::string text = Format(value, std::chars_format::scientific, 13);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  TrimFraction(mantissa);
  return mantissa + text.substr(e);
}

double ReadBFloat4(const std::uint8_t* bytes) { return ReadBFloat(bytes, 4); }
double ReadBFloat8(const std::uint8_t* bytes) { return ReadBFloat(bytes, 8); }
void WriteBFloat4(double value, std::uint8_t* bytes) { WriteBFloat(value, bytes, 4); }
void WriteBFloat8(double value, std::uint8_t* bytes) { WriteBFloat(value, bytes, 8); }

}  // namespace ordilan
