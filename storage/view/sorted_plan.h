#pragma once
// The plan for an ORDER no key serves: reads the primary file in record order once, builds every
// row (joins, filter, ORDER values), and sorts the rows into delivery order. The pass reads records
// as cheaply as the driver's statements allow (record_cursor.h). While the rows fit the memory budget they are kept packed (packed_rows.h)
// and sorted in memory; beyond it, each full batch is sorted and written as a run to a temporary
// file, and the runs are merged into one sorted run of that file at the end (an external merge
// sort): memory stays bounded, the disk holds the rest. Reading binary-searches the sorted rows,
// in memory or on file, so a read from a new place costs O(log rows); a read that goes on from
// where the last one stopped costs nothing to find its place.
//
// The set is a snapshot of the moment it was built: the view prepares again after FLUSH or a new
// filter or ORDER. Records are re-read by pointer when a row is delivered.
#include <cstddef>
#include <memory>
#include <vector>

#include "storage/view/packed_rows.h"
#include "storage/view/plan.h"
#include "storage/view/row_maker.h"
#include "storage/view/spill_file.h"

namespace ordilan::view {

// Bytes of rows a sorted plan keeps in memory before it spills (process-wide; default 64 MiB).
std::size_t SortMemoryBudget();
void SetSortMemoryBudget(std::size_t bytes);

class SortedPlan final : public Plan {
 public:
  explicit SortedPlan(RowMaker maker) : maker_(std::move(maker)) {}

  // Builds and sorts the rows. Returns 0 or the posted error.
  [[nodiscard]] int Build();

  int Read(const Boundary& from, int direction, std::size_t limit, std::vector<Row>& out) override;
  int Count(std::int64_t& count) override;
  std::string Describe() const override;

  bool spilled() const { return sorted_file_ != nullptr; }
  std::size_t runs() const { return runs_; }

 private:
  std::size_t size() const;
  int RowAt(std::size_t index, Row& row) const;
  int WriteRun(SpillFile& file, std::vector<std::uint64_t>& starts);
  int Merge(SpillFile& runs_file, const std::vector<std::uint64_t>& starts,
            const std::vector<std::size_t>& counts);

  // Where the first row of a read must be looked for, from `from`.
  int StartIndex(const Boundary& from, int direction, std::size_t& index) const;

  RowMaker maker_;
  PackedRows memory_;                       // the sorted rows, when they fit
  std::unique_ptr<SpillFile> sorted_file_;  // the sorted rows, when they did not
  std::vector<std::uint64_t> offsets_;      // of each row in sorted_file_
  std::size_t runs_ = 0;
  // Where the last read stopped: the row it delivered last and the index of the next row in its
  // direction. A read from just beyond that row starts there.
  std::vector<std::int32_t> stopped_at_;
  int stopped_direction_ = 0;
  std::size_t resume_index_ = 0;
};

}  // namespace ordilan::view
