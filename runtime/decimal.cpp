/*
 * Implements fixed-point decimal arithmetic on 64 single-digit cells around a units cell, together
 * with text, integer and double conversions, packed DECIMAL / PDECIMAL loads and stores, and the
 * per-thread accumulator stack. Values come in through FromText, FromInt64, FromDouble or
 * UnpackDigits. Arithmetic works digit by digit with explicit carries and borrows, and ORs the
 * operands' sticky overflow and divide-by-zero flags into each result. Round is the only place
 * rounding happens, and ToText and PackDigits both go through it. DecimalEngine pops the right
 * operand, then the left, and pushes the result, so callers push left before right.
 */
#include "runtime/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ordilan {
namespace {

constexpr int kCells = Decimal::kCells;
constexpr int kUnit = Decimal::kUnitCell;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Magnitude comparison of two cell arrays.
template <typename Cells>
int CompareCells(const Cells& a, const Cells& b) {
  // Compares magnitudes from the most significant cell down, ignoring sign; the first cell that
  // differs decides.
  for (int i = kCells - 1; i >= 0; --i) {
    if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
      return a[static_cast<std::size_t>(i)] < b[static_cast<std::size_t>(i)] ? -1 : 1;
    }
  }
  return 0;
}

// A place count out of range is clamped, not rejected, so negative places act as 0.
int ClampPlaces(int places, int limit) { return std::clamp(places, 0, limit); }

}  // namespace

// Bounds the digit loops in Multiply and Divide and picks the first printed digit; -1 means the
// value is zero.
int Decimal::HighestCell() const {
  for (int i = kCells - 1; i >= 0; --i) {
    if (cells_[static_cast<std::size_t>(i)] != 0) return i;
  }
  return -1;
}

int Decimal::LowestCell() const {
  for (int i = 0; i < kCells; ++i) {
    if (cells_[static_cast<std::size_t>(i)] != 0) return i;
  }
  return kCells;
}

// Looks only at the cells, so a value with negative_ set and every cell zero still counts as zero.
bool Decimal::IsZero() const { return HighestCell() < 0; }

// The flags are sticky: a result keeps any flag it already has and gains any flag its operands
// carry.
void Decimal::MergeFlags(const Decimal& a, const Decimal& b) {
  overflow_ = overflow_ || a.overflow_ || b.overflow_;
  divide_by_zero_ = divide_by_zero_ || a.divide_by_zero_ || b.divide_by_zero_;
}

// For example, "-0012.340" sets negative, drops the leading zeros and collects "12340" with
// integer_digits 2, so 1 goes to cell 33, 2 to cell 32, 3 to cell 31 and 4 to cell 30. "0.005"
// drops three zeros, the two after the point moving integer_digits to -2, and the 5 lands in cell
// 29.
Decimal Decimal::FromText(std::string_view text, std::size_t* used) {
  Decimal result;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && text[pos] == '-') {
    result.negative_ = true;
    ++pos;
  }
  std::string digits;  // integer and fraction digits, leading zeros dropped
  std::int64_t integer_digits = 0;
  bool any_digit = false;
  bool in_fraction = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsDigit(c)) {
      any_digit = true;
      // A zero before the first non-zero digit carries no value. In the integer part it is simply
      // skipped.
      if (digits.empty() && c == '0') {
        if (in_fraction) --integer_digits;  // 0.00x: the point moves right of the zeros
        continue;
      }
      // Digits beyond what 64 cells can hold only matter to the overflow flag.
      if (digits.size() < 200) digits.push_back(c);
      if (!in_fraction) ++integer_digits;
    } else if ((c == '.' || c == ',') && !in_fraction) {
      in_fraction = true;
    } else {
      break;
    }
  }
  // With no digit the result is a plain 0, and any '-' already read is discarded.
  if (!any_digit) {
    if (used != nullptr) *used = 0;
    return Decimal();
  }
  // An 'E' with no digits after it is not consumed: pos stays on the 'E' and there is no exponent.
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    std::size_t p = pos + 1;
    bool exponent_negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      exponent_negative = text[p] == '-';
      ++p;
    }
    if (p < text.size() && IsDigit(text[p])) {
      std::int64_t exponent = 0;
      for (; p < text.size() && IsDigit(text[p]); ++p) {
        // The exponent is capped at 100000, which keeps integer_digits far from int64 overflow; an
        // exponent that large already moves every digit out of the cells.
        exponent = std::min<std::int64_t>(exponent * 10 + (text[p] - '0'), 100000);
      }
      // For example, in "1.5E2" integer_digits becomes 1 + 2 = 3, which puts 1 in cell 34 and 5 in
      // cell 33, giving 150.
      integer_digits += exponent_negative ? -exponent : exponent;
      pos = p;
    }
  }
  if (used != nullptr) *used = pos;
  // Digit i of `digits` has weight 10^(integer_digits - 1 - i), i.e. lives in that cell + 32.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::int64_t cell = kUnit + integer_digits - 1 - static_cast<std::int64_t>(i);
    // A digit above cell 63 matters only if it is non-zero, and then sets overflow. Digits below
    // cell 0 lie beyond the 32nd fraction digit and are dropped without a flag.
    if (cell >= kCells) {
      if (digits[i] != '0') result.overflow_ = true;
    } else if (cell >= 0) {
      result.cells_[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(digits[i] - '0');
    }
  }
  return result;
}

