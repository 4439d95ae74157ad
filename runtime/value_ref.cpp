/*
 * Implements the ValueRef kinds that MakeValueRef hands out, each reading and writing a variable's
 * bytes in place. Four family bases fix how the generic getters and setters convert. IntegerRef
 * funnels everything through a 32-bit Read/Write pair, RealRef through a double, DecimalFamilyRef
 * through Decimal, and StringFamilyRef through text, so a leaf class supplies only its stored
 * format and its Clear. Leaf adds Clone by copying the reference, not the storage. Assign and
 * Compare pick one conversion from the two families, and MakeValueRef checks the code, address and
 * decimal size before choosing the leaf class.
 */
#include "runtime/value_ref.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/dates.h"
#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/reals.h"
#include "runtime/string_stack.h"
#include "runtime/strings.h"

namespace ordilan {
namespace {

// These codes are accepted by IsValueRefCode beyond the named kinds; MakeValueRef's default case
// turns them into a StringRef.
constexpr int kAnyBufferCodes[] = {15, 31, 42, 43, 45};

// Pins a 64-bit result into LONG range rather than wrapping, e.g. 3000000000 becomes 2147483647
// and -3000000000 becomes -2147483648.
std::int32_t SaturateToLong(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Assembling the bytes by hand makes DATE, TIME and ULONG storage read the same on any host byte
// order and at any alignment.
std::uint32_t LoadLittleEndian32(const void* bytes) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void StoreLittleEndian32(std::uint32_t value, void* bytes) {
  auto* b = static_cast<std::uint8_t*>(bytes);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Collapses any int to -1, 0 or 1, so Compare returns only those three values whatever magnitude
// CompareStrings gives.
int Sign(int value) { return (value > 0) - (value < 0); }

// Parsing as a Decimal first makes ordinary numeric text read as the decimal engine reads it;
// from_chars is used only beyond that range.
double TextToReal(std::string_view text) {
  const Decimal value = Decimal::FromText(text);
  if (!value.Overflowed()) return value.ToDouble();
  // Beyond 32 integer digits: read the magnitude the decimal form cannot hold.
  const std::size_t first = text.find_first_not_of(' ');
  double result = 0;
  // Leading blanks are skipped here because from_chars accepts none; when the rest does not parse,
  // result keeps its 0.
  if (first != std::string_view::npos) {
    std::from_chars(text.data() + first, text.data() + text.size(), result);
  }
  return result;
}

// Gives a leaf class its Clone.
template <typename Derived, typename Base>
class Leaf : public Base {
 public:
  using Base::Base;
  // Copies the reference object itself (pointer, size, and any code or places), so the clone
  // addresses the same storage as the original.
  std::unique_ptr<ValueRef> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// --- integer family -----------------------------------------------------------------------------

class IntegerRef : public ValueRef {
 public:
  using ValueRef::ValueRef;
  // Every integer-family getter and setter goes through Read and Write, so a leaf defines only its
  // stored format and range.
  ValueFamily Family() const override { return ValueFamily::kInteger; }
  std::int32_t GetLong() const override { return Read(); }
  double GetReal() const override { return Read(); }
  Decimal GetDecimal() const override { return Decimal::FromInt64(Read()); }
  std::string GetText() const override { return std::to_string(Read()); }
  void SetLong(std::int32_t value) override { Write(value); }
  void SetReal(double value) override { Write(RealToLong(value)); }
  // ToInt64 drops the fraction, the result is saturated to LONG range, and Write then keeps the
  // low bits. So 300 into a BYTE gives 44, while 5000000000 into a LONG gives 2147483647.
  void SetDecimal(const Decimal& value) override { Write(SaturateToLong(value.ToInt64())); }
  void SetText(std::string_view text) override { SetDecimal(Decimal::FromText(text)); }
  void Clear(int direction) override {
    // Lowest and Highest come from the leaf, e.g. a SHORT clears to -32768 or 32767 and a BYTE to
    // 0 or 255.
    Write(direction < 0 ? Lowest() : direction > 0 ? Highest() : 0);
  }

 protected:
  virtual std::int32_t Read() const = 0;
  virtual void Write(std::int32_t value) = 0;
  virtual std::int32_t Lowest() const = 0;
  virtual std::int32_t Highest() const = 0;
};

// Storage gives each plain binary integer kind its width and signedness, and these drive Read,
// Write and the clear range.
template <TypeCode kCode, typename Storage>
class PlainIntegerRef final : public Leaf<PlainIntegerRef<kCode, Storage>, IntegerRef> {
 public:
  explicit PlainIntegerRef(void* address)
      : Leaf<PlainIntegerRef<kCode, Storage>, IntegerRef>(address, sizeof(Storage)) {}
  TypeCode Type() const override { return kCode; }

 protected:
  std::int32_t Read() const override {
    Storage value;
    // memcpy instead of a cast pointer read means the variable's address need not be aligned for
    // Storage.
    std::memcpy(&value, this->Address(), sizeof value);
    return static_cast<std::int32_t>(value);
  }
  void Write(std::int32_t value) override {
    const Storage stored = static_cast<Storage>(value);  // keeps the low bits
    std::memcpy(this->Address(), &stored, sizeof stored);
  }
  std::int32_t Lowest() const override { return std::numeric_limits<Storage>::min(); }
  std::int32_t Highest() const override {
    return static_cast<std::int32_t>(std::numeric_limits<Storage>::max());
  }
};

class DateRef final : public Leaf<DateRef, IntegerRef> {
 public:
  explicit DateRef(void* address) : Leaf(address, 4) {}
  TypeCode Type() const override { return TypeCode::kDate; }

 protected:
  // The four stored bytes are a packed date that DateFromPacked turns into the date number the
  // integer family works with; Write packs it back.
  std::int32_t Read() const override { return DateFromPacked(LoadLittleEndian32(Address())); }
  void Write(std::int32_t value) override { StoreLittleEndian32(PackDate(value), Address()); }
  std::int32_t Lowest() const override { return 0; }
  std::int32_t Highest() const override { return kLastDate; }
};

class TimeRef final : public Leaf<TimeRef, IntegerRef> {
 public:
  explicit TimeRef(void* address) : Leaf(address, 4) {}
  TypeCode Type() const override { return TypeCode::kTime; }

 protected:
  // An impossible stored time reads as "no time".
  std::int32_t Read() const override {
    return std::max(0, TimeFromPacked(LoadLittleEndian32(Address())));
  }
  void Write(std::int32_t value) override { StoreLittleEndian32(PackTime(value), Address()); }
  std::int32_t Lowest() const override { return 0; }
  std::int32_t Highest() const override { return kLastTime; }
};

// --- real family --------------------------------------------------------------------------------

class RealRef : public ValueRef {
 public:
  using ValueRef::ValueRef;
  ValueFamily Family() const override { return ValueFamily::kReal; }
  // RealToLong decides rounding and out-of-range handling when a real is read as an integer.
  std::int32_t GetLong() const override { return RealToLong(Read()); }
  double GetReal() const override { return Read(); }
  Decimal GetDecimal() const override { return Decimal::FromDouble(Read()); }
  std::string GetText() const override { return RealToText(Read()); }
  void SetLong(std::int32_t value) override { Write(value); }
  void SetReal(double value) override { Write(value); }
  void SetDecimal(const Decimal& value) override { Write(value.ToDouble()); }
  // TextToReal lets numeric text too large for Decimal still set a real.
  void SetText(std::string_view text) override { Write(TextToReal(text)); }
  void Clear(int direction) override {
    constexpr double kHuge = std::numeric_limits<double>::infinity();
    // Infinity asks Write for the kind's extreme, so one Clear serves all four real kinds.
    Write(direction < 0 ? -kHuge : direction > 0 ? kHuge : 0.0);
  }

 protected:
  virtual double Read() const = 0;
  // Infinity stands for "the largest magnitude the kind holds".
  virtual void Write(double value) = 0;
};

template <TypeCode kCode, typename Storage>
class IeeeRealRef final : public Leaf<IeeeRealRef<kCode, Storage>, RealRef> {
 public:
  explicit IeeeRealRef(void* address)
      : Leaf<IeeeRealRef<kCode, Storage>, RealRef>(address, sizeof(Storage)) {}
  TypeCode Type() const override { return kCode; }

 protected:
  double Read() const override {
    Storage value;
    std::memcpy(&value, this->Address(), sizeof value);
    return value;
  }
  void Write(double value) override {
    constexpr double kMax = std::numeric_limits<Storage>::max();
    // Clamping turns infinity and out-of-range doubles into the largest finite Storage value; e.g.
    // 1e300 into an SREAL stores the float maximum. NaN is left unclamped.
    if (!std::isnan(value)) value = std::clamp(value, -kMax, kMax);
    const Storage stored = static_cast<Storage>(value);
    std::memcpy(this->Address(), &stored, sizeof stored);
  }
};

// kSize picks the 4- or 8-byte reader and writer, and both get the raw bytes.
template <TypeCode kCode, int kSize>
class BFloatRef final : public Leaf<BFloatRef<kCode, kSize>, RealRef> {
 public:
  explicit BFloatRef(void* address) : Leaf<BFloatRef<kCode, kSize>, RealRef>(address, kSize) {}
  TypeCode Type() const override { return kCode; }

 protected:
  double Read() const override {
    return kSize == 4 ? ReadBFloat4(this->Bytes()) : ReadBFloat8(this->Bytes());
  }
  void Write(double value) override {
    if (kSize == 4) {
      WriteBFloat4(value, this->Bytes());
    } else {
      WriteBFloat8(value, this->Bytes());
    }
  }
};

// --- decimal family -----------------------------------------------------------------------------

class DecimalFamilyRef : public ValueRef {
 public:
  using ValueRef::ValueRef;
  ValueFamily Family() const override { return ValueFamily::kDecimal; }
  // GetLong saturates, so a ULONG holding 4294967295 reads as 2147483647, while GetDecimal and
  // GetText keep the full value.
  std::int32_t GetLong() const override { return SaturateToLong(Read().ToInt64()); }
  double GetReal() const override { return Read().ToDouble(); }
  Decimal GetDecimal() const override { return Read(); }
  std::string GetText() const override { return Read().ToText(Places()); }
  void SetLong(std::int32_t value) override { Write(Decimal::FromInt64(value)); }
  void SetReal(double value) override { Write(Decimal::FromDouble(value)); }
  void SetDecimal(const Decimal& value) override { Write(value); }
  void SetText(std::string_view text) override { Write(Decimal::FromText(text)); }

 protected:
  virtual Decimal Read() const = 0;
  virtual void Write(const Decimal& value) = 0;
};

class ULongRef final : public Leaf<ULongRef, DecimalFamilyRef> {
 public:
  explicit ULongRef(void* address) : Leaf(address, 4) {}
  TypeCode Type() const override { return TypeCode::kULong; }
  // A negative direction clears to 0 like direction 0, because 0 is the lowest ULONG.
  void Clear(int direction) override {
    StoreLittleEndian32(direction > 0 ? 0xFFFFFFFFu : 0u, Address());
  }

 protected:
  Decimal Read() const override { return Decimal::FromInt64(LoadLittleEndian32(Address())); }
  void Write(const Decimal& value) override {
    // Like the other integer kinds, keeps the low 32 bits.
    StoreLittleEndian32(static_cast<std::uint32_t>(value.ToInt64()), Address());
  }
};

class PackedDecimalRef final : public Leaf<PackedDecimalRef, DecimalFamilyRef> {
 public:
  // places arrives already clamped by MakeValueRef, and Clear depends on that to cut the nines
  // string.
  PackedDecimalRef(TypeCode code, void* address, std::size_t size, int places)
      : Leaf(address, size), code_(code), places_(places) {}
  TypeCode Type() const override { return code_; }
  int Places() const override { return places_; }
  void Clear(int direction) override {
    if (direction == 0) {
      Write(Decimal());
      return;
    }
    // All digit places 9: the largest magnitude the field holds.
    const std::string nines(2 * Size() - 1, '9');
    // The nines are split at the decimal point: Size 3 with 2 places gives 5 nines and the text
    // 999.99. With 0 places, the text ends in a bare point.
    const std::string text = nines.substr(0, nines.size() - static_cast<std::size_t>(places_)) +
                             "." + nines.substr(nines.size() - static_cast<std::size_t>(places_));
    const Decimal highest = Decimal::FromText(text);
    Write(direction < 0 ? highest.Negate() : highest);
  }

 protected:
  Decimal Read() const override {
    return code_ == TypeCode::kDecimal ? Decimal::LoadDecimal(Bytes(), Size(), places_)
                                       : Decimal::LoadPDecimal(Bytes(), Size(), places_);
  }
  void Write(const Decimal& value) override {
    // A value too large for the field keeps its low digits, as the packed formats always have.
    if (code_ == TypeCode::kDecimal) {
      (void)value.StoreDecimal(Bytes(), Size(), places_);
    } else {
      (void)value.StorePDecimal(Bytes(), Size(), places_);
    }
  }

 private:
  TypeCode code_;
  int places_;
};

// --- string family ------------------------------------------------------------------------------

class StringFamilyRef : public ValueRef {
 public:
  using ValueRef::ValueRef;
  // A number reaches or leaves a string only as text, so these go through the leaf's own GetText
  // and SetText.
  ValueFamily Family() const override { return ValueFamily::kString; }
  // GetLong parses through Decimal and saturates, so text 99999999999 reads as 2147483647.
  std::int32_t GetLong() const override { return SaturateToLong(GetDecimal().ToInt64()); }
  // Going through TextToReal rather than GetDecimal means text beyond Decimal's range still gives
  // a magnitude.
  double GetReal() const override { return TextToReal(GetText()); }
  Decimal GetDecimal() const override { return Decimal::FromText(GetText()); }
  void SetLong(std::int32_t value) override { SetText(std::to_string(value)); }
  void SetReal(double value) override { SetText(RealToText(value)); }
  void SetDecimal(const Decimal& value) override { SetText(value.ToText()); }
};

class StringRef final : public Leaf<StringRef, StringFamilyRef> {
 public:
  // code_ is kept because this one fixed-length class serves every code that reaches
  // MakeValueRef's default case.
  StringRef(TypeCode code, void* address, std::size_t size) : Leaf(address, size), code_(code) {}
  TypeCode Type() const override { return code_; }
  std::string GetText() const override {
    return std::string(reinterpret_cast<const char*>(Bytes()), Size());
  }
  void SetText(std::string_view text) override {
    // Longer text is cut at Size and shorter text padded with blanks, so ab in a 4-byte STRING
    // stores ab and two spaces.
    const std::size_t n = std::min(text.size(), Size());
    std::memcpy(Bytes(), text.data(), n);
    std::memset(Bytes() + n, ' ', Size() - n);
  }
  void Clear(int direction) override {
    // Direction 0 gives all blanks, the same bytes SetText writes for empty text.
    std::memset(Bytes(), direction < 0 ? 0 : direction > 0 ? 0xFF : ' ', Size());
  }

 private:
  TypeCode code_;
};

class CStringRef final : public Leaf<CStringRef, StringFamilyRef> {
 public:
  CStringRef(void* address, std::size_t size) : Leaf(address, size) {}
  TypeCode Type() const override { return TypeCode::kCString; }
  std::string GetText() const override {
    const auto* text = reinterpret_cast<const char*>(Bytes());
    // With no zero byte inside Size, the whole field is the text, so a field filled to the last
    // byte still reads back.
    const void* end = std::memchr(text, 0, Size());
    const std::size_t n = end == nullptr ? Size() : static_cast<const char*>(end) - text;
    return std::string(text, n);
  }
  void SetText(std::string_view text) override {
    if (Size() == 0) return;
    // One byte is kept for the terminator: a 5-byte CSTRING holds at most 4 characters, and the
    // bytes after the text are zero-filled.
    const std::size_t n = std::min(text.size(), Size() - 1);
    std::memcpy(Bytes(), text.data(), n);
    std::memset(Bytes() + n, 0, Size() - n);
  }
  void Clear(int direction) override {
    if (Size() == 0) return;
    std::memset(Bytes(), 0, Size());
    // Upward fills all but the last byte with 0xFF and keeps the terminator; downward stays all
    // zeros, the empty string.
    if (direction > 0) std::memset(Bytes(), 0xFF, Size() - 1);
  }
};

class PStringRef final : public Leaf<PStringRef, StringFamilyRef> {
 public:
  PStringRef(void* address, std::size_t size) : Leaf(address, size) {}
  TypeCode Type() const override { return TypeCode::kPString; }
  std::string GetText() const override {
    if (Size() == 0) return {};
    // The length byte is honoured only up to the bytes that follow it, so a count above Size - 1
    // cannot read past the field.
    const std::size_t n = std::min<std::size_t>(Bytes()[0], Size() - 1);
    return std::string(reinterpret_cast<const char*>(Bytes()) + 1, n);
  }
  void SetText(std::string_view text) override {
    if (Size() == 0) return;
    const std::size_t n = std::min({text.size(), Capacity()});
    // Zeroing first removes bytes left beyond the new length by a longer earlier value.
    std::memset(Bytes(), 0, Size());
    Bytes()[0] = static_cast<std::uint8_t>(n);
    std::memcpy(Bytes() + 1, text.data(), n);
  }
  void Clear(int direction) override {
    if (Size() == 0) return;
    std::memset(Bytes(), 0, Size());
    if (direction > 0) {
      // Upward sets the count to Capacity and fills that many bytes with 0xFF; in a 300-byte
      // field, bytes 256 to 299 stay zero.
      Bytes()[0] = static_cast<std::uint8_t>(Capacity());
      std::memset(Bytes() + 1, 0xFF, Capacity());
    }
  }

 private:
  // The count byte holds at most 255, so even a 300-byte PSTRING carries at most 255 characters.
  std::size_t Capacity() const { return std::min<std::size_t>(Size() - 1, 255); }
};

// This is MakeValueRef's single failure path: it posts the runtime error and hands the caller
// nullptr.
std::unique_ptr<ValueRef> Unsupported() {
  PostRuntimeError(kErrorInternal, "String Stack Error");
  return nullptr;
}

}  // namespace

// The stack is the current thread's, reached through CurrentStringStack, and it reads this
// reference to take its value.
bool ValueRef::PushString() const { return CurrentStringStack().PushValue(*this); }

bool ValueRef::PopString() { return CurrentStringStack().PopInto(*this); }

// Picks one conversion for both sides, by precedence: string, then decimal, then real, then
// integer. A ULONG into a REAL therefore goes through Decimal, and a REAL into a LONG goes through
// SetReal and RealToLong.
void ValueRef::Assign(const ValueRef& source) {
  const ValueFamily mine = Family();
  const ValueFamily theirs = source.Family();
  const auto either = [&](ValueFamily f) { return mine == f || theirs == f; };
  if (either(ValueFamily::kString)) {
    SetText(source.GetText());
  } else if (either(ValueFamily::kDecimal)) {
    SetDecimal(source.GetDecimal());
  } else if (either(ValueFamily::kReal)) {
    SetReal(source.GetReal());
  } else {
    SetLong(source.GetLong());
  }
}

// Traced: STRING 10 against LONG 9 reads as numeric, skips the real branch because a string is
// involved, and compares as Decimal 10 against 9, giving 1. STRING abc against LONG 9 compares the
// texts abc and 9.
int ValueRef::Compare(const ValueRef& other) const {
  const ValueFamily mine = Family();
  const ValueFamily theirs = other.Family();
  const auto either = [&](ValueFamily f) { return mine == f || theirs == f; };
  if (either(ValueFamily::kString)) {
    // A string meets a number as a number only when it reads as one; else both compare as text.
    const ValueRef& text_side = mine == ValueFamily::kString ? *this : other;
    const ValueRef& other_side = mine == ValueFamily::kString ? other : *this;
    if (other_side.Family() == ValueFamily::kString || !Numeric(text_side.GetText())) {
      // Taking GetText of this and then other keeps the operand order, so the sign still means
      // this against other.
      return Sign(CompareStrings(GetText(), other.GetText()));
    }
  }
  // When a numeric string meets a real, this branch is skipped and the pair compares as Decimal
  // below.
  if (either(ValueFamily::kReal) && !either(ValueFamily::kString)) {
    const double a = GetReal(), b = other.GetReal();
    if (RealsEqual(a, b)) return 0;
    return a < b ? -1 : 1;
  }
  if (either(ValueFamily::kDecimal) || either(ValueFamily::kString)) {
    return GetDecimal().Compare(other.GetDecimal());
  }
  // Only pairs of integer kinds reach this point; comparing instead of subtracting avoids
  // overflow, e.g. LONG minimum against 1.
  const std::int32_t a = GetLong(), b = other.GetLong();
  return (a > b) - (a < b);
}

// Codes 0, 12, 16, 17, 21 and 23 to 30 are rejected, as is any other code not in kAnyBufferCodes.
bool IsValueRefCode(TypeCode code) {
  const int value = static_cast<int>(code);
  if ((value >= 1 && value <= 11) || value == 13 || value == 14 || (value >= 18 && value <= 20) ||
      value == 22) {
    return true;
  }
  return std::find(std::begin(kAnyBufferCodes), std::end(kAnyBufferCodes), value) !=
         std::end(kAnyBufferCodes);
}

// Fixed-width kinds ignore declared_size; DECIMAL, PDECIMAL, the strings and every other code take
// it as given.
std::size_t ValueStorageSize(TypeCode code, std::size_t declared_size) {
  switch (code) {
    case TypeCode::kByte:
      return 1;
    case TypeCode::kShort:
    case TypeCode::kUShort:
      return 2;
    case TypeCode::kDate:
    case TypeCode::kTime:
    case TypeCode::kLong:
    case TypeCode::kULong:
    case TypeCode::kSReal:
    case TypeCode::kBFloat4:
      return 4;
    case TypeCode::kReal:
    case TypeCode::kBFloat8:
      return 8;
    default:
      return declared_size;
  }
}

std::unique_ptr<ValueRef> MakeValueRef(TypeCode code, void* address, std::size_t size, int places) {
  // Unsupported codes and a null address are refused before the switch, so every case below has
  // storage to point at.
  if (!IsValueRefCode(code) || address == nullptr) return Unsupported();
  switch (code) {
    case TypeCode::kByte:
      return std::make_unique<PlainIntegerRef<TypeCode::kByte, std::uint8_t>>(address);
    case TypeCode::kShort:
      return std::make_unique<PlainIntegerRef<TypeCode::kShort, std::int16_t>>(address);
    case TypeCode::kUShort:
      return std::make_unique<PlainIntegerRef<TypeCode::kUShort, std::uint16_t>>(address);
    case TypeCode::kLong:
      return std::make_unique<PlainIntegerRef<TypeCode::kLong, std::int32_t>>(address);
    case TypeCode::kDate:
      return std::make_unique<DateRef>(address);
    case TypeCode::kTime:
      return std::make_unique<TimeRef>(address);
    case TypeCode::kULong:
      return std::make_unique<ULongRef>(address);
    case TypeCode::kSReal:
      return std::make_unique<IeeeRealRef<TypeCode::kSReal, float>>(address);
    case TypeCode::kReal:
      return std::make_unique<IeeeRealRef<TypeCode::kReal, double>>(address);
    case TypeCode::kBFloat4:
      return std::make_unique<BFloatRef<TypeCode::kBFloat4, 4>>(address);
    case TypeCode::kBFloat8:
      return std::make_unique<BFloatRef<TypeCode::kBFloat8, 8>>(address);
    case TypeCode::kDecimal:
    case TypeCode::kPDecimal: {
      // Size 0 is refused because 2 * size - 1 digits would wrap around in size_t.
      if (size == 0) return Unsupported();
      // Digits are capped at 63, and places are clamped into 0 to the digit count and below
      // kMaxPlaces. E.g. size 5 gives 9 digits, so places 12 become at most 9 and -1 becomes 0.
      const int digits = static_cast<int>(std::min<std::size_t>(2 * size - 1, 63));
      const int clamped = std::clamp(places, 0, std::min(Decimal::kMaxPlaces - 1, digits));
      return std::make_unique<PackedDecimalRef>(code, address, size, clamped);
    }
    case TypeCode::kCString:
      return std::make_unique<CStringRef>(address, size);
    case TypeCode::kPString:
      return std::make_unique<PStringRef>(address, size);
    default:
      // STRING, GROUP and the kAnyBufferCodes all end up here as fixed-length, blank-padded text.
      return std::make_unique<StringRef>(code, address, size);
  }
}

}  // namespace ordilan
