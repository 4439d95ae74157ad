/*
 * Unit tests that fix the behaviour declared in reals.h with concrete values. They cover tolerant
 * equality, truncation to integers with saturation, the 14-digit text form, and round trips
 * through the 4- and 8-byte alternate formats, including their exact byte layout.
 */
#include "runtime/reals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ordilan {
namespace {

TEST(RealsTest, Equality) {
  EXPECT_TRUE(RealsEqual(0.1 + 0.2, 0.3));
  EXPECT_TRUE(RealsEqual(1e20, 1e20 + 1e3));   // difference far below the values' scale
  EXPECT_FALSE(RealsEqual(1.0, 1.0 + 1e-12));  // 2^-40 is within 50 binary places
  // 1e-16 is below half the spacing of doubles near 1.0 (about 1.1e-16), so the sum rounds back to
  // exactly 1.0 and the difference is 0.
  EXPECT_TRUE(RealsEqual(1.0, 1.0 + 1e-16));
  EXPECT_TRUE(RealsEqual(0.0, 1e-300));  // 0 counts with the exponent of 1.0
  // 1e-14 is about 1.44 * 2^-47; an exponent of -47 lies only 47 below that of 1.0, so the values
  // differ.
  EXPECT_FALSE(RealsEqual(0.0, 1e-14));
  EXPECT_FALSE(RealsEqual(std::nan(""), std::nan("")));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(RealsEqual(inf, inf));
  EXPECT_FALSE(RealsEqual(inf, -inf));
}

TEST(RealsTest, ToInteger) {
  struct Case {
    double value;
    std::int64_t expected;
  } const cases[] = {
      {2.9999999999999996, 3}, {-2.9999999999999996, -3}, {2.5, 2}, {-2.5, -2}, {0.99, 0},
      {1e30, INT64_MAX},       {-1e30, INT64_MIN},        {0.0, 0},
  };
  // 2.5 giving 2 shows there is no rounding to nearest; only a value equal by RealsEqual to the
  // next integer is moved up.
  for (const auto& c : cases) EXPECT_EQ(RealToInt(c.value), c.expected) << c.value;
  EXPECT_EQ(RealToInt(std::nan("")), 0);
  EXPECT_EQ(RealToLong(3e9), INT32_MAX);
  EXPECT_EQ(RealToLong(-3e9), INT32_MIN);
  // Truncation goes toward zero, so -7.9 gives -7, not -8.
  EXPECT_EQ(RealToLong(-7.9), -7);
}

TEST(RealsTest, ToText) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {100.0, "100"},
      {1.5, "1.5"},
      {-0.25, "-0.25"},
      {1.0 / 3, "0.33333333333333"},
      {2.0 / 3, "0.66666666666667"},
      {123456789.123456789, "123456789.12346"},
      {0.1 + 0.2, "0.3"},
      {99999999999999.9, "100000000000000"},
      {1e-11, "1e-11"},
      {1.5e20, "1.5e+20"},
  };
  // 99999999999999.9 rounded to 14 significant digits becomes 1e14, which is still below 1e15 and
  // so is printed without an exponent.
  for (const auto& c : cases) EXPECT_EQ(RealToText(c.value), c.text) << c.value;
}

TEST(RealsTest, AlternateFormatsRoundTrip) {
  // BFLOAT8 keeps 55 mantissa bits, more than the 52 of a double, so its round trip is exact;
  // BFLOAT4 keeps 23, an error of at most about 2^-24 (6e-8) of the value.
  for (const double value : {1.0, -1.0, 0.5, 3.25, -123456.75, 1e-30, 6.02e23}) {
    std::uint8_t four[4], eight[8];
    WriteBFloat4(value, four);
    WriteBFloat8(value, eight);
    EXPECT_NEAR(ReadBFloat4(four), value, std::fabs(value) * 1e-7) << value;
    EXPECT_EQ(ReadBFloat8(eight), value) << value;
  }
  std::uint8_t four[4];
  WriteBFloat4(1.0, four);  // 1.0 = 1.0 * 2^0: exponent 129, mantissa 0
  const std::uint8_t one[4] = {0, 0, 0, 129};
  EXPECT_EQ(std::memcmp(four, one, 4), 0);
  WriteBFloat4(-0.5, four);
  // -0.5 is 1.0 * 2^-1, so the exponent byte is -1 + 129 = 128, and the sign is the top bit of
  // byte 2.
  const std::uint8_t minus_half[4] = {0, 0, 0x80, 128};
  EXPECT_EQ(std::memcmp(four, minus_half, 4), 0);
  WriteBFloat4(0.0, four);
  EXPECT_EQ(ReadBFloat4(four), 0.0);
  WriteBFloat4(1e300, four);  // saturates
  // The largest BFLOAT4 magnitude, with exponent byte 255, is just under 2^127, about 1.7e38.
  EXPECT_GT(ReadBFloat4(four), 1e38);
  WriteBFloat4(1e-300, four);  // too small: 0
  EXPECT_EQ(ReadBFloat4(four), 0.0);
  std::uint8_t eight[8];
  WriteBFloat8(std::nan(""), eight);
  EXPECT_EQ(ReadBFloat8(eight), 0.0);
}

}  // namespace
}  // namespace ordilan
