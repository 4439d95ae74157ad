#pragma once
// ListRows over a table of fixed-length text fields (STRING, space-padded), for the snapshot
// tool and the tests: rows are appended as text and read back as ValueRefs like a queue's.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/list_rows.h"

namespace ordilan {

class TextTableRows : public ListRows {
 public:
  // One STRING field per entry of `widths`, with the given display pictures ("" for none).
  TextTableRows(std::vector<int> widths, std::vector<std::string> pictures);

  void AddRow(const std::vector<std::string_view>& fields);
  void Clear() { rows_.clear(); }

  int RowCount() const override;
  std::unique_ptr<ValueRef> Field(int row, int field) const override;
  std::string FieldPicture(int field) const override;

 private:
  std::vector<int> widths_;
  std::vector<std::string> pictures_;
  std::vector<std::unique_ptr<std::vector<char>>> rows_;  // stable buffers
  std::vector<int> offsets_;
  int record_size_ = 0;
};

}  // namespace ordilan
