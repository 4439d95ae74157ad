#pragma once
// What a list control reads of the queue it shows: the rows, field by field. The list keeps no
// copy; it reads the rows again on every redisplay, so the caller changes the queue and then asks
// for a redisplay (the browse list keeps the queue to exactly the rows on screen).
#include <memory>
#include <string>

namespace ordilan {

class ValueRef;

class ListRows {
 public:
  virtual ~ListRows() = default;
  virtual int RowCount() const = 0;
  // A reference to field `field` of row `row` (both 1-based); nullptr outside the queue.
  virtual std::unique_ptr<ValueRef> Field(int row, int field) const = 0;
  // The picture the field itself declares ("" when none); a column without a picture uses it.
  virtual std::string FieldPicture(int field) const = 0;
};

}  // namespace ordilan
