#pragma once
// The access plan of a VIEW: answers "the rows after (or before) this place" in delivery order
// (storage/view/row.h). Two kinds, chosen at each preparation by `ChoosePlan`
// (storage/view/view_cursor.cpp):
//   - a key walk (key_walk.h) when the ORDER's leading components are a key of the primary file:
//     rows stream from the key, seeking it at the start place, never sorting the whole view;
//   - a sorted set (sorted_plan.h) otherwise: every row is built once, sorted, and kept (in memory
//     or, beyond the memory budget, in runs merged in a temporary file).
// A plan is used by one thread: the view state's owner.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/view/row.h"

namespace ordilan::view {

class Plan {
 public:
  virtual ~Plan() = default;

  // Appends to `out`, in delivery order for `direction` (+1 forwards, -1 backwards), rows beyond
  // `from`: at least `limit` of them unless the view ends first (a walk may deliver more, to
  // finish a group of rows that only sorting puts in order). Returns 0, also at the end of the
  // view, or the error a driver posted (left posted).
  [[nodiscard]] virtual int Read(const Boundary& from, int direction, std::size_t limit,
                                 std::vector<Row>& out) = 0;
  // The number of rows. Returns 0 or the posted error.
  [[nodiscard]] virtual int Count(std::int64_t& count) = 0;
  // How the rows are found, for the trace: "key walk DAT:KEYCOMPANY", "sort".
  virtual std::string Describe() const = 0;
  // Whether the rows of the next Reads carry their records (Row::images) where the plan reads
  // the records itself while making them. Off at first; a plan that keeps no records ignores it.
  virtual void KeepRecordsOfRows(bool /*keep*/) {}
  // Rows the caller has done with, whose room the plan may fill again instead of allocating
  // (taken from the back); null: none. The vector outlives the plan.
  virtual void ReuseRowsFrom(std::vector<Row>* /*spare*/) {}
};

}  // namespace ordilan::view
