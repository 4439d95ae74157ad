#pragma once
// Typed value references: generic code (bound names of the evaluator, report controls, list
// columns, the file driver's field access) reads and writes a variable through a ValueRef without
// knowing its kind. A reference points at storage it never owns; it lives as long as its owner.
//
// Families and their leaf kinds:
//   integer  BYTE, SHORT, USHORT, DATE, TIME, LONG   read and written as a 32-bit integer; a DATE
//            reads as its date number and a TIME as its time number
//   real     SREAL, REAL, BFLOAT4, BFLOAT8           held as a double
//   decimal  ULONG, DECIMAL, PDECIMAL                through Decimal and the decimal engine
//   string   STRING (also GROUP and the buffers of codes 15, 31, 42, 43, 45), CSTRING, PSTRING
//
// Assignment between families converts through the wider of the two: text when either side is a
// string, else Decimal when either is a decimal, else double when either is a real, else the
// integer. Narrow integer kinds keep the low bits of what they are given (BYTE 300 stores 44);
// reals given to integers convert by RealToLong; decimals given to integers truncate.
//
// CLEAR with a direction: 0 gives zero / blanks / empty, a negative direction the lowest value
// (STRING: all bytes 0), a positive direction the highest (STRING: all bytes 0xFF; CSTRING and
// PSTRING: as many 0xFF bytes as they hold). DATE and TIME run from 0 (none) to 31 December 9999
// and 23:59:59.99.
//
// Not thread-safe: a reference is used from the thread that owns its variable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/decimal.h"
#include "runtime/type_codes.h"

namespace ordilan {

enum class ValueFamily { kInteger, kReal, kDecimal, kString };

class ValueRef {
 public:
  virtual ~ValueRef() = default;

  virtual TypeCode Type() const = 0;
  virtual ValueFamily Family() const = 0;

  virtual std::int32_t GetLong() const = 0;
  virtual double GetReal() const = 0;
  virtual Decimal GetDecimal() const = 0;
  // The value as text: numbers without padding (a DECIMAL with its places), strings as stored
  // (STRING with its trailing blanks, CSTRING up to its zero byte, PSTRING its counted bytes).
  virtual std::string GetText() const = 0;
  void PushDecimal() const { CurrentDecimalEngine().Push(GetDecimal()); }
  // Pushes the text form onto this thread's string stack; false when the stack is full.
  bool PushString() const;

  virtual void SetLong(std::int32_t value) = 0;
  virtual void SetReal(double value) = 0;
  virtual void SetDecimal(const Decimal& value) = 0;
  virtual void SetText(std::string_view text) = 0;
  // Assigns the top of the decimal engine (popping it).
  void PopDecimal() { SetDecimal(CurrentDecimalEngine().Pop()); }
  // Assigns the top of the string stack (popping it); false, the value untouched, when empty.
  bool PopString();
  virtual void Assign(const ValueRef& source);

  virtual void Clear(int direction = 0) = 0;
  // -1, 0 or 1. Two strings compare through CompareStrings; a string against a number compares
  // as a number when NUMERIC holds for it, else both as text; reals use RealsEqual first.
  virtual int Compare(const ValueRef& other) const;
  // A new reference of the same class to the same storage.
  virtual std::unique_ptr<ValueRef> Clone() const = 0;

  std::size_t Size() const { return size_; }
  void* Address() const { return address_; }
  // Fraction digits of a DECIMAL or PDECIMAL; 0 for the other kinds.
  virtual int Places() const { return 0; }

 protected:
  ValueRef(void* address, std::size_t size) : address_(address), size_(size) {}
  ValueRef(const ValueRef&) = default;
  ValueRef& operator=(const ValueRef&) = delete;

  std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(address_); }

 private:
  void* address_;
  std::size_t size_;
};

// The reference for `code` at `address`. `size` is the storage size in bytes (fixed-size kinds
// ignore it; DECIMAL and PDECIMAL hold 2 * size - 1 digits with `places` of them after the point).
// Codes 1-11, 13, 14, 15, 18-20, 22, 31, 42, 43 and 45 are handled; any other code, a null address
// or a zero-size decimal posts runtime error 501 "String Stack Error" and gives nullptr.
std::unique_ptr<ValueRef> MakeValueRef(TypeCode code, void* address, std::size_t size,
                                       int places = 0);

// Whether MakeValueRef handles `code`.
bool IsValueRefCode(TypeCode code);

// Bytes of storage a value of `code` occupies: the fixed size of BYTE, SHORT, USHORT, DATE, TIME,
// LONG, ULONG, SREAL, REAL, BFLOAT4 and BFLOAT8, else `declared_size`.
std::size_t ValueStorageSize(TypeCode code, std::size_t declared_size);

}  // namespace ordilan
