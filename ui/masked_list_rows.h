#pragma once
// A list's rows with some columns masked: a masked field reads as a fixed run of bullets, the
// same length whatever it holds, so the mask tells nothing about the secret's length; a blank
// field stays blank. The rows underneath are not touched, so whatever reads the queue itself
// (the browse list copying a row back into the record) still gets the real values.
#include <memory>
#include <set>
#include <string>

#include "ui/list_rows.h"

namespace ordilan {

class MaskedListRows : public ListRows {
 public:
  // Eight bullets (Windows-1252 0x95).
  static constexpr const char* kMask = "\x95\x95\x95\x95\x95\x95\x95\x95";

  // `rows` must outlive this object.
  explicit MaskedListRows(const ListRows& rows) : rows_(rows) {}

  // Field `field` (1-based) is masked from now on, or shown again.
  void SetMasked(int field, bool masked);
  bool IsMasked(int field) const { return masked_.count(field) != 0; }

  int RowCount() const override { return rows_.RowCount(); }
  std::unique_ptr<ValueRef> Field(int row, int field) const override;
  std::string FieldPicture(int field) const override { return rows_.FieldPicture(field); }

 private:
  const ListRows& rows_;
  std::set<int> masked_;
  // The cells handed out for masked fields, filled again on every read: a reader that wrote into
  // one would change only it.
  mutable char mask_cell_[8] = {};
  mutable char blank_cell_[1] = {' '};
};

}  // namespace ordilan
