#include "storage/view/sorted_plan.h"

#include <algorithm>
#include <atomic>
#include <queue>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/statements.h"

namespace ordilan::view {
namespace {

std::atomic<std::size_t>& Budget() {
  static std::atomic<std::size_t> budget{std::size_t{64} << 20};
  return budget;
}

std::size_t RowBytes(const Row& row) {
  std::size_t bytes = sizeof(Row) + row.pointers.capacity() * sizeof(std::int32_t) +
                      row.keys.capacity() * sizeof(SortValue);
  for (const SortValue& key : row.keys) bytes += key.text.capacity();
  return bytes;
}

}  // namespace

std::size_t SortMemoryBudget() { return Budget().load(); }
void SetSortMemoryBudget(std::size_t bytes) { Budget().store(bytes); }

int SortedPlan::WriteRun(std::vector<Row>& rows, SpillFile& file,
                         std::vector<std::uint64_t>& starts) {
  const OrderList& order = maker_.order();
  std::sort(rows.begin(), rows.end(),
            [&](const Row& a, const Row& b) { return RowBefore(a, b, order); });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint64_t offset = file.Append(rows[i]);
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
  auto after = [&](const Head& a, const Head& b) { return RowBefore(b.row, a.row, order); };
  std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
  for (std::size_t run = 0; run < starts.size(); ++run) {
    if (counts[run] == 0) continue;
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
  memory_.clear();
  offsets_.clear();
  sorted_file_.reset();
  runs_ = 0;
  FileDesc& primary = *maker_.view().primary;
  std::unique_ptr<SpillFile> runs_file;
  std::vector<std::uint64_t> starts;
  std::vector<std::size_t> counts;
  std::size_t bytes = 0;
  const std::size_t budget = SortMemoryBudget();
  auto spill = [&]() {
    if (runs_file == nullptr) {
      runs_file = std::make_unique<SpillFile>();
      if (const int error = runs_file->Create()) return error;
    }
    counts.push_back(memory_.size());
    const int error = WriteRun(memory_, *runs_file, starts);
    memory_.clear();
    bytes = 0;
    return error;
  };
  Set(primary);
  if (ErrorCode() != 0) return ErrorCode();
  while (true) {
    Next(primary);
    if (ErrorCode() == kErrorRecordNotAvailable) break;
    if (ErrorCode() != 0) return ErrorCode();
    const std::size_t first = memory_.size();
    if (const int error = maker_.Expand(Pointer(primary), memory_); error != 0) return error;
    for (std::size_t i = first; i < memory_.size(); ++i) bytes += RowBytes(memory_[i]);
    if (bytes > budget && !memory_.empty()) {
      if (const int error = spill(); error != 0) return PostError(error), error;
    }
  }
  ClearError();
  if (runs_file == nullptr) {
    const OrderList& order = maker_.order();
    std::sort(memory_.begin(), memory_.end(),
              [&](const Row& a, const Row& b) { return RowBefore(a, b, order); });
    return 0;
  }
  if (!memory_.empty()) {
    if (const int error = spill(); error != 0) return PostError(error), error;
  }
  if (const int error = Merge(*runs_file, starts, counts); error != 0) {
    PostError(error);
    return error;
  }
  return 0;
}

std::size_t SortedPlan::size() const {
  return sorted_file_ != nullptr ? offsets_.size() : memory_.size();
}

int SortedPlan::RowAt(std::size_t index, Row& row) const {
  if (sorted_file_ == nullptr) {
    row = memory_[index];
    return 0;
  }
  return sorted_file_->ReadAt(offsets_[index], row);
}

int SortedPlan::Read(const Boundary& from, int direction, std::size_t limit,
                     std::vector<Row>& out) {
  const OrderList& order = maker_.order();
  // Rows not beyond `from` forwards come first; rows beyond it backwards come first.
  int error = 0;
  auto first_where_false = [&](auto&& holds) {
    std::size_t low = 0;
    std::size_t high = size();
    Row row;
    while (low < high && error == 0) {
      const std::size_t middle = low + (high - low) / 2;
      error = RowAt(middle, row);
      if (error == 0 && holds(row)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  };
  std::size_t index = 0;
  if (direction > 0) {
    index = first_where_false([&](const Row& row) { return !Beyond(row, from, 1, order); });
  } else {
    index = first_where_false([&](const Row& row) { return Beyond(row, from, -1, order); });
  }
  for (std::size_t taken = 0; taken < limit && error == 0; ++taken) {
    if (direction > 0 ? index >= size() : index == 0) break;
    if (direction < 0) --index;
    Row row;
    error = RowAt(index, row);
    if (error == 0) out.push_back(std::move(row));
    if (direction > 0) ++index;
  }
  if (error != 0) PostError(error);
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
