#pragma once
// The key-walk plan: when the ORDER's leading components are the leading components of a key of
// the primary file, the rows stream from that key instead of being sorted.
//
// A component serves a key component when it names the same field in the same direction (all
// matched components reversed also serves: the key is walked backwards); for a NOCASE key a text
// field must be ordered as UPPER(field), which is exactly the key's order. Only keys whose order is
// the language's comparison order qualify: KEYs (not INDEXes, which are built on demand), not OPT
// (they leave records out), components of STRING or integer types (BYTE to ULONG, DATE, TIME),
// and no digraphs in the character tables (the comparison expands them, a key does not).
//
// The walk is exact when every ORDER component is served and the key has no further components:
// the key's entries come in delivery order (row.h), ties by record pointer; a key with duplicates
// that runs against the ORDER is walked group by group backwards, each group of equal values
// forwards, so its ties too come by record pointer. Otherwise it works in groups: rows whose
// served components are equal are collected and sorted by the rest of the order before they are
// delivered (a group is usually small; it is as large as the equal values are many).
//
// In record order (no key) the records are read through a RecordCursor: by number where the numbers
// run on. Where a filter drops a record of a view without joins, its pointer is never asked for.
//
// A read seeks the key at its start place: SET(key, key, pointer) at a row, SET(key, key) at the
// start of a group, or the key's first (last) entry; it continues without seeking when it starts
// where the last read stopped and nothing moved the file's position since. A filter whose AND-ed
// conditions bound the leading ORDER component with constants (=, <, <=, >, >=) moves the start to
// the bound and ends the walk past the other bound; the filter stage still judges every row.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/view/plan.h"
#include "storage/view/record_cursor.h"
#include "storage/view/row_maker.h"

namespace ordilan::view {

// A view without ORDER walks the primary file in record order: a KeyWalkPlan with no key.
struct KeyWalkChoice {
  KeyDesc* key = nullptr;  // null: no key serves the ORDER (or record order, see above)
  std::size_t served = 0;  // leading ORDER components the key serves
  bool reversed = false;   // the key runs against the ORDER
  bool exact = false;      // no group sorting needed
};
KeyWalkChoice ChooseKeyWalk(FileDesc& primary, const OrderList& order);

// Bounds of the leading ORDER component's value that the filter implies (both unset: none).
// A bound may end the walk but not start it when the key cannot be sought to it exactly (an
// UPPER(field) bound such as 'm', whose upper-case form sorts on the other side of it).
struct LeadBounds {
  std::optional<SortValue> low;   // the value is at least this (or above it)
  std::optional<SortValue> high;  // the value is at most this (or below it)
  bool low_seekable = true;
  bool high_seekable = true;
};
LeadBounds BoundsFromFilter(const CompiledExpression& filter, const OrderComponent& lead,
                            const FieldDesc& lead_field, bool lead_is_upper);

class KeyWalkPlan final : public Plan {
 public:
  KeyWalkPlan(RowMaker maker, const KeyWalkChoice& choice, const LeadBounds& bounds);

  int Read(const Boundary& from, int direction, std::size_t limit, std::vector<Row>& out) override;
  int Count(std::int64_t& count) override;
  std::string Describe() const override;
  void KeepRecordsOfRows(bool keep) override { keep_records_ = keep; }
  void ReuseRowsFrom(std::vector<Row>* spare) override { maker_.ReuseRowsFrom(spare); }

  // The pointers of the row whose records the buffers hold after the last Read, when known
  // (a view without joins whose last row came from the last record read); else empty.
  const std::vector<std::int32_t>& held() const { return held_; }

 private:
  using Sink = std::function<void(Row&&)>;
  int Walk(const Boundary& from, int direction, std::size_t limit, const Sink& sink);
  // The exact walk of a key with duplicates that runs against the ORDER: groups of equal values
  // in the key's reverse order, each group read in the key's own order (record-pointer order).
  int WalkGroupsAgainstKey(const Boundary& from, int direction, std::size_t limit,
                           const Sink& sink);
  int Step(int key_direction);  // NEXT or PREVIOUS on the primary file; the posted error
  // The walk's next record into the buffer: 0, 33 past the end, or the posted error. `pointer`
  // gets its number where that costs nothing (record order), else 0.
  int NextRecord(int key_direction, std::int32_t& pointer);
  bool BeforeStartBound(const Boundary& from, int direction) const;
  int Seek(const Boundary& from, int direction);
  void SeekValues(const std::vector<SortValue>& values, std::size_t count, std::int32_t pointer,
                  int key_direction);
  bool PastBound(int direction) const;
  std::vector<SortValue> ServedValues() const;

  RowMaker maker_;
  RecordCursor records_;  // the walk in record order (no key)
  KeyWalkChoice choice_;
  LeadBounds bounds_;
  std::vector<std::int32_t> held_;
  // A walk's rows of one record (or group) before delivery, and the pointers of the last row it
  // delivered: kept between walks for their capacity.
  std::vector<Row> scratch_rows_;
  std::vector<std::int32_t> scratch_last_;
  // Where the last exact walk stopped: the file's position stands on the entry of `stopped_at_`
  // as long as no statement was dispatched on the primary file since (`calls_at_stop_`), and the
  // next walk in the same direction from that row continues there instead of seeking.
  bool can_continue_ = false;
  std::vector<std::int32_t> stopped_at_;
  int stopped_direction_ = 0;
  std::uint64_t calls_at_stop_ = 0;
  bool keep_records_ = false;  // rows of Read carry their records
};

}  // namespace ordilan::view
