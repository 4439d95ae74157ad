#pragma once
// Rows of a VIEW and the total order they are delivered in.
//
// A row is the set of record pointers that produced it, one per file of the view (primary first,
// then the joined files depth first, as ViewDesc::Files lists them; 0 where an outer join found
// nothing), with the values of its ORDER components. Rows are delivered in this order:
//   1. by the ORDER components, each compared as the language compares values (texts with the
//      runtime's string comparison: collation weights, trailing blanks never decide; numbers as
//      numbers), descending components reversed;
//   2. ties by the record pointers, primary first, then the joined files in ViewDesc::Files order.
// The pointers make the order total: no two rows have the same pointers.
//
// A Boundary is a place between rows of that order: where a pass starts, where the reader stands
// after a row, or a saved position. Reading forwards from a boundary delivers the rows after it,
// backwards the rows before it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/evaluate.h"
#include "storage/driver.h"

namespace ordilan::view {

// One value of an order component for one row: text or number, as the expression's kind says.
struct SortValue {
  bool is_text = false;
  std::string text;  // without trailing blanks
  double number = 0;
};
// A SortValue's parts, its text not owned (a packed row's bytes, packed_rows.h).
struct SortValueView {
  bool is_text = false;
  std::string_view text;
  double number = 0;
};
// <0, 0, >0. A text sorts after every number (an expression has one kind for every row).
int CompareSortValues(const SortValueView& left, const SortValueView& right);
int CompareSortValues(const SortValue& left, const SortValue& right);

class BufferExpression;  // buffer_expression.h

struct OrderComponent {
  std::string text;  // the expression as written, without its sign
  bool descending = false;
  CompiledExpression expression;
  // The same expression read straight from the record buffers, when it is of the parts that
  // form covers (else null: the general evaluator serves).
  std::shared_ptr<const BufferExpression> compiled;
  SortValue Evaluate() const;
};
using OrderList = std::vector<OrderComponent>;

struct Row {
  std::vector<std::int32_t> pointers;  // per file of the view
  std::vector<SortValue> keys;         // per order component
  // The records as the read that made the row left them, when the plan keeps them (a read of
  // several rows ahead, BUFFER): each file's record buffer, one after the other, and each file's
  // change stamp then (FileDriver::StampOf). Delivering the row later puts them back instead of
  // reading them again as long as the stamps still match. Empty when not kept.
  std::vector<std::uint8_t> images;
  std::vector<ChangeStamp> stamps;
};

// Compares the first `count` keys of `left` and `right` in ORDER sequence.
int CompareKeys(const std::vector<SortValue>& left, const std::vector<SortValue>& right,
                const OrderList& order, std::size_t count);
// Compares the first `count` pointers (fewer when either has fewer).
int ComparePointers(const std::vector<std::int32_t>& left, const std::vector<std::int32_t>& right);
// The delivery order of whole rows.
bool RowBefore(const Row& left, const Row& right, const OrderList& order);

struct Boundary {
  enum class Edge : std::int8_t { kBeforeAll = -1, kPlace = 0, kAfterAll = 1 };
  Edge edge = Edge::kBeforeAll;
  // For kPlace: the leading ORDER values compared (possibly fewer than the components), then the
  // leading pointers (possibly none). A row equal on all of them lies on the boundary and is
  // delivered only when `inclusive`.
  std::vector<SortValue> keys;
  std::vector<std::int32_t> pointers;
  bool inclusive = false;

  static Boundary BeforeAll() { return {}; }
  static Boundary AfterAll() { return {Edge::kAfterAll, {}, {}, false}; }
  // Just after (direction > 0) or just before `row`.
  static Boundary AtRow(const Row& row, bool inclusive);
  // Becomes AtRow(row, inclusive), keeping the room of its keys and pointers.
  void SetAtRow(const Row& row, bool inclusive);
};

// True when reading in `direction` (+1 forwards, -1 backwards) from `from` delivers `row`.
bool Beyond(const Row& row, const Boundary& from, int direction, const OrderList& order);

}  // namespace ordilan::view
