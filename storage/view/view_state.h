#pragma once
// The state of one VIEW on one thread, and the process-wide list that holds them.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/evaluate.h"
#include "storage/view/buffer_expression.h"
#include "storage/view/plan.h"
#include "storage/view/row.h"
#include "storage/view_desc.h"

namespace ordilan::view {

enum class PendingStart : std::uint8_t {
  kNone,
  kAtSet,    // SET: the next fetch starts the pass (at `set_prefix` when it has values)
  kAtReset,  // RESET to a position: the next fetch delivers the row at `reset_place` itself
};

// BUFFER(view, page size, behind, ahead, time-out): rows are read from the plan `page_size` at a
// time, plus `ahead` further pages; `behind` pages stay cached behind the current row for
// PREVIOUS; a cache older than `timeout` seconds is dropped (0: kept until the pass moves away).
// All zero (the default): one row per read, nothing kept behind.
struct BufferSettings {
  std::int32_t page_size = 0;
  std::int32_t behind = 0;
  std::int32_t ahead = 0;
  std::int32_t timeout = 0;
  bool active() const { return page_size > 0; }
  std::size_t ReadSize() const;    // rows per read from the plan
  std::size_t KeptBehind() const;  // rows kept behind the current one
};

// Rows read from the plan and not yet passed: consecutive rows of the view in delivery order
// (forwards), `at` the index of the current row (-1 before the first, size() after the last).
struct RowCache {
  std::deque<Row> rows;
  std::int64_t at = -1;
  std::chrono::steady_clock::time_point filled_at;
  void Clear() {
    rows.clear();
    at = -1;
  }
};

struct TraceSwitches {
  bool enabled = false;     // "Profile"
  bool into_files = false;  // "TraceIntoFiles"
  std::string file = "VIEW.LOG";
};

struct ViewState {
  ViewDesc* view = nullptr;
  std::vector<FileDesc*> files;  // view->Files(): a VIEW's files are fixed when it is declared
  int thread = 0;
  bool open = false;

  std::string filter_text;
  CompiledExpression filter;
  std::shared_ptr<const BufferExpression> compiled_filter;  // the filter read from the buffers
  std::string order_text;
  std::vector<OrderComponent> order;
  std::vector<std::optional<std::string>> order_holders;  // 7345h start values per component
  int filter_error = 0;                                   // the filter did not compile: 800 or 801
  int order_error = 0;                                    // an ORDER component did not compile
  int CompileError() const { return filter_error != 0 ? filter_error : order_error; }

  bool needs_prepare = true;
  std::unique_ptr<Plan> plan;
  const std::vector<std::int32_t>* plan_held = nullptr;  // a key walk's held(), else null
  std::string plan_text;                                 // Plan::Describe of the last preparation
  bool plan_traced = false;

  Boundary place;              // the pass continues from here
  std::optional<Row> current;  // the row last delivered, for POSITION
  int direction = 1;
  PendingStart pending = PendingStart::kAtSet;
  std::vector<SortValue> set_prefix;  // kAtSet: the start values (none: the first / last row)
  Boundary reset_place;               // kAtReset
  bool watch = false;
  std::optional<std::int32_t> hold;  // HOLD pending for the next row: seconds, -1 without limit
  BufferSettings buffer;
  RowCache cache;
  std::vector<Row> read_rows;  // one plan read's rows before they join the cache (its capacity)
  // Rows the cache let go of, which the plan fills again for their room (Plan::ReuseRowsFrom).
  std::vector<Row> spare_rows;

  TraceSwitches trace;
  std::chrono::steady_clock::time_point opened_at;
};

// The state of `view` for the calling thread; created (with the declared FILTER and ORDER
// applied) when there is none.
ViewState& StateFor(ViewDesc& view);
// The calling thread's state of `view`, or null when it has none (nothing is created).
ViewState* FindState(ViewDesc& view);
// Drops the calling thread's state of `view`.
void ReleaseState(ViewDesc& view);

// Compiles `text` with every field of the view's files bound under its name ("PRE:FIELD").
// Returns 0 or the evaluator's error (800, 801), which is left posted.
int CompileForView(ViewDesc& view, std::string_view text, CompiledExpression& out);

// Replaces the filter / the ORDER list of `state` and compiles them; both mark a new preparation.
void ApplyFilter(ViewState& state, std::string_view text);
void ApplyOrder(ViewState& state, std::string_view text);

}  // namespace ordilan::view
