#pragma once
// The state of one VIEW on one thread, and the process-wide list that holds them.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/evaluate.h"
#include "storage/view/row_set.h"
#include "storage/view_desc.h"

namespace ordilan::view {

enum class PendingStart : std::uint8_t {
  kNone,
  kAtSet,    // SET: the next fetch starts the pass (at `start_index` forwards)
  kAtReset,  // RESET to a position: the next fetch delivers `start_index` itself
};

struct BufferSettings {
  std::int32_t page_size = 0;
  std::int32_t behind = 0;
  std::int32_t ahead = 0;
  std::int32_t timeout = 0;
};

struct TraceSwitches {
  bool enabled = false;     // "Profile"
  bool into_files = false;  // "TraceIntoFiles"
  std::string file = "VIEW.LOG";
};

struct ViewState {
  ViewDesc* view = nullptr;
  int thread = 0;
  bool open = false;

  std::string filter_text;
  CompiledExpression filter;
  std::string order_text;
  std::vector<OrderComponent> order;
  std::vector<std::optional<std::string>> order_holders;  // 7345h start values per component
  int filter_error = 0;                                   // the filter did not compile: 800 or 801
  int order_error = 0;                                    // an ORDER component did not compile
  int CompileError() const { return filter_error != 0 ? filter_error : order_error; }

  bool needs_prepare = true;
  RowSet rows;
  std::int64_t cursor = -1;  // the current row; -1 before the first, rows.size() after the last
  int direction = 1;
  PendingStart pending = PendingStart::kAtSet;
  std::size_t start_index = 0;  // for kAtReset the row; for kAtSet the first row forwards
  std::size_t start_end = 0;    // for kAtSet: one past the last row backwards
  bool watch = false;
  BufferSettings buffer;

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
