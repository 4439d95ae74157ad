#pragma once
// A runtime queue seen as the rows of a list control: row n is the queue's entry n, field n of a
// column is the layout's field n (1-based here, 0-based in the queue).
#include "runtime/queue.h"
#include "ui/list_rows.h"

namespace ordilan {

class QueueRows : public ListRows {
 public:
  explicit QueueRows(const Queue* queue) : queue_(queue) {}

  int RowCount() const override;
  std::unique_ptr<ValueRef> Field(int row, int field) const override;
  std::string FieldPicture(int field) const override;

 private:
  const Queue* queue_;
};

}  // namespace ordilan
