/*
 * Lays out each row as one space-filled char buffer of record_size_ bytes, with field i starting
 * at offsets_[i]. The constructor fixes that layout, AddRow copies text into a new buffer, and
 * Field returns a STRING ValueRef pointing straight into it. Each buffer sits behind a unique_ptr,
 * so appending rows never moves bytes an earlier ValueRef points at.
 */
#include "ui/text_table_rows.h"

#include <algorithm>

#include "runtime/value_ref.h"

namespace ordilan {

TextTableRows::TextTableRows(std::vector<int> widths, std::vector<std::string> pictures)
    : widths_(std::move(widths)), pictures_(std::move(pictures)) {
  for (int width : widths_) {
    offsets_.push_back(record_size_);
    // A width below 1 still takes one byte: widths {3, 0, 2} give offsets 0, 3, 4 and a record
    // size of 6.
    record_size_ += std::max(1, width);
  }
}

void TextTableRows::AddRow(const std::vector<std::string_view>& fields) {
  auto record = std::make_unique<std::vector<char>>(static_cast<std::size_t>(record_size_), ' ');
  // Fields beyond the widths are ignored, and fields not given stay blank.
  for (std::size_t i = 0; i < fields.size() && i < widths_.size(); ++i) {
    std::size_t length =
        std::min<std::size_t>(fields[i].size(), static_cast<std::size_t>(widths_[i]));
    std::copy_n(fields[i].data(), length, record->data() + offsets_[i]);
  }
  rows_.push_back(std::move(record));
}

int TextTableRows::RowCount() const { return static_cast<int>(rows_.size()); }

std::unique_ptr<ValueRef> TextTableRows::Field(int row, int field) const {
  // Row and field are 1-based; anything outside the table gives nullptr.
  if (row < 1 || row > RowCount() || field < 1 || field > static_cast<int>(widths_.size())) {
    return nullptr;
  }
  auto index = static_cast<std::size_t>(field - 1);
  char* record = rows_[static_cast<std::size_t>(row - 1)]->data();
  return MakeValueRef(TypeCode::kString, record + offsets_[index],
                      static_cast<std::size_t>(widths_[index]));
}

std::string TextTableRows::FieldPicture(int field) const {
  if (field < 1 || field > static_cast<int>(pictures_.size())) return {};
  return pictures_[static_cast<std::size_t>(field - 1)];
}

}  // namespace ordilan
