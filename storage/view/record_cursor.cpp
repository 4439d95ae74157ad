#include "storage/view/record_cursor.h"

#include <limits>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/statements.h"

namespace ordilan::view {
namespace {

// The record number `steps` away from `from`, or 0 when there can be none.
std::int32_t Neighbour(std::int32_t from, int steps) {
  const std::int64_t next = static_cast<std::int64_t>(from) + steps;
  return next < 1 || next > std::numeric_limits<std::int32_t>::max()
             ? 0
             : static_cast<std::int32_t>(next);
}

}  // namespace

void RecordCursor::StartAt(std::int32_t pointer) {
  last_ = 0;
  start_ = pointer;
  probing_ = pointer >= 1;
  positioned_ = false;
}

int RecordCursor::Step(int direction, std::int32_t& pointer) {
  if (probing_) {
    const std::int32_t wanted = last_ == 0 ? start_ : Neighbour(last_, direction);
    if (wanted == 0) return kErrorRecordNotAvailable;
    Get(file_, wanted);
    if (ErrorCode() == 0) {
      last_ = pointer = wanted;
      positioned_ = false;
      return 0;
    }
    if (ErrorCode() != kErrorRecordNotFound) return ErrorCode();
    probing_ = false;
  }
  return StepByPosition(direction, pointer);
}

int RecordCursor::StepByPosition(int direction, std::int32_t& pointer) {
  const bool moved = !positioned_ || position_direction_ != direction ||
                     file_.statements.calls != calls_at_position_;
  if (moved) {
    if (last_ == 0 && start_ < 1) {
      Set(file_);  // the first record forwards, the last backwards
    } else {
      const std::int32_t from = last_ == 0 ? start_ : Neighbour(last_, direction);
      if (from == 0) return kErrorRecordNotAvailable;
      Set(file_, from);  // that record itself, when there is one, comes next either way
    }
    if (ErrorCode() != 0) return ErrorCode();
  }
  direction > 0 ? Next(file_) : Previous(file_);
  if (ErrorCode() != 0) return ErrorCode();
  pointer = Pointer(file_);
  if (ErrorCode() != 0) return ErrorCode();
  // After the first record, and wherever the numbers run on, try the neighbour by number.
  probing_ = last_ == 0 || pointer == Neighbour(last_, direction);
  last_ = pointer;
  positioned_ = true;
  position_direction_ = direction;
  calls_at_position_ = file_.statements.calls;
  return 0;
}

int ForEachRecord(FileDesc& file, const std::function<int(std::int32_t)>& visit) {
  RecordCursor cursor(file);
  cursor.StartAt(0);
  while (true) {
    std::int32_t pointer = 0;
    const int error = cursor.Step(1, pointer);
    if (error == kErrorRecordNotAvailable) break;
    if (error != 0) return error;
    if (const int result = visit(pointer); result != 0) return result;
  }
  ClearError();
  return 0;
}

}  // namespace ordilan::view
