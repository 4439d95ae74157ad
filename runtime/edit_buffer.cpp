/*
 * Picks the edit buffer's type, byte size and places from a compiled picture's storage class. The
 * constructor zero-fills the owned storage, binds a value reference to it and clears that value.
 */
#include "runtime/edit_buffer.h"

#include "runtime/decimal.h"

namespace ordilan {

EditBuffer::EditBuffer(TypeCode type, std::size_t size, int places)
    : type_(type), places_(places), storage_(size, 0) {
  value_ = MakeValueRef(type, storage_.data(), storage_.size(), places);
  if (value_ != nullptr) value_->Clear();
}

EditBuffer MakeEditBuffer(const CompiledPicture& picture) {
  switch (picture.storage_class) {
    case PictureClass::kLong:
      return EditBuffer(TypeCode::kLong, 4, 0);
    case PictureClass::kReal:
      return EditBuffer(TypeCode::kReal, 8, 0);
    case PictureClass::kString:
      return EditBuffer(TypeCode::kString, std::size_t{picture.display_width} + 1, 0);
    case PictureClass::kDecimal: {
      // For example, 5 integer digits and 2 places give (7 + 2) / 2 = 4 bytes: a sign nibble and 7
      // digit nibbles.
      const int digits = picture.integer_digits + picture.decimal_places;
      return EditBuffer(TypeCode::kDecimal, static_cast<std::size_t>(digits + 2) / 2,
                        picture.decimal_places);
    }
    case PictureClass::kNone:
      break;
  }
  return EditBuffer();
}

}  // namespace ordilan
