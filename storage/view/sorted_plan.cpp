/*
 * Builds the rows of a SortedPlan in one pass over the primary file and serves reads from them by
 * index. Build adds rows from the RowMaker to PackedRows. Whenever their bytes pass the
 * process-wide budget, the batch is sorted and appended to a spill file as one run. If nothing
 * spilled, the rows are sorted in memory at the end. Otherwise the last batch spills too, and
 * Merge combines all runs into a second file, recording each row's offset. Read binary-searches
 * either store and remembers where it stopped.
 */
#include "storage/view/sorted_plan.h"

#include <algorithm>
#include <atomic>
#include <queue>

#include "runtime/error_state.h"
#include "storage/statements.h"
#include "storage/view/record_cursor.h"

namespace ordilan::view {
namespace {

// A function-local static atomic, so every thread shares one budget without a lock; it starts at
// 64 << 20 bytes.
std::atomic<std::size_t>& Budget() {
  static std::atomic<std::size_t> budget{std::size_t{64} << 20};
  return budget;
}

}  // namespace

std::size_t SortMemoryBudget() { return Budget().load(); }
void SetSortMemoryBudget(std::size_t bytes) { Budget().store(bytes); }

// Records only the offset of the run's first row; the caller pushes the run's row count before
// this call.
int SortedPlan::WriteRun(SpillFile& file, std::vector<std::uint64_t>& starts) {
  memory_.Sort(maker_.order());
  for (std::size_t i = 0; i < memory_.size(); ++i) {
    const std::uint64_t offset = file.Append(memory_.At(i));
    if (i == 0) starts.push_back(offset);
  }
  ++runs_;
  return file.Flush();
}

int SortedPlan::Merge(SpillFile& runs_file, const std::vector<std::uint64_t>& starts,
                      const std::vector<std::size_t>& counts) {
  struct Head {
    Row row;
    std::size_t run;
    std::uint64_t next;
    std::size_t left;
  };
  const OrderList& order = maker_.order();
  // std::priority_queue keeps its greatest element on top, so the comparison is reversed and the
  // head whose row comes first in ORDER is popped first.
  auto after = [&](const Head& a, const Head& b) { return RowBefore(b.row, a.row, order); };
  std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
  for (std::size_t run = 0; run < starts.size(); ++run) {
    if (counts[run] == 0) continue;
    // left counts the run's rows still to read after this head; next becomes the offset just past
    // the row read.
    Head head{{}, run, 0, counts[run] - 1};
    if (const int error = runs_file.ReadAt(starts[run], head.row, &head.next)) return error;
    heads.push(std::move(head));
  }
  auto sorted = std::make_unique<SpillFile>();
  if (const int error = sorted->Create()) return error;
  while (!heads.empty()) {
    Head head = heads.top();
    heads.pop();
    offsets_.push_back(sorted->Append(head.row));
    // An exhausted run is simply not pushed back, so the queue shrinks until every run is drained.
    if (head.left == 0) continue;
    --head.left;
    if (const int error = runs_file.ReadAt(head.next, head.row, &head.next)) return error;
    heads.push(std::move(head));
  }
  if (const int error = sorted->Flush()) return error;
  sorted_file_ = std::move(sorted);
  return 0;
}

int SortedPlan::Build() {
  const std::size_t budget = SortMemoryBudget();
  // Blocks small enough that a budget holds a good number of them.
  memory_.Reset(std::clamp<std::size_t>(budget / 16, 256, std::size_t{1} << 20));
  // All state is reset, so Build can run again for a new preparation.
  offsets_.clear();
  sorted_file_.reset();
  runs_ = 0;
  stopped_at_.clear();
  FileDesc& primary = *maker_.view().primary;
  std::unique_ptr<SpillFile> runs_file;
  std::vector<std::uint64_t> starts;
  std::vector<std::size_t> counts;
  // A failure of the host (the temporary file) is posted here; a driver's is posted already.
  auto failed = [](int error) { return PostError(error), error; };
  auto spill = [&]() {
    if (runs_file == nullptr) {
      runs_file = std::make_unique<SpillFile>();
      if (const int error = runs_file->Create()) return error;
    }
    // The count is pushed before WriteRun pushes the start, so counts and starts stay aligned per
    // run.
    counts.push_back(memory_.size());
    const int error = WriteRun(*runs_file, starts);
    memory_.Clear();
    return error;
  };
  const bool joins = !maker_.view().joins.empty();
  std::vector<Row> rows;
  std::vector<SortValueView> keys;
  std::vector<SortValue> held_keys;
  const int error = ForEachRecord(primary, [&](std::int32_t pointer) {
    if (!joins) {
      // One record, at most one row: packed straight from the buffers, no Row made.
      if (maker_.Accepts()) {
        maker_.KeyViewsOfBuffers(keys, held_keys);
        memory_.Add({&pointer, 1}, keys);
      }
      ClearError();
    } else {
      rows.clear();
      if (const int expand = maker_.Expand(pointer, rows); expand != 0) return expand;
      for (const Row& row : rows) memory_.Add(row);
    }
    // The check runs after all rows of a record are added, so a batch can exceed the budget by one
    // record's rows.
    if (memory_.Bytes() > budget && !memory_.empty()) {
      if (const int spilled = spill(); spilled != 0) return failed(spilled);
    }
    return 0;
  });
  if (error != 0) return error;
  // No run was written, so the rows stay in memory and are sorted there.
  if (runs_file == nullptr) {
    memory_.Sort(maker_.order());
    return 0;
  }
  if (!memory_.empty()) {
    if (const int spilled = spill(); spilled != 0) return failed(spilled);
  }
  if (const int merged = Merge(*runs_file, starts, counts); merged != 0) return failed(merged);
  return 0;
}

std::size_t SortedPlan::size() const {
  return sorted_file_ != nullptr ? offsets_.size() : memory_.size();
}

int SortedPlan::RowAt(std::size_t index, Row& row) const {
  if (sorted_file_ == nullptr) {
    row = memory_.At(index);
    return 0;
  }
  return sorted_file_->ReadAt(offsets_[index], row);
}

int SortedPlan::StartIndex(const Boundary& from, int direction, std::size_t& index) const {
  // A non-inclusive read from exactly the row the last read delivered last, in the same direction,
  // resumes at the saved index without a search.
  if (from.edge == Boundary::Edge::kPlace && !from.inclusive && !stopped_at_.empty() &&
      direction == stopped_direction_ && from.pointers == stopped_at_) {
    index = resume_index_;
    return 0;
  }
  const OrderList& order = maker_.order();
  // Forwards: the first row beyond `from`. Backwards: one past the last row beyond it.
  auto before_start = [&](const Row& row) {
    return direction > 0 ? !Beyond(row, from, 1, order) : Beyond(row, from, -1, order);
  };
  // Binary search for the first index where before_start turns false. Each probe reads a row, so
  // on file a search costs O(log rows) reads.
  std::size_t low = 0;
  std::size_t high = size();
  Row row;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (const int error = RowAt(middle, row); error != 0) return error;
    if (before_start(row)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  index = low;
  return 0;
}

int SortedPlan::Read(const Boundary& from, int direction, std::size_t limit,
                     std::vector<Row>& out) {
  std::size_t index = 0;
  int error = StartIndex(from, direction, index);
  stopped_at_.clear();
  for (std::size_t taken = 0; taken < limit && error == 0; ++taken) {
    // Forwards stops at the end. Backwards steps down before reading, so index always names the
    // next row to take in that direction.
    if (direction > 0 ? index >= size() : index == 0) break;
    if (direction < 0) --index;
    Row row;
    error = RowAt(index, row);
    if (error != 0) break;
    if (direction > 0) ++index;
    stopped_at_ = row.pointers;
    out.push_back(std::move(row));
  }
  stopped_direction_ = direction;
  resume_index_ = index;
  if (error != 0) {
    // After a failure there is no resume point, so the next read searches again; the error is
    // posted for the caller.
    stopped_at_.clear();
    PostError(error);
  }
  return error;
}

int SortedPlan::Count(std::int64_t& count) {
  count = static_cast<std::int64_t>(size());
  return 0;
}

std::string SortedPlan::Describe() const {
  return spilled() ? "sort, " + std::to_string(runs_) + " runs merged on file" : "sort";
}

}  // namespace ordilan::view
