/*
 * Adapts a runtime queue to the ListRows interface of a list control. Rows go to the queue
 * unchanged, and 1-based field numbers become the queue's 0-based ones. A null queue reads as
 * empty.
 */
#include "ui/queue_rows.h"

#include <limits>

namespace ordilan {

int QueueRows::RowCount() const {
  if (queue_ == nullptr) return 0;
  const std::size_t records = queue_->Records();
  // The queue counts in size_t and the list in int, so more records than INT_MAX are reported as
  // INT_MAX.
  return records > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(records);
}

std::unique_ptr<ValueRef> QueueRows::Field(int row, int field) const {
  if (queue_ == nullptr || row < 1 || field < 1) return nullptr;
  // The row number is passed on unchanged, and only the field index is shifted down by one.
  return queue_->Field(static_cast<std::size_t>(row), static_cast<std::size_t>(field - 1));
}

std::string QueueRows::FieldPicture(int field) const {
  if (queue_ == nullptr || field < 1) return {};
  const std::vector<FieldDesc>& fields = queue_->Layout().fields;
  const std::size_t index = static_cast<std::size_t>(field - 1);
  // A field past the layout's end has no picture, given as an empty string.
  return index < fields.size() ? fields[index].picture : std::string();
}

}  // namespace ordilan
