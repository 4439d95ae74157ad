#pragma once
// Test rows for list controls: fixed-size records laid out by a RecordLayout, read field by field
// through ValueRefs, as a runtime queue is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/field_desc.h"
#include "runtime/value_ref.h"
#include "ui/list_rows.h"

namespace ordilan::testing {

class RecordRows : public ListRows {
 public:
  explicit RecordRows(RecordLayout layout) : layout_(std::move(layout)) {}

  // Appends a blank record and returns its field references (1-based by field number - 1).
  std::vector<std::unique_ptr<ValueRef>> Append() {
    records_.emplace_back(layout_.size, std::uint8_t{0});
    std::vector<std::unique_ptr<ValueRef>> fields;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
      fields.push_back(Field(RowCount(), static_cast<int>(i) + 1));
      fields.back()->Clear();
    }
    return fields;
  }
  void Clear() { records_.clear(); }

  int RowCount() const override { return static_cast<int>(records_.size()); }
  std::unique_ptr<ValueRef> Field(int row, int field) const override {
    if (row < 1 || row > RowCount() || field < 1 ||
        field > static_cast<int>(layout_.fields.size())) {
      return nullptr;
    }
    const FieldDesc& desc = layout_.fields[field - 1];
    auto& record = const_cast<std::vector<std::uint8_t>&>(records_[row - 1]);
    return MakeValueRef(desc.type, record.data() + desc.offset, desc.size, desc.places);
  }
  std::string FieldPicture(int field) const override {
    if (field < 1 || field > static_cast<int>(layout_.fields.size())) return {};
    return layout_.fields[field - 1].picture;
  }

 private:
  RecordLayout layout_;
  std::vector<std::vector<std::uint8_t>> records_;
};

}  // namespace ordilan::testing
