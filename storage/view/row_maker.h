#pragma once
// The base of every access plan: turns the primary record now in the buffer into the view's rows.
// Each join adds one row per matching record of its file (by key: the linking fields fill the
// leading key components and every entry with those values matches; by field pairs: every record
// whose fields equal the outer ones), nested joins per match, so a primary record gives one row
// per matching combination. An INNER join without a match drops the combination; an outer one
// keeps it with the joined file (and its nested files) cleared and pointer 0, also when every
// match it had was dropped by a nested INNER join. The filter is
// evaluated on each combination with every file's buffer holding that combination's records.
//
// The joined files' drivers are moved (SET, NEXT, GET); the primary file's is not. Not
// thread-safe: the record buffers are the caller's.
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/evaluate.h"
#include "storage/view/buffer_expression.h"
#include "storage/view/row.h"
#include "storage/view_desc.h"

namespace ordilan::view {

class RowMaker {
 public:
  // `compiled_filter`, when given, is `filter` read from the buffers (buffer_expression.h).
  RowMaker(ViewDesc& view, const CompiledExpression* filter,
           const BufferExpression* compiled_filter, const OrderList& order);

  // Appends the rows of the primary record in the buffer, whose record pointer is `pointer`, in
  // pointer order. Returns 0 or the error a joined file's driver posted (left posted).
  [[nodiscard]] int Expand(std::int32_t pointer, std::vector<Row>& out);

  // Appends the row of the records now in the buffers, whose pointers are `pointers` (one per
  // file of the view), which the filter has already accepted (Expand without judging again).
  void AppendAccepted(std::span<const std::int32_t> pointers, std::vector<Row>& out) const;

  // The filter's verdict on the records now in the buffers (true without a filter).
  bool Accepts() const;
  // The ORDER values of the records now in the buffers.
  std::vector<SortValue> KeysOfBuffers() const;
  // The same without copying what the compiled components read (buffer_expression.h): `views`
  // refer to the record buffers, to the components' own buffers or to `held`, which holds the
  // values of the others; valid until the buffers change or the ORDER is evaluated again.
  void KeyViewsOfBuffers(std::vector<SortValueView>& views, std::vector<SortValue>& held) const;
  // Reads the records of `row` into the buffers by their pointers (files with pointer 0 are
  // cleared). Returns 0 or the posted error.
  [[nodiscard]] int Load(const std::vector<std::int32_t>& pointers, bool watch_primary) const;

  // Whether the rows appended from now on carry the records in the buffers (Row::images).
  void KeepRecords(bool keep) { keep_records_ = keep; }
  // Rows appended from now on are filled into rows taken from the back of `spare` while it has
  // any (every part of a row is written anew); null: new rows.
  void ReuseRowsFrom(std::vector<Row>* spare) { spare_ = spare; }

  ViewDesc& view() const { return view_; }
  const OrderList& order() const { return order_; }

 private:
  struct JoinSlot {
    const JoinDesc* join;
    std::size_t slot;         // index into Row::pointers
    std::size_t subtree_end;  // first JoinSlot after this join's nested joins
  };
  void Flatten(const std::vector<JoinDesc>& joins);
  // Rows for the joins from `index` on; `reached` becomes true when a combination got past every
  // join (before the filter judged it).
  int Enumerate(std::size_t index, Row& row, std::vector<Row>& out, bool& reached);
  // Copies the buffers and the files' change stamps into `row` when records are kept; else
  // leaves it without.
  void TakeRecords(Row& row) const;
  // The ORDER values of the records now in the buffers, into `keys` (their room kept).
  void FillKeys(std::vector<SortValue>& keys) const;

  ViewDesc& view_;
  std::vector<FileDesc*> files_;  // view_.Files(), taken once: Load runs for every row
  const CompiledExpression* filter_;
  const BufferExpression* compiled_filter_;
  const OrderList& order_;
  std::vector<JoinSlot> joins_;
  std::size_t file_count_ = 1;
  bool keep_records_ = false;
  std::vector<Row>* spare_ = nullptr;
};

}  // namespace ordilan::view
