#pragma once
// Decimal arithmetic of the runtime: exact fixed-point values of up to 32 integer digits and 32
// fraction digits, the packed DECIMAL / PDECIMAL storage formats, and the decimal engine (the stack
// of accumulators on which the language evaluates DECIMAL, PDECIMAL and ULONG arithmetic).
//
// A Decimal holds 64 digit cells of one decimal digit each and a sign. Cell 32 is the units digit:
// cells 32..63 are the integer part, cells 31..0 the fraction. Values are plain copyable data.
//
// Packed storage (n / 2 + 1 bytes for n digits, 2 * bytes - 1 digit places, point `places` digits
// from the right, not stored):
//
//   DECIMAL   byte 0 high nibble  sign: 0 positive, 0xF negative when written; any non-zero
//                                 nibble reads as negative
//             byte 0 low nibble   first (most significant) digit
//             bytes 1..size-1     two digits each, high nibble first
//   PDECIMAL  bytes 0..size-1     digits two per byte, high nibble first, most significant first
//             last low nibble     sign: 0xD negative, 0xF positive when written; on reading only
//                                 0xD means negative
//
//   DECIMAL(5,2) -123.45 = F1 23 45    PDECIMAL(5,2) -123.45 = 12 34 5D, +123.45 = 12 34 5F
//   A nibble above 9 (damaged data) reads as 0.
//
// Results that need more than 32 integer digits keep their lowest 32 integer digits and carry the
// overflow flag, which every later result computed from them keeps too; stores report it. Division
// by zero gives 0 with the divide-by-zero flag. Multiplication and division truncate beyond the
// 32nd fraction digit (rounding happens once, when a value is stored or formatted with fewer
// places).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

class Decimal {
 public:
  static constexpr int kCells = 64;
  static constexpr int kUnitCell = 32;
  static constexpr int kMaxPlaces = 32;
  static constexpr int kMaxIntegerDigits = 32;

  Decimal() = default;

  // Leading blanks skipped; '-' makes the value negative; '.' or ',' separates the fraction; 'E' or
  // 'e' with optional sign and digits scales by that power of ten; anything else ends the number.
  // `used` (optional) receives the count of characters consumed, 0 when no digit was found.
  static Decimal FromText(std::string_view text, std::size_t* used = nullptr);
  static Decimal FromInt64(std::int64_t value);
  // Through 15 significant digits, so a double written as 2.345 is 2.345. Infinity and NaN give 0
  // with the overflow flag.
  static Decimal FromDouble(double value);

  double ToDouble() const;
  // Truncated toward zero, saturated to the int64 range.
  std::int64_t ToInt64() const;
  // Rounded half away from zero to `places` (0..32) fraction digits; "-" only for non-zero results.
  std::string ToText(int places) const;
  // As many fraction digits as needed (none for whole numbers).
  std::string ToText() const;

  Decimal Add(const Decimal& other) const;
  Decimal Subtract(const Decimal& other) const;
  Decimal Multiply(const Decimal& other) const;
  Decimal Divide(const Decimal& other) const;
  Decimal Negate() const;
  Decimal Abs() const;
  // Rounded half away from zero to `places` fraction digits (0..32).
  Decimal Round(int places) const;
  // -1, 0, 1; zeros are equal whatever their sign.
  int Compare(const Decimal& other) const;
  bool IsZero() const;
  bool IsNegative() const { return negative_ && !IsZero(); }

  bool Overflowed() const { return overflow_; }
  bool DividedByZero() const { return divide_by_zero_; }

  // Packed storage; `size` is the byte count, `places` the fraction digits (clamped to 0..31).
  // Stores round to `places` and return false (keeping the low digits) when the integer part does
  // not fit or the value carries the overflow flag.
  static Decimal LoadDecimal(const std::uint8_t* bytes, std::size_t size, int places);
  static Decimal LoadPDecimal(const std::uint8_t* bytes, std::size_t size, int places);
  bool StoreDecimal(std::uint8_t* bytes, std::size_t size, int places) const;
  bool StorePDecimal(std::uint8_t* bytes, std::size_t size, int places) const;

  // Digit of cell `index` (0..63), for tests and traces.
  int Cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }

 private:
  int HighestCell() const;  // -1 when zero
  int LowestCell() const;   // 64 when zero
  Decimal AddSigned(const Decimal& other, bool negate_other) const;
  void PackDigits(std::uint8_t* bytes, std::size_t size, int places, bool sign_first,
                  bool* fits) const;
  static Decimal UnpackDigits(const std::uint8_t* bytes, std::size_t size, int places,
                              bool sign_first);
  void MergeFlags(const Decimal& a, const Decimal& b);

  std::array<std::uint8_t, kCells> cells_{};
  bool negative_ = false;
  bool overflow_ = false;
  bool divide_by_zero_ = false;
};

// Bytes of a DECIMAL or PDECIMAL of `digits` digits.
constexpr std::size_t DecimalBytes(int digits) {
  return static_cast<std::size_t>(digits < 0 ? 0 : digits) / 2 + 1;
}

// The language's stack of decimal accumulators. Binary operations take the left operand from the
// second entry and the right operand from the top, and leave the result on top. Popping an empty
// engine gives 0. Used from one thread; each thread has its own engine.
class DecimalEngine {
 public:
  void Push(const Decimal& value) { stack_.push_back(value); }
  void PushLong(std::int32_t value) { Push(Decimal::FromInt64(value)); }
  void PushULong(std::uint32_t value) { Push(Decimal::FromInt64(value)); }
  void PushText(std::string_view text) { Push(Decimal::FromText(text)); }
  void PushReal(double value) { Push(Decimal::FromDouble(value)); }
  void PushDecimalBytes(const std::uint8_t* bytes, std::size_t size, int places) {
    Push(Decimal::LoadDecimal(bytes, size, places));
  }
  void PushPDecimalBytes(const std::uint8_t* bytes, std::size_t size, int places) {
    Push(Decimal::LoadPDecimal(bytes, size, places));
  }

  Decimal Pop();
  // Pop and store with rounding; false when the value does not fit (see Decimal::StoreDecimal).
  bool PopDecimalBytes(std::uint8_t* bytes, std::size_t size, int places);
  bool PopPDecimalBytes(std::uint8_t* bytes, std::size_t size, int places);

  void Add();
  void Subtract();
  void Multiply();
  void Divide();
  void Negate();
  void Abs();
  // Pops both operands; -1, 0 or 1 for left compared with right.
  int Compare();
  // Whether the top is zero (true for an empty engine); does not pop.
  bool IsZero() const;

  const Decimal& Top() const;
  std::size_t Depth() const { return stack_.size(); }
  void Clear() { stack_.clear(); }

 private:
  template <typename Operation>
  void Binary(Operation operation);

  std::vector<Decimal> stack_;
};

// This thread's decimal engine.
DecimalEngine& CurrentDecimalEngine();

}  // namespace ordilan
