#pragma once
// The access plan of a VIEW, built once per preparation: the base chain reads the primary file in
// record order and evaluates its joins by key (or by field pairs) per primary row, inner or outer;
// the filter stage keeps the rows for which the compiled filter is true; the order stage sorts the
// kept rows by the ORDER components (ties go by primary record pointer, so the order is total).
//
// A row is the set of record pointers that produced it, one per file of the view (primary first,
// then the joined files depth first, as ViewDesc::Files lists them; 0 where an outer join found
// nothing). Loading a row re-reads each record by its pointer, so the buffers always hold what the
// file holds now.
//
// Not thread-safe; each thread has its own view state and so its own RowSet. The FILE record
// buffers are the caller's, as for every file statement.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/evaluate.h"
#include "storage/view_desc.h"

namespace ordilan::view {

// One value of an order component for one row: text or number, as the expression's kind says.
struct SortValue {
  bool is_text = false;
  std::string text;
  double number = 0;
};
int CompareSortValues(const SortValue& left, const SortValue& right);

struct OrderComponent {
  std::string text;  // the expression as written, without its sign
  bool descending = false;
  CompiledExpression expression;
  SortValue Evaluate() const;
};

struct Row {
  std::vector<std::int32_t> pointers;  // per file of the view
  std::vector<SortValue> keys;         // per order component
};

class RowSet {
 public:
  // Builds the rows. Returns 0, or the error code a driver posted (left posted).
  [[nodiscard]] int Build(ViewDesc& view, const CompiledExpression* filter,
                          const std::vector<OrderComponent>& order);
  // Reads the records of row `index` into the files' buffers. Returns 0 or the posted error.
  [[nodiscard]] int Load(ViewDesc& view, std::size_t index, bool watch) const;

  std::size_t size() const { return rows_.size(); }
  const Row& row(std::size_t index) const { return rows_[index]; }
  // The index of the row with these pointers, or -1.
  std::int64_t Find(const std::vector<std::int32_t>& pointers) const;
  // The first row whose leading keys are not before `prefix` in ORDER sequence (`after_equal`:
  // the first row after every row equal to it).
  std::size_t Bound(const std::vector<SortValue>& prefix, const std::vector<OrderComponent>& order,
                    bool after_equal) const;
  // The first row after the place a row with these keys and this primary record pointer would
  // take (ties in ORDER go by record pointer).
  std::size_t PlaceAfter(const std::vector<SortValue>& keys, std::int32_t primary_pointer,
                         const std::vector<OrderComponent>& order) const;
  void Erase(std::size_t index) { rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index)); }

 private:
  std::vector<Row> rows_;
};

}  // namespace ordilan::view
