/*
 * Wraps another row source and replaces the values of masked fields as they are read. Unmasked
 * fields and the row count pass through unchanged.
 */
#include "ui/masked_list_rows.h"

#include <algorithm>

#include "runtime/value_ref.h"

namespace ordilan {

void MaskedListRows::SetMasked(int field, bool masked) {
  if (masked) {
    masked_.insert(field);
  } else {
    masked_.erase(field);
  }
}

std::unique_ptr<ValueRef> MaskedListRows::Field(int row, int field) const {
  std::unique_ptr<ValueRef> value = rows_.Field(row, field);
  // Missing cells and unmasked fields come straight from the rows underneath.
  if (value == nullptr || !IsMasked(field)) return value;
  const std::string text = value->GetText();
  // Text made only of spaces or NULs, including empty text, counts as blank and shows a single
  // space instead of the mask.
  const bool blank =
      std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\0'; });
  if (blank) {
    // Set again on each read because a reader may have written into the cell since the last one.
    blank_cell_[0] = ' ';
    return MakeValueRef(TypeCode::kString, blank_cell_, sizeof blank_cell_);
  }
  std::copy_n(kMask, sizeof mask_cell_, mask_cell_);
  return MakeValueRef(TypeCode::kString, mask_cell_, sizeof mask_cell_);
}

}  // namespace ordilan
