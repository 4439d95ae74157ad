#pragma once
// Steps through a file in record order, either way, with as few driver operations as the driver's
// statements allow. Record order is the order of record numbers (the FWF driver stores its data
// records by number; SET(file, pointer) starts at that number), so where the numbers run on
// without a gap, GET by the next number reads the next record in one operation (where NEXT needs
// a POINTER after it to say which record it read). At a gap the cursor SETs the file to the number
// and steps with NEXT (PREVIOUS) and POINTER until the numbers run on again; a gap costs a failed
// GET and a SET. While stepping, a statement made on the file by anyone else moves its position:
// the cursor notices (the file's statement count) and SETs it again first.
#include <cstdint>
#include <functional>

#include "storage/file_desc.h"

namespace ordilan::view {

class RecordCursor {
 public:
  explicit RecordCursor(FileDesc& file) : file_(file) {}

  // The next Step reads the record numbered `pointer` when there is one, else the first beyond it
  // in the Step's direction. A pointer below 1 starts at the first (last) record.
  void StartAt(std::int32_t pointer);
  // Reads the next record in `direction` (+1, -1) into the buffer and sets `pointer` to its number.
  // Returns 0, 33 past the last (first) record, or the error a driver posted (left posted).
  [[nodiscard]] int Step(int direction, std::int32_t& pointer);

 private:
  int StepByPosition(int direction, std::int32_t& pointer);

  FileDesc& file_;
  std::int32_t last_ = 0;    // the record read last; 0: none yet
  bool probing_ = false;     // read the neighbour of last_ by its number
  bool positioned_ = false;  // the file's position is where the next NEXT (PREVIOUS) reads
  int position_direction_ = 0;
  std::uint64_t calls_at_position_ = 0;
  std::int32_t start_ = 0;  // before the first Step: where StartAt asked to begin
};

// Reads every record of `file` once, in record order, calling `visit` with each record's pointer
// while the record is in the buffer. Returns 0, the error a driver posted (left posted) or the
// first non-zero result of `visit`.
int ForEachRecord(FileDesc& file, const std::function<int(std::int32_t)>& visit);

}  // namespace ordilan::view