Decimal Decimal::FromInt64(std::int64_t value) {
  Decimal result;
  result.negative_ = value < 0;
  // Negating in unsigned arithmetic lets INT64_MIN give 9223372036854775808 without signed
  // overflow.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  for (int cell = kUnit; magnitude != 0 && cell < kCells; ++cell) {
    result.cells_[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(magnitude % 10);
    magnitude /= 10;
  }
  return result;
}

Decimal Decimal::FromDouble(double value) {
  if (!std::isfinite(value)) {
    Decimal result;
    result.overflow_ = true;
    return result;
  }
  // to_chars in general format with 15 significant digits may write an exponent, such as "1e+20",
  // which FromText's 'E' handling reads back.
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return FromText(std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
}

// Converts through ToText() and from_chars. If parsing fails, value stays 0.
double Decimal::ToDouble() const {
  const std::string text = ToText();
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Reads only cells 32..63, so the fraction is dropped and the result is truncated toward zero.
std::int64_t Decimal::ToInt64() const {
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kLimit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  for (int cell = kCells - 1; cell >= kUnit; --cell) {
    const std::uint64_t digit = cells_[static_cast<std::size_t>(cell)];
    // Tests whether magnitude * 10 + digit would exceed INT64_MAX without overflowing. For
    // example, -9223372036854775808 trips this check on its last digit (922337203685477580 >
    // 922337203685477579) and still gets INT64_MIN through the saturation branch.
    if (magnitude > (kLimit - digit) / 10) {
      return IsNegative() ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
    }
    magnitude = magnitude * 10 + digit;
  }
  return IsNegative() ? -static_cast<std::int64_t>(magnitude)
                      : static_cast<std::int64_t>(magnitude);
}

// The sign is kept apart from the cells, so rounding the magnitude up rounds half away from zero.
// Only the first dropped cell decides. Rounding 0.995 to 2 places sees 5 in cell 29, clears cells
// 0..29, turns the 9s in cells 30 and 31 into 0 and adds one to cell 32, giving 1.00.
Decimal Decimal::Round(int places) const {
  places = ClampPlaces(places, kMaxPlaces);
  // Returning here keeps keep_from at least 1, so the cell read at keep_from - 1 is always in
  // range.
  if (places >= kMaxPlaces) return *this;
  Decimal result = *this;
  const int keep_from = kUnit - places;  // lowest kept cell
  const bool round_up = cells_[static_cast<std::size_t>(keep_from - 1)] >= 5;
  for (int i = 0; i < keep_from; ++i) result.cells_[static_cast<std::size_t>(i)] = 0;
  if (round_up) {
    int cell = keep_from;
    while (cell < kCells && result.cells_[static_cast<std::size_t>(cell)] == 9) {
      result.cells_[static_cast<std::size_t>(cell)] = 0;
      ++cell;
    }
    if (cell < kCells) {
      ++result.cells_[static_cast<std::size_t>(cell)];
    } else {
      // A carry out of cell 63 leaves every kept cell 0 and sets overflow.
      result.overflow_ = true;
    }
  }
  return result;
}

// The sign is tested after rounding, so -0.004 to 2 places prints "0.00". At least the units digit
// is printed, and exactly `places` fraction digits, trailing zeros included.
std::string Decimal::ToText(int places) const {
  places = ClampPlaces(places, kMaxPlaces);
  const Decimal rounded = Round(places);
  std::string text;
  if (rounded.IsNegative()) text.push_back('-');
  int top = std::max(rounded.HighestCell(), kUnit);
  for (int cell = top; cell >= kUnit; --cell) {
    text.push_back(static_cast<char>('0' + rounded.cells_[static_cast<std::size_t>(cell)]));
  }
  if (places > 0) {
    text.push_back('.');
    for (int cell = kUnit - 1; cell >= kUnit - places; --cell) {
      text.push_back(static_cast<char>('0' + rounded.cells_[static_cast<std::size_t>(cell)]));
    }
  }
  return text;
}

// Prints down to the lowest non-zero cell. For example, 2.50 has its lowest non-zero cell at 31,
// giving "2.5". Whole numbers and zero get no point.
std::string Decimal::ToText() const {
  const int lowest = LowestCell();
  return ToText(lowest >= kUnit ? 0 : kUnit - lowest);
}

// Flips the sign even of zero; IsNegative and Compare treat such a zero as non-negative.
Decimal Decimal::Negate() const {
  Decimal result = *this;
  result.negative_ = !negative_;
  return result;
}

Decimal Decimal::Abs() const {
  Decimal result = *this;
  result.negative_ = false;
  return result;
}

// Zero is checked first so that 0 and -0 compare equal, and a zero flagged negative does not sort
// below positive values.
int Decimal::Compare(const Decimal& other) const {
  const bool zero = IsZero();
  const bool other_zero = other.IsZero();
  if (zero && other_zero) return 0;
  const bool negative = negative_ && !zero;
  const bool other_negative = other.negative_ && !other_zero;
  if (negative != other_negative) return negative ? -1 : 1;
  const int magnitude = CompareCells(cells_, other.cells_);
  return negative ? -magnitude : magnitude;
}

// With equal signs the cells are added one by one with a carry. A carry out of cell 63 sets
// overflow, and the low 64 cells are kept.
Decimal Decimal::AddSigned(const Decimal& other, bool negate_other) const {
  const bool other_negative = negate_other ? !other.negative_ : other.negative_;
  Decimal result;
  result.MergeFlags(*this, other);
  if (negative_ == other_negative) {
    int carry = 0;
    for (int i = 0; i < kCells; ++i) {
      const int sum =
          cells_[static_cast<std::size_t>(i)] + other.cells_[static_cast<std::size_t>(i)] + carry;
      result.cells_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum % 10);
      carry = sum / 10;
    }
    if (carry != 0) result.overflow_ = true;
    result.negative_ = negative_;
    return result;
  }
  // Different signs: subtract the smaller magnitude from the larger; the result takes the sign of
  // the larger (the same outcome as a ten's complement with a sign flip).
  const bool this_larger = CompareCells(cells_, other.cells_) >= 0;
  const auto& big = this_larger ? cells_ : other.cells_;
  const auto& small = this_larger ? other.cells_ : cells_;
  int borrow = 0;
  for (int i = 0; i < kCells; ++i) {
    int difference = big[static_cast<std::size_t>(i)] - small[static_cast<std::size_t>(i)] - borrow;
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += 10;
    result.cells_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(difference);
  }
  result.negative_ = this_larger ? negative_ : other_negative;
  return result;
}

Decimal Decimal::Add(const Decimal& other) const { return AddSigned(other, false); }
Decimal Decimal::Subtract(const Decimal& other) const { return AddSigned(other, true); }

// For example, 1.5 * 2: cells 31 = 5 and 32 = 1 times cell 32 = 2 put 10 in product[63] and 2 in
// product[64]. The carry pass turns these into 0 and 3, which land in cells 31 and 32, giving 3.0.
// Each index sums at most 64 products of 81, well within uint32.
Decimal Decimal::Multiply(const Decimal& other) const {
  Decimal result;
  result.MergeFlags(*this, other);
  result.negative_ = negative_ != other.negative_;
  // Full product: cell i * cell j has weight 10^(i + j - 64), so product index k maps to cell
  // k - 32. Indices below 32 are truncated; non-zero indices above 95 overflow.
  std::array<std::uint32_t, 2 * kCells + 1> product{};
  const int a_low = LowestCell(), a_high = HighestCell();
  const int b_low = other.LowestCell(), b_high = other.HighestCell();
  // A zero operand gives 0 with the merged flags and the product's sign.
  if (a_high < 0 || b_high < 0) return result;
  for (int i = a_low; i <= a_high; ++i) {
    for (int j = b_low; j <= b_high; ++j) {
      product[static_cast<std::size_t>(i + j)] +=
          static_cast<std::uint32_t>(cells_[static_cast<std::size_t>(i)]) *
          other.cells_[static_cast<std::size_t>(j)];
    }
  }
  std::uint32_t carry = 0;
  for (std::size_t k = 0; k < product.size(); ++k) {
    const std::uint32_t value = product[k] + carry;
    product[k] = value % 10;
    carry = value / 10;
  }
  for (std::size_t k = 0; k < product.size(); ++k) {
    if (k < static_cast<std::size_t>(kUnit)) continue;
    const std::size_t cell = k - kUnit;
    if (cell < static_cast<std::size_t>(kCells)) {
      result.cells_[cell] = static_cast<std::uint8_t>(product[k]);
    } else if (product[k] != 0) {
      result.overflow_ = true;
    }
  }
  // A carry left over after the last index is also a digit above cell 63.
  if (carry != 0) result.overflow_ = true;
  return result;
}

// Long division: each numerator digit is shifted into the remainder, then the divisor is
// subtracted as many times as it fits, which gives the quotient digit (0..9) of weight 10^n. For
// example, in 1 / 4 the remainder stays below 4 * 10^32 until n = 31. There 10^33 allows 2
// subtractions, and then n = 30 allows 5, so cell 31 = 2 and cell 30 = 5, giving 0.25.
Decimal Decimal::Divide(const Decimal& other) const {
  Decimal result;
  result.MergeFlags(*this, other);
  // Checking zero first means the divisor's HighestCell below is at least 0, so width is at least
  // 2.
  if (other.IsZero()) {
    result.divide_by_zero_ = true;
    return result;
  }
  result.negative_ = negative_ != other.negative_;
  // Both operands as integers scaled by 10^32; the quotient (this * 10^32) / other, scaled by
  // 10^32, is the result's cell array. The numerator has 96 digits: 32 zeros below this's cells.
  // The remainder stays below ten times the divisor, so only its cells up to one above the
  // divisor's highest are ever non-zero; the loops stay within them.
  const int divisor_high = other.HighestCell();
  // The divisor's highest cell is at most 63, so width is at most 65, the size of the remainder
  // array.
  const int width = divisor_high + 2;                // remainder cells in use
  std::array<std::uint8_t, kCells + 1> remainder{};  // little-endian digits
  const auto remainder_at_least_divisor = [&] {
    for (int i = width - 1; i >= 0; --i) {
      const auto r = remainder[static_cast<std::size_t>(i)];
      const auto d = i < kCells ? other.cells_[static_cast<std::size_t>(i)] : std::uint8_t{0};
      if (r != d) return r > d;
    }
    return true;
  };
  // Numerator digit n (weight 10^n) is this's cell n - 32; digits above this's highest are 0.
  for (int n = HighestCell() + kUnit; n >= 0; --n) {
    for (int i = width - 1; i > 0; --i) {
      remainder[static_cast<std::size_t>(i)] = remainder[static_cast<std::size_t>(i - 1)];
    }
    remainder[0] = n >= kUnit ? cells_[static_cast<std::size_t>(n - kUnit)] : 0;
    int digit = 0;
    while (remainder_at_least_divisor()) {
      int borrow = 0;
      for (int i = 0; i < width; ++i) {
        const int d = i < kCells ? other.cells_[static_cast<std::size_t>(i)] : 0;
        int value = remainder[static_cast<std::size_t>(i)] - d - borrow;
        borrow = value < 0 ? 1 : 0;
        if (value < 0) value += 10;
        remainder[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
      }
      ++digit;
    }
    if (n < kCells) {
      result.cells_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(digit);
    } else if (digit != 0) {
      result.overflow_ = true;
    }
  }
  return result;
}

// One of the 2 * size nibbles holds the sign, which leaves 2 * size - 1 digits. DECIMAL skips
// nibble 0, which is its sign; PDECIMAL starts at nibble 0 and its final nibble is the sign. For
// example, PDECIMAL 12 34 5D with 2 places has five digits, the first going to cell 32 - 2 + 5 - 1
// - 0 = 34, giving -123.45.
Decimal Decimal::UnpackDigits(const std::uint8_t* bytes, std::size_t size, int places,
                              bool sign_first) {
  Decimal result;
  if (size == 0) return result;
  const std::size_t digit_count = 2 * size - 1;
  places = ClampPlaces(places, kMaxPlaces - 1);
  const std::size_t first_nibble = sign_first ? 1 : 0;
  for (std::size_t k = 0; k < digit_count; ++k) {
    const std::size_t nibble = first_nibble + k;
    const std::uint8_t byte = bytes[nibble / 2];
    int digit = (nibble % 2 == 0) ? byte >> 4 : byte & 0x0F;
    if (digit > 9) digit = 0;
    // Digit k from the left has weight 10^(digit_count - 1 - k - places).
    const std::int64_t cell =
        kUnit - places + static_cast<std::int64_t>(digit_count) - 1 - static_cast<std::int64_t>(k);
    if (cell >= kCells) {
      if (digit != 0) result.overflow_ = true;
    } else if (cell >= 0) {
      result.cells_[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(digit);
    }
  }
  result.negative_ = sign_first ? (bytes[0] >> 4) != 0 : (bytes[size - 1] & 0x0F) == 0x0D;
  return result;
}

// For example, DECIMAL with 3 bytes, 2 places and -123.45: the lowest cell is 30 and the highest
// 34, digits 1..5 go to nibbles 1..5, and the sign nibble makes byte 0 F1, giving F1 23 45.
void Decimal::PackDigits(std::uint8_t* bytes, std::size_t size, int places, bool sign_first,
                         bool* fits) const {
  *fits = !overflow_;
  if (size == 0) return;
  places = ClampPlaces(places, kMaxPlaces - 1);
  const Decimal rounded = Round(places);
  if (rounded.overflow_) *fits = false;
  const std::size_t digit_count = 2 * size - 1;
  const std::int64_t lowest_cell = kUnit - places;
  const std::int64_t highest_cell = lowest_cell + static_cast<std::int64_t>(digit_count) - 1;
  // Non-zero cells above the field make the store report false, but the low digits are still
  // written.
  for (std::int64_t cell = highest_cell + 1; cell < kCells; ++cell) {
    if (rounded.cells_[static_cast<std::size_t>(cell)] != 0) *fits = false;
  }
  // The bytes are cleared first because the digits and the sign are ORed into them.
  std::fill(bytes, bytes + size, std::uint8_t{0});
  const std::size_t first_nibble = sign_first ? 1 : 0;
  bool all_zero = true;
  for (std::size_t k = 0; k < digit_count; ++k) {
    const std::int64_t cell = highest_cell - static_cast<std::int64_t>(k);
    // A field wide enough to reach above cell 63 gets leading zeros there.
    const int digit = cell < kCells ? rounded.cells_[static_cast<std::size_t>(cell)] : 0;
    if (digit != 0) all_zero = false;
    const std::size_t nibble = first_nibble + k;
    bytes[nibble / 2] |= static_cast<std::uint8_t>(nibble % 2 == 0 ? digit << 4 : digit);
  }
  // A value that rounds to zero is written with the positive sign.
  const bool negative = rounded.negative_ && !all_zero;
  if (sign_first) {
    if (negative) bytes[0] |= 0xF0;
  } else {
    bytes[size - 1] |= negative ? 0x0D : 0x0F;
  }
}

Decimal Decimal::LoadDecimal(const std::uint8_t* bytes, std::size_t size, int places) {
  return UnpackDigits(bytes, size, places, true);
}

Decimal Decimal::LoadPDecimal(const std::uint8_t* bytes, std::size_t size, int places) {
  return UnpackDigits(bytes, size, places, false);
}

bool Decimal::StoreDecimal(std::uint8_t* bytes, std::size_t size, int places) const {
  bool fits = true;
  PackDigits(bytes, size, places, true, &fits);
  return fits;
}

bool Decimal::StorePDecimal(std::uint8_t* bytes, std::size_t size, int places) const {
  bool fits = true;
  PackDigits(bytes, size, places, false, &fits);
  return fits;
}

// --- DecimalEngine ------------------------------------------------------------------------------

Decimal DecimalEngine::Pop() {
  // Popping an empty stack gives 0, so a missing operand acts as zero.
  if (stack_.empty()) return Decimal();
  Decimal top = stack_.back();
  stack_.pop_back();
  return top;
}

bool DecimalEngine::PopDecimalBytes(std::uint8_t* bytes, std::size_t size, int places) {
  return Pop().StoreDecimal(bytes, size, places);
}

bool DecimalEngine::PopPDecimalBytes(std::uint8_t* bytes, std::size_t size, int places) {
  return Pop().StorePDecimal(bytes, size, places);
}

template <typename Operation>
void DecimalEngine::Binary(Operation operation) {
  // The right operand is on top and is popped first; with a single entry, the left operand is
  // therefore 0.
  const Decimal right = Pop();
  const Decimal left = Pop();
  Push(operation(left, right));
}

void DecimalEngine::Add() {
  Binary([](const Decimal& l, const Decimal& r) { return l.Add(r); });
}
void DecimalEngine::Subtract() {
  Binary([](const Decimal& l, const Decimal& r) { return l.Subtract(r); });
}
void DecimalEngine::Multiply() {
  Binary([](const Decimal& l, const Decimal& r) { return l.Multiply(r); });
}
void DecimalEngine::Divide() {
  Binary([](const Decimal& l, const Decimal& r) { return l.Divide(r); });
}
void DecimalEngine::Negate() { Push(Pop().Negate()); }
void DecimalEngine::Abs() { Push(Pop().Abs()); }

// Leaves neither operand on the stack.
int DecimalEngine::Compare() {
  const Decimal right = Pop();
  const Decimal left = Pop();
  return left.Compare(right);
}

bool DecimalEngine::IsZero() const { return stack_.empty() || stack_.back().IsZero(); }

// On an empty stack this returns a shared static zero instead of touching stack_.
const Decimal& DecimalEngine::Top() const {
  static const Decimal kZero;
  return stack_.empty() ? kZero : stack_.back();
}

// Each thread gets its own engine on its first call, and keeps it for the thread's lifetime.
DecimalEngine& CurrentDecimalEngine() {
  thread_local DecimalEngine engine;
  return engine;
}

}  // namespace ordilan
