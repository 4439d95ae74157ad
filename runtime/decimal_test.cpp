/*
 * Tests Decimal, a fixed-point value with up to 32 integer and 32 fraction digits, and
 * DecimalEngine, a stack whose operations replace their operands with the result. The storage
 * tests pin down two packed layouts. DECIMAL puts a sign nibble first (0 for plus, F for minus on
 * store), then the digits. PDECIMAL puts the digits first and the sign nibble last (F for plus, D
 * for minus). The engine tests take the engine by reference from CurrentDecimalEngine(), and
 * several check that Depth() is back to zero after they pop what they pushed.
 */
#include "runtime/decimal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ordilan {
namespace {

// Stores the text into DecimalBytes(digits) bytes with the given places. A store that does not fit
// fails the EXPECT_TRUE, but the bytes are still returned, so the byte comparison shows what was
// written.
std::vector<std::uint8_t> StoreDecimalBytes(const char* text, int digits, int places,
                                            bool packed_sign_last) {
  std::vector<std::uint8_t> bytes(DecimalBytes(digits));
  const Decimal value = Decimal::FromText(text);
  const bool fits = packed_sign_last ? value.StorePDecimal(bytes.data(), bytes.size(), places)
                                     : value.StoreDecimal(bytes.data(), bytes.size(), places);
  EXPECT_TRUE(fits) << text;
  return bytes;
}

TEST(DecimalStorageTest, EncodingsByteForByte) {
  struct Case {
    const char* text;
    int digits, places;
    bool sign_last;
    std::vector<std::uint8_t> bytes;
  };
  // The byte count is one sign nibble plus the digits, rounded up to whole bytes. 5 digits fill 3
  // bytes exactly, while 4 digits also take 3 bytes and leave a spare zero nibble. For 123.45 at 2
  // places the digits are 1,2,3,4,5, giving 01 23 45 with the sign first or 12 34 5F with the sign
  // last.
  const Case cases[] = {
      {"-123.45", 5, 2, false, {0xF1, 0x23, 0x45}},
      {"123.45", 5, 2, false, {0x01, 0x23, 0x45}},
      {"-123.45", 5, 2, true, {0x12, 0x34, 0x5D}},
      {"123.45", 5, 2, true, {0x12, 0x34, 0x5F}},
      {"0", 5, 2, true, {0x00, 0x00, 0x0F}},
      {"-0.001", 5, 2, false, {0x00, 0x00, 0x00}},  // rounds to zero: no negative zero
      {"7", 1, 0, false, {0x07}},
      {"-7", 1, 0, true, {0x7D}},
      {"12.5", 4, 1, false, {0x00, 0x01, 0x25}},  // even digits: a spare leading place
      {"-9999999.99", 9, 2, false, {0xF9, 0x99, 0x99, 0x99, 0x99}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoreDecimalBytes(c.text, c.digits, c.places, c.sign_last), c.bytes)
        << c.text << " sign_last=" << c.sign_last;
    const Decimal back = c.sign_last
                             ? Decimal::LoadPDecimal(c.bytes.data(), c.bytes.size(), c.places)
                             : Decimal::LoadDecimal(c.bytes.data(), c.bytes.size(), c.places);
    // The stored form keeps only `places` fraction digits, so the reloaded value is compared with
    // the text rounded the same way, for example -0.001 at 2 places against 0.
    EXPECT_EQ(back.Compare(Decimal::FromText(c.text).Round(c.places)), 0) << c.text;
  }
}

TEST(DecimalStorageTest, SignNibblesOnReading) {
  // The digit nibbles after the sign are 1, 0, 0, so the value read is -100.
  const std::uint8_t any_sign[] = {0x31, 0x00};  // any non-zero sign nibble reads as negative
  EXPECT_EQ(Decimal::LoadDecimal(any_sign, 2, 0).ToText(), "-100");
  // The digits 1, 2, 3 read at one place give 12.3.
  const std::uint8_t c_sign[] = {0x12, 0x3C};  // only 0xD is negative in PDECIMAL
  EXPECT_EQ(Decimal::LoadPDecimal(c_sign, 2, 1).ToText(), "12.3");
  // The sign nibble is 0 and the digit nibbles A, B, 5 read as 0, 0, 5.
  const std::uint8_t damaged[] = {0x0A, 0xB5};  // nibbles above 9 read as 0
  EXPECT_EQ(Decimal::LoadDecimal(damaged, 2, 0).ToText(), "5");
}

// Halves round away from zero, not to even: 1.25 at one place becomes 1.3, and 9.995 at two places
// carries into a new integer digit, 10.00. ToText(places) rounds the same way, which the second
// expectation checks without storing.
TEST(DecimalStorageTest, RoundingHalfAwayFromZeroOnStore) {
  struct Case {
    const char* text;
    int places;
    const char* stored;
  } const cases[] = {
      {"2.345", 2, "2.35"},  {"-2.345", 2, "-2.35"},  {"2.344999", 2, "2.34"},
      {"0.5", 0, "1"},       {"-0.5", 0, "-1"},       {"0.49", 0, "0"},
      {"9.995", 2, "10.00"}, {"-99.95", 1, "-100.0"}, {"1.25", 1, "1.3"},
  };
  for (const auto& c : cases) {
    std::uint8_t bytes[8] = {};
    ASSERT_TRUE(Decimal::FromText(c.text).StoreDecimal(bytes, sizeof bytes, c.places));
    EXPECT_EQ(Decimal::LoadDecimal(bytes, sizeof bytes, c.places).ToText(c.places), c.stored)
        << c.text;
    EXPECT_EQ(Decimal::FromText(c.text).ToText(c.places), c.stored) << c.text;
  }
  // A real stored as a decimal goes through 15 significant digits, so 2.345 stays 2.345.
  EXPECT_EQ(Decimal::FromDouble(2.345).ToText(2), "2.35");
  EXPECT_EQ(Decimal::FromDouble(-2.345).ToText(2), "-2.35");
}

TEST(DecimalStorageTest, TooLargeForFieldKeepsLowDigitsAndSaysSo) {
  std::uint8_t bytes[3] = {};
  // Three bytes hold five digits, two of them places, so 12345.67 keeps its low five digits 345.67
  // and the store returns false.
  EXPECT_FALSE(Decimal::FromText("12345.67").StoreDecimal(bytes, 3, 2));
  EXPECT_EQ(Decimal::LoadDecimal(bytes, 3, 2).ToText(2), "345.67");
  // Rounding up into a new digit also overflows the field.
  EXPECT_FALSE(Decimal::FromText("999.996").StoreDecimal(bytes, 3, 2));
}

// `used` counts the characters read, leading blanks included, so "  -12.50" gives 8. A comma
// serves as the decimal point, and an exponent letter without digits is not consumed ("7e" gives
// 1). Reading stops at the first other character, and text with no digits gives zero with 0 used.
TEST(DecimalTextTest, Parsing) {
  struct Case {
    const char* text;
    const char* value;
    std::size_t used;
  } const cases[] = {
      {"  -12.50", "-12.5", 8}, {"3,75", "3.75", 4}, {"1.5E3", "1500", 5}, {"25e-2x", "0.25", 5},
      {"7e", "7", 1},           {"12abc", "12", 2},  {"abc", "0", 0},      {"-", "0", 0},
      {".5", "0.5", 2},         {"0.000", "0", 5},   {"1e+2", "100", 4},   {"007.0100", "7.01", 8},
  };
  for (const auto& c : cases) {
    // Preset to 99 so the check shows that FromText writes `used` even when it reads nothing.
    std::size_t used = 99;
    EXPECT_EQ(Decimal::FromText(c.text, &used).ToText(), c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

// 1e31 has 32 integer digits and fits, while 1e32 has 33 and overflows. Exponents of twelve digits
// still give overflow or zero, according to their sign.
TEST(DecimalTextTest, LimitsOfTheCells) {
  const std::string thirty_two_nines(32, '9');
  const Decimal largest = Decimal::FromText(thirty_two_nines + "." + thirty_two_nines);
  EXPECT_FALSE(largest.Overflowed());
  EXPECT_EQ(largest.ToText(32), thirty_two_nines + "." + thirty_two_nines);
  // A 33rd fraction digit is dropped, a 33rd integer digit overflows.
  EXPECT_EQ(Decimal::FromText("0." + std::string(32, '0') + "9").ToText(), "0");
  EXPECT_TRUE(Decimal::FromText("1" + std::string(32, '0')).Overflowed());
  EXPECT_TRUE(Decimal::FromText("1e32").Overflowed());
  EXPECT_FALSE(Decimal::FromText("1e31").Overflowed());
  EXPECT_TRUE(Decimal::FromText("1e999999999999").Overflowed());
  EXPECT_TRUE(Decimal::FromText("1e-999999999999").IsZero());
  EXPECT_TRUE(Decimal::FromDouble(1e300).Overflowed());
}

// INT64_MIN must convert both ways even though its magnitude exceeds INT64_MAX. ToInt64 truncates
// toward zero (-12.99 gives -12) and clamps a 20-digit value to INT64_MAX.
TEST(DecimalConversionTest, IntegersAndReals) {
  EXPECT_EQ(Decimal::FromInt64(INT64_MIN).ToText(), "-9223372036854775808");
  EXPECT_EQ(Decimal::FromInt64(INT64_MIN).ToInt64(), INT64_MIN);
  EXPECT_EQ(Decimal::FromText("-12.99").ToInt64(), -12);
  EXPECT_EQ(Decimal::FromText("99999999999999999999").ToInt64(), INT64_MAX);
  EXPECT_DOUBLE_EQ(Decimal::FromText("-0.125").ToDouble(), -0.125);
  EXPECT_DOUBLE_EQ(Decimal::FromDouble(0.1).ToDouble(), 0.1);
  EXPECT_EQ(Decimal::FromDouble(1234.5678).ToText(), "1234.5678");
}

// The engine against a table of cases: left op right.
TEST(DecimalEngineTest, ArithmeticTable) {
  // Division keeps 32 fraction digits and cuts the rest. So 2/3 ends in 6, not 7, and 7 divided by
  // 32 nines is about 7e-32, whose 32nd fraction digit is 7.
  struct Case {
    const char* left;
    char op;
    const char* right;
    const char* result;
  } const cases[] = {
      {"1.5", '+', "2.25", "3.75"},
      {"1.5", '+', "-2.25", "-0.75"},
      {"-1.5", '+', "-2.25", "-3.75"},
      {"0.1", '+', "0.2", "0.3"},
      {"100", '-', "0.01", "99.99"},
      {"-5", '-', "-5", "0"},
      {"0.01", '-', "100", "-99.99"},
      {"12.5", '*', "-4", "-50"},
      {"0.001", '*', "0.001", "0.000001"},
      {"123456789.123", '*', "1000", "123456789123"},
      {"-3", '*', "-3", "9"},
      {"10", '/', "4", "2.5"},
      {"1", '/', "3", "0.33333333333333333333333333333333"},
      {"2", '/', "3", "0.66666666666666666666666666666666"},  // truncated, rounded on store
      {"-1", '/', "8", "-0.125"},
      {"1", '/', "0.0001", "10000"},
      {"0", '/', "-7", "0"},
      {"7", '/', "99999999999999999999999999999999", "0.00000000000000000000000000000007"},
      {"0.00000000000000000000000000000001", '/', "0.00000000000000000000000000000001", "1"},
      {"98765432109876543210.5", '/', "-2", "-49382716054938271605.25"},
  };
  // The left operand is pushed first, and each operation replaces the two top entries with one
  // result. So the depth is 1 before each Pop and 0 after the loop.
  DecimalEngine& engine = CurrentDecimalEngine();
  for (const auto& c : cases) {
    engine.PushText(c.left);
    engine.PushText(c.right);
    switch (c.op) {
      case '+':
        engine.Add();
        break;
      case '-':
        engine.Subtract();
        break;
      case '*':
        engine.Multiply();
        break;
      case '/':
        engine.Divide();
        break;
    }
    ASSERT_EQ(engine.Depth(), 1u);
    const Decimal result = engine.Pop();
    EXPECT_FALSE(result.Overflowed());
    EXPECT_EQ(result.ToText(), c.result) << c.left << c.op << c.right;
  }
  EXPECT_EQ(engine.Depth(), 0u);
}

TEST(DecimalEngineTest, BeyondThirtyTwoIntegerDigitsIsFlaggedAndWraps) {
  const std::string nines(32, '9');
  const Decimal sum = Decimal::FromText(nines).Add(Decimal::FromText("1"));
  EXPECT_TRUE(sum.Overflowed());
  EXPECT_TRUE(sum.IsZero());  // the carry out of the highest cell is lost
  const Decimal product = Decimal::FromText("1e20").Multiply(Decimal::FromText("1e20"));
  EXPECT_TRUE(product.Overflowed());
  EXPECT_TRUE(Decimal::FromText(nines).Divide(Decimal::FromText("0.5")).Overflowed());
  // The flag sticks through later operations and makes stores report failure.
  const Decimal later = sum.Subtract(Decimal::FromText("5"));
  EXPECT_TRUE(later.Overflowed());
  std::uint8_t bytes[17] = {};
  EXPECT_FALSE(later.StoreDecimal(bytes, sizeof bytes, 0));
  // The largest value without overflow.
  const Decimal just_fits =
      Decimal::FromText(nines).Subtract(Decimal::FromText("1")).Add(Decimal::FromText("1"));
  EXPECT_FALSE(just_fits.Overflowed());
  EXPECT_EQ(just_fits.ToText(), nines);
  // Rounding 32 nines and a half up has nowhere to go.
  EXPECT_TRUE(Decimal::FromText(nines + ".5").Round(0).Overflowed());
}

// Products of short operands are exact, so dividing them back must give the operand again.
TEST(DecimalEngineTest, MultiplyThenDivideRoundTripsOnRandomOperands) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 2000; ++i) {
    // a stays below 5e9 in magnitude with 4 places, and b is at most 1e7 with 2 places. A product
    // therefore has at most 17 integer digits and 6 places, exact within the 32-digit limits.
    const std::int64_t a_units =
        static_cast<std::int64_t>(random() % 100000000000000) - 50000000000000;
    const std::int64_t b_units = static_cast<std::int64_t>(random() % 2000000001) - 1000000000;
    if (b_units == 0) continue;
    const Decimal a = Decimal::FromInt64(a_units).Divide(Decimal::FromInt64(10000));
    const Decimal b = Decimal::FromInt64(b_units).Divide(Decimal::FromInt64(100));
    const Decimal product = a.Multiply(b);
    ASSERT_FALSE(product.Overflowed());
    ASSERT_EQ(product.Divide(b).Compare(a), 0) << a.ToText() << " * " << b.ToText();
    // When a is zero the product is zero and dividing by a would divide by zero, so the check
    // divides by b and expects a instead.
    ASSERT_EQ(product.Divide(a.IsZero() ? b : a).Compare(a.IsZero() ? a : b), 0);
  }
}

// Dividing by zero does not stop the engine: the result is zero and carries the DividedByZero
// flag.
TEST(DecimalEngineTest, DivisionByZero) {
  DecimalEngine& engine = CurrentDecimalEngine();
  engine.PushLong(5);
  engine.PushLong(0);
  engine.Divide();
  const Decimal result = engine.Pop();
  EXPECT_TRUE(result.DividedByZero());
  EXPECT_TRUE(result.IsZero());
}

// Compare consumes both operands and gives -1, 0 or 1 for left below, equal to or above right. -0
// equals 0, and trailing fraction zeros don't matter. Abs and Negate change the top entry, and an
// empty engine reads as zero for IsZero and Pop.
TEST(DecimalEngineTest, CompareNegateAbsZero) {
  struct Case {
    const char* left;
    const char* right;
    int expected;
  } const cases[] = {
      {"0", "-0", 0},     {"-1", "1", -1},   {"2", "10", -1},     {"-2", "-10", 1},
      {"1.5", "1.50", 0}, {"0.001", "0", 1}, {"-0.001", "0", -1}, {"123", "122.999", 1},
  };
  DecimalEngine& engine = CurrentDecimalEngine();
  for (const auto& c : cases) {
    engine.PushText(c.left);
    engine.PushText(c.right);
    EXPECT_EQ(engine.Compare(), c.expected) << c.left << " vs " << c.right;
  }
  EXPECT_EQ(engine.Depth(), 0u);
  engine.PushText("-4.5");
  engine.Abs();
  EXPECT_EQ(engine.Top().ToText(), "4.5");
  engine.Negate();
  EXPECT_EQ(engine.Top().ToText(), "-4.5");
  EXPECT_FALSE(engine.IsZero());
  engine.PushText("-0");
  EXPECT_TRUE(engine.IsZero());
  engine.Clear();
  EXPECT_TRUE(engine.IsZero());
  EXPECT_TRUE(engine.Pop().IsZero());  // popping an empty engine is harmless
}

// The running sum is -123.45 + 1.00 = -122.45. Adding 4000000000 gives 3999999877.55, subtracting
// 2000000000 gives 1999999877.55, and adding 0.005 gives 1999999877.555. That is stored at one
// place as 1999999877.6 in 6 bytes: 11 digit nibbles and the sign.
TEST(DecimalEngineTest, PushFromEverySourceAndPopIntoStorage) {
  DecimalEngine& engine = CurrentDecimalEngine();
  const std::uint8_t decimal_bytes[] = {0xF1, 0x23, 0x45};   // -123.45
  const std::uint8_t pdecimal_bytes[] = {0x00, 0x10, 0x0F};  // 1.00
  engine.PushDecimalBytes(decimal_bytes, 3, 2);
  engine.PushPDecimalBytes(pdecimal_bytes, 3, 2);
  engine.Add();
  engine.PushULong(4000000000u);
  engine.Add();
  engine.PushLong(-2000000000);
  engine.Add();
  engine.PushReal(0.005);
  engine.Add();
  std::uint8_t out[6] = {};
  ASSERT_TRUE(engine.PopPDecimalBytes(out, sizeof out, 1));
  EXPECT_EQ(Decimal::LoadPDecimal(out, sizeof out, 1).ToText(1), "1999999877.6");
  // -0.125 stored in 2 bytes at 2 places rounds to -0.13, which gives sign F and digits 0, 1, 3.
  engine.PushText("-0.125");
  std::uint8_t small[2] = {};
  ASSERT_TRUE(engine.PopDecimalBytes(small, sizeof small, 2));
  EXPECT_EQ(small[0], 0xF0);
  EXPECT_EQ(small[1], 0x13);
  EXPECT_EQ(engine.Depth(), 0u);
}

}  // namespace
}  // namespace ordilan
