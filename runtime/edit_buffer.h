#pragma once
// The typed variable that holds a value of a picture while it is typed (MakeEditBuffer): a LONG for
// dates and times, a REAL for scientific pictures, a STRING of display width + 1 bytes for string
// and key-in pictures, a DECIMAL of (integer digits + places + 2) / 2 bytes with the picture's
// places for numeric and pattern pictures. An invalid picture gives an empty buffer (no value).
//
// The buffer owns its storage; Value() is a reference into it and stays valid while the buffer
// lives, also after the buffer is moved.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/picture.h"
#include "runtime/type_codes.h"
#include "runtime/value_ref.h"

namespace ordilan {

class EditBuffer {
 public:
  EditBuffer() = default;
  EditBuffer(TypeCode type, std::size_t size, int places);

  bool HasValue() const { return value_ != nullptr; }
  TypeCode Type() const { return type_; }
  std::size_t Size() const { return storage_.size(); }
  int Places() const { return places_; }
  // Only when HasValue().
  ValueRef& Value() { return *value_; }
  const ValueRef& Value() const { return *value_; }

 private:
  TypeCode type_ = TypeCode::kEnd;
  int places_ = 0;
  std::vector<std::uint8_t> storage_;
  std::unique_ptr<ValueRef> value_;
};

EditBuffer MakeEditBuffer(const CompiledPicture& picture);

}  // namespace ordilan
