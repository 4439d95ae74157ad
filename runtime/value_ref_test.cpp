/*
 * Checks value references built by MakeValueRef over caller-owned storage: which type codes it
 * accepts, the family and size each one gets, and how text, integers, reals and packed decimals
 * are written into the raw bytes and read back. A reference only views the storage it is given, so
 * after each write the tests inspect that storage directly through BytesOf. Conversions between
 * kinds, Clear's fills and Compare across families are each pinned to exact bytes or results.
 * Error state belongs to the calling thread, and it is cleared wherever a test expects a posted
 * error.
 */
#include "runtime/value_ref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "runtime/error_state.h"

namespace ordilan {
namespace {

// Copies `size` raw bytes from `data`, so that a buffer can be compared with an expected byte list
// in one EXPECT_EQ.
std::vector<std::uint8_t> BytesOf(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

TEST(MakeValueRefTest, FamiliesAndSizes) {
  // One accepted code. `size_given` is passed to MakeValueRef, and `size` is what Size() must
  // report. For fixed-width kinds a size_given of 0 still yields the kind's own width, and code 6
  // given 9 still reports 4. Codes 10, 11 and the string kinds keep the size they are given.
  struct Case {
    int code;
    std::size_t size_given, size;
    ValueFamily family;
  } const cases[] = {
      {1, 0, 1, ValueFamily::kInteger},   {2, 0, 2, ValueFamily::kInteger},
      {3, 0, 2, ValueFamily::kInteger},   {4, 0, 4, ValueFamily::kInteger},
      {5, 0, 4, ValueFamily::kInteger},   {6, 9, 4, ValueFamily::kInteger},
      {7, 0, 4, ValueFamily::kDecimal},   {8, 0, 4, ValueFamily::kReal},
      {9, 0, 8, ValueFamily::kReal},      {10, 3, 3, ValueFamily::kDecimal},
      {11, 3, 3, ValueFamily::kDecimal},  {13, 0, 4, ValueFamily::kReal},
      {14, 0, 8, ValueFamily::kReal},     {15, 10, 10, ValueFamily::kString},
      {18, 10, 10, ValueFamily::kString}, {19, 10, 10, ValueFamily::kString},
      {20, 10, 10, ValueFamily::kString}, {22, 12, 12, ValueFamily::kString},
      {31, 5, 5, ValueFamily::kString},   {42, 5, 5, ValueFamily::kString},
      {43, 5, 5, ValueFamily::kString},   {45, 5, 5, ValueFamily::kString},
  };
  // Sixteen bytes cover the largest size in the table (12), so no reference here reaches past the
  // buffer.
  std::uint8_t storage[16] = {};
  for (const auto& c : cases) {
    const auto ref = MakeValueRef(static_cast<TypeCode>(c.code), storage, c.size_given, 0);
    ASSERT_NE(ref, nullptr) << c.code;
    EXPECT_EQ(static_cast<int>(ref->Type()), c.code);
    EXPECT_EQ(ref->Family(), c.family) << c.code;
    EXPECT_EQ(ref->Size(), c.size) << c.code;
    EXPECT_EQ(ref->Address(), storage);
    // A clone must view the same storage, not a copy of it, so its address is storage itself.
    const auto clone = ref->Clone();
    EXPECT_EQ(clone->Type(), ref->Type());
    EXPECT_EQ(clone->Address(), storage);
    EXPECT_EQ(clone->Size(), ref->Size());
  }
}

TEST(MakeValueRefTest, OtherCodesPostStringStackError) {
  std::uint8_t storage[8] = {};
  // Every code outside the accepted table yields nullptr and posts 501 "String Stack Error".
  // ClearError before each call keeps the previous iteration's error from satisfying the check.
  for (const int code : {0, 12, 16, 17, 21, 23, 24, 25, 26, 27, 28, 29, 30, 32, 44, 99, -1}) {
    ClearError();
    EXPECT_EQ(MakeValueRef(static_cast<TypeCode>(code), storage, 4), nullptr) << code;
    EXPECT_EQ(ErrorCode(), 501) << code;
    EXPECT_EQ(ErrorText(), "String Stack Error");
  }
  // A null address is rejected, and so is a zero size for a decimal, whose width cannot come from
  // its kind.
  EXPECT_EQ(MakeValueRef(TypeCode::kLong, nullptr, 4), nullptr);
  EXPECT_EQ(MakeValueRef(TypeCode::kDecimal, storage, 0), nullptr);
  // Leaves this thread's error state empty so that later tests start clean.
  ClearError();
}

TEST(StringAssignmentTest, StringCStringPString) {
  char string[6];
  auto ref = MakeValueRef(TypeCode::kString, string, sizeof string);
  ref->SetText("abc");
  // A kString value is padded with blanks to its full width, and longer text is cut to the six
  // bytes.
  EXPECT_EQ(std::string(string, 6), "abc   ");
  ref->SetText("abcdefghij");
  EXPECT_EQ(std::string(string, 6), "abcdef");
  EXPECT_EQ(ref->GetText(), "abcdef");

  char cstring[5];
  // Filling with 'x' shows what SetText writes. Five bytes hold at most four characters plus the
  // terminating zero, and a shorter value zero-fills the rest.
  std::memset(cstring, 'x', sizeof cstring);
  auto cref = MakeValueRef(TypeCode::kCString, cstring, sizeof cstring);
  cref->SetText("0123456789");
  EXPECT_EQ(BytesOf(cstring, 5), (std::vector<std::uint8_t>{'0', '1', '2', '3', 0}));
  EXPECT_EQ(cref->GetText(), "0123");
  cref->SetText("ab");
  EXPECT_EQ(BytesOf(cstring, 5), (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0}));

  std::uint8_t pstring[5];
  auto pref = MakeValueRef(TypeCode::kPString, pstring, sizeof pstring);
  pref->SetText("hello world");
  // The first byte holds the length, so five bytes carry at most four characters: "hello world" is
  // stored as length 4 followed by "hell".
  EXPECT_EQ(BytesOf(pstring, 5), (std::vector<std::uint8_t>{4, 'h', 'e', 'l', 'l'}));
  EXPECT_EQ(pref->GetText(), "hell");
  pstring[0] = 200;  // a damaged length byte never reads past the buffer
  EXPECT_EQ(pref->GetText(), "hell");

  // Numbers assigned to strings arrive as their text.
  ref->SetLong(-42);
  // The number is stored as text, padded to six like any string, and GetLong below parses it back
  // to -42.
  EXPECT_EQ(ref->GetText(), "-42   ");
  cref->SetReal(1.25);
  EXPECT_EQ(cref->GetText(), "1.25");
  EXPECT_EQ(ref->GetLong(), -42);
  EXPECT_DOUBLE_EQ(cref->GetReal(), 1.25);
}

TEST(ClearTest, EveryKindAndDirection) {
  struct Case {
    int code;
    std::size_t size;
    int direction;
    std::vector<std::uint8_t> bytes;
  };
  // Each case gives a code, a size, a Clear direction (0, -1 lowest, +1 highest) and the exact
  // bytes expected. Code 6 at -1 is 00 00 00 80, the lowest 32-bit signed value in little-endian
  // order. Code 19 keeps its last byte as a terminator even when filled high, and code 20 writes
  // its length 3 before the three 0xFF bytes. Code 10 carries its sign in the first nibble and
  // code 11 in the last.
  const Case cases[] = {
      {6, 4, 0, {0, 0, 0, 0}},
      {6, 4, -1, {0x00, 0x00, 0x00, 0x80}},
      {6, 4, 1, {0xFF, 0xFF, 0xFF, 0x7F}},
      {1, 1, -1, {0x00}},
      {1, 1, 1, {0xFF}},
      {2, 2, -1, {0x00, 0x80}},
      {2, 2, 1, {0xFF, 0x7F}},
      {3, 2, 1, {0xFF, 0xFF}},
      {7, 4, -1, {0, 0, 0, 0}},
      {7, 4, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {4, 4, -1, {0, 0, 0, 0}},
      {4, 4, 1, {31, 12, 9999 & 0xFF, 9999 >> 8}},
      {5, 4, 1, {99, 59, 59, 23}},
      {5, 4, -1, {0, 0, 0, 0}},
      {18, 4, 0, {' ', ' ', ' ', ' '}},
      {18, 4, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {18, 4, -1, {0, 0, 0, 0}},
      {19, 4, 0, {0, 0, 0, 0}},
      {19, 4, 1, {0xFF, 0xFF, 0xFF, 0}},
      {19, 4, -1, {0, 0, 0, 0}},
      {20, 4, 0, {0, 0, 0, 0}},
      {20, 4, 1, {3, 0xFF, 0xFF, 0xFF}},
      {10, 3, 1, {0x09, 0x99, 0x99}},
      {10, 3, -1, {0xF9, 0x99, 0x99}},
      {10, 3, 0, {0, 0, 0}},
      {11, 3, -1, {0x99, 0x99, 0x9D}},
      {11, 3, 0, {0x00, 0x00, 0x0F}},
  };
  for (const Case& c : cases) {
    std::uint8_t storage[8];
    // The 0x5A fill marks the bytes beyond `size`; the check below proves that the first of them
    // was left untouched.
    std::memset(storage, 0x5A, sizeof storage);
    auto ref = MakeValueRef(static_cast<TypeCode>(c.code), storage, c.size, 2);
    ref->Clear(c.direction);
    EXPECT_EQ(BytesOf(storage, c.size), c.bytes)
        << "code " << c.code << " direction " << c.direction;
    EXPECT_EQ(storage[c.size], 0x5A) << "code " << c.code << " wrote past its storage";
  }
  // Reals: zero, then the lowest and highest values of the kind.
  double real = 1;
  auto real_ref = MakeValueRef(TypeCode::kReal, &real, 8);
  real_ref->Clear(-1);
  EXPECT_EQ(real, std::numeric_limits<double>::lowest());
  real_ref->Clear(1);
  EXPECT_EQ(real, std::numeric_limits<double>::max());
  real_ref->Clear(0);
  EXPECT_EQ(real, 0.0);
  float single = 1;
  auto single_ref = MakeValueRef(TypeCode::kSReal, &single, 4);
  single_ref->Clear(1);
  EXPECT_EQ(single, std::numeric_limits<float>::max());
  std::uint8_t bfloat[4];
  auto bfloat_ref = MakeValueRef(TypeCode::kBFloat4, bfloat, 4);
  bfloat_ref->Clear(-1);
  // Only a bound is checked here, since the exact bytes of the lowest BFloat4 are not compared.
  EXPECT_LT(bfloat_ref->GetReal(), -1e38);
}

TEST(IntegerFamilyTest, DateAndTimeReadAsNumbers) {
  // The bytes are the day, the month, then the year in little-endian order.
  std::uint8_t date[4] = {31, 12, 9999 & 0xFF, 9999 >> 8};
  auto date_ref = MakeValueRef(TypeCode::kDate, date, 4);
  // 31 December 9999 reads as day number 2994626, and setting the next number writes zeros
  // instead.
  EXPECT_EQ(date_ref->GetLong(), 2994626);
  date_ref->SetLong(4);
  // Day number 4 is stored as 1 January 1801.
  EXPECT_EQ(BytesOf(date, 4), (std::vector<std::uint8_t>{1, 1, 1801 & 0xFF, 1801 >> 8}));
  // The bytes are hundredths, seconds, minutes and hours. 23*360000 + 59*6000 + 59*100 + 99 =
  // 8639999, and GetLong gives 8640000, one more, so 0 is left to mean no time, which SetLong(0)
  // writes as four zero bytes.
  std::uint8_t time[4] = {99, 59, 59, 23};
  auto time_ref = MakeValueRef(TypeCode::kTime, time, 4);
  EXPECT_EQ(time_ref->GetLong(), 8640000);
  EXPECT_EQ(time_ref->GetText(), "8640000");
  time_ref->SetLong(0);
  EXPECT_EQ(BytesOf(time, 4), (std::vector<std::uint8_t>(4, 0)));
  const std::uint8_t impossible[4] = {0, 0, 60, 0};  // 60 minutes
  std::memcpy(time, impossible, 4);
  // A stored time or date that cannot exist reads as 0 rather than as some computed number.
  EXPECT_EQ(time_ref->GetLong(), 0);
  const std::uint8_t no_such_day[4] = {31, 4, 2021 & 0xFF, 2021 >> 8};  // 31 April
  std::memcpy(date, no_such_day, 4);
  EXPECT_EQ(date_ref->GetLong(), 0);
  date_ref->SetLong(2994627);  // beyond 31 December 9999
  EXPECT_EQ(BytesOf(date, 4), (std::vector<std::uint8_t>(4, 0)));
}

TEST(IntegerFamilyTest, NarrowKindsKeepLowBitsAndRealsConvert) {
  std::uint8_t byte = 0;
  auto byte_ref = MakeValueRef(TypeCode::kByte, &byte, 1);
  byte_ref->SetLong(300);
  // Only the low eight bits are kept: 300 - 256 = 44. The byte kind is unsigned, so -1 reads back
  // as 255.
  EXPECT_EQ(byte, 44);
  byte_ref->SetLong(-1);
  EXPECT_EQ(byte_ref->GetLong(), 255);
  std::int16_t short_value = 0;
  auto short_ref = MakeValueRef(TypeCode::kShort, &short_value, 2);
  short_ref->SetLong(40000);
  // 40000 wraps in a signed short to 40000 - 65536 = -25536.
  EXPECT_EQ(short_ref->GetLong(), 40000 - 65536);
  std::int32_t long_value = 0;
  auto long_ref = MakeValueRef(TypeCode::kLong, &long_value, 4);
  long_ref->SetReal(2.9999999999999996);
  // A real just below 3 gives 3, not 2, so a real is not simply truncated; 1e20 saturates at
  // INT32_MAX.
  EXPECT_EQ(long_value, 3);
  long_ref->SetReal(1e20);
  EXPECT_EQ(long_value, INT32_MAX);
  long_ref->SetText("  -17.9xyz");
  // Parsing the text skips leading blanks, stops at the first character that is not part of a
  // number and drops the fraction, giving -17, not -18.
  EXPECT_EQ(long_value, -17);
}

TEST(DecimalFamilyTest, PackedFieldsThroughTheEngine) {
  std::uint8_t field[3] = {};
  auto ref = MakeValueRef(TypeCode::kDecimal, field, 3, 2);
  ref->SetText("-123.45");
  // Three bytes with two places: the sign nibble F marks a negative value, then the digits 1 2 3 4
  // 5 follow, with the point implied by the places.
  EXPECT_EQ(BytesOf(field, 3), (std::vector<std::uint8_t>{0xF1, 0x23, 0x45}));
  EXPECT_EQ(ref->GetText(), "-123.45");
  // GetLong drops the fraction toward zero.
  EXPECT_EQ(ref->GetLong(), -123);
  EXPECT_DOUBLE_EQ(ref->GetReal(), -123.45);
  ref->SetReal(2.345);
  EXPECT_EQ(ref->GetText(), "2.35");
  // The field travels through the thread's decimal engine stack: 2.35 * 0.10 = 0.235, and popping
  // stores it in the field's two places. The final depth of 0 shows that push, multiply and pop
  // leave the stack balanced.
  ref->PushDecimal();
  CurrentDecimalEngine().PushText("0.10");
  CurrentDecimalEngine().Multiply();
  ref->PopDecimal();
  EXPECT_EQ(ref->GetText(), "0.24");  // 0.235 rounds half away from zero
  EXPECT_EQ(CurrentDecimalEngine().Depth(), 0u);

  std::uint32_t ulong = 0;
  auto ulong_ref = MakeValueRef(TypeCode::kULong, &ulong, 4);
  ulong_ref->SetText("4000000000");
  EXPECT_EQ(ulong, 4000000000u);
  // kULong holds 4000000000 unchanged and gives it back as text, beyond the range of LONG.
  EXPECT_EQ(ulong_ref->GetText(), "4000000000");
  EXPECT_EQ(ulong_ref->GetLong(), INT32_MAX);  // saturates to LONG
}

TEST(AssignTest, ConvertsThroughTheWiderFamily) {
  std::int32_t long_value = 7;
  double real = 0;
  std::uint8_t decimal[4] = {};
  char string[8];
  auto long_ref = MakeValueRef(TypeCode::kLong, &long_value, 4);
  auto real_ref = MakeValueRef(TypeCode::kReal, &real, 8);
  auto decimal_ref = MakeValueRef(TypeCode::kPDecimal, decimal, 4, 3);
  auto string_ref = MakeValueRef(TypeCode::kString, string, sizeof string);

  real_ref->Assign(*long_ref);
  EXPECT_EQ(real, 7.0);
  real = 1.0 / 3;
  decimal_ref->Assign(*real_ref);
  // 1/3 is rounded into the field's three places, and assigning that to an eight-character string
  // pads "0.333" with three blanks.
  EXPECT_EQ(decimal_ref->GetText(), "0.333");
  string_ref->Assign(*decimal_ref);
  EXPECT_EQ(string_ref->GetText(), "0.333   ");
  string_ref->SetText("  12.75");
  long_ref->Assign(*string_ref);
  // The same text "  12.75" becomes 12 in a LONG, 12.75 in a REAL and 12.750 in the three-place
  // decimal.
  EXPECT_EQ(long_value, 12);
  real_ref->Assign(*string_ref);
  EXPECT_EQ(real, 12.75);
  decimal_ref->Assign(*string_ref);
  EXPECT_EQ(decimal_ref->GetText(), "12.750");
}

TEST(CompareTest, AcrossFamilies) {
  std::int32_t long_value = 3;
  double real = 0.1 + 0.2;
  std::uint8_t decimal[3] = {};
  char left[4], right[6];
  auto long_ref = MakeValueRef(TypeCode::kLong, &long_value, 4);
  auto real_ref = MakeValueRef(TypeCode::kReal, &real, 8);
  auto decimal_ref = MakeValueRef(TypeCode::kDecimal, decimal, 3, 1);
  auto left_ref = MakeValueRef(TypeCode::kString, left, sizeof left);
  auto right_ref = MakeValueRef(TypeCode::kString, right, sizeof right);
  decimal_ref->SetText("0.3");
  EXPECT_EQ(real_ref->Compare(*decimal_ref), 0);  // real equality tolerates the last bits
  // Compare orders left against right: LONG 3 is above decimal 0.3 (1), and the reverse call gives
  // -1.
  EXPECT_EQ(long_ref->Compare(*decimal_ref), 1);
  EXPECT_EQ(decimal_ref->Compare(*long_ref), -1);
  left_ref->SetText("abc");
  right_ref->SetText("abc");
  EXPECT_EQ(left_ref->Compare(*right_ref), 0);  // trailing blanks never decide
  right_ref->SetText("abd");
  EXPECT_EQ(left_ref->Compare(*right_ref), -1);
  left_ref->SetText("10");
  EXPECT_EQ(long_ref->Compare(*left_ref), -1);  // a number against a string compares numbers
  EXPECT_EQ(left_ref->Compare(*long_ref), 1);
  left_ref->SetText("abc");
  EXPECT_EQ(long_ref->Compare(*left_ref), -1);  // ... unless the string is no number: "3" < "abc"
  long_value = 0;
  // A string that is no number does not count as zero, so LONG 0 still differs from "abc".
  EXPECT_NE(long_ref->Compare(*left_ref), 0);
}

}  // namespace
}  // namespace ordilan
