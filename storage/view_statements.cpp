// VIEW statements: the same thin entry points as the file statements, handed to the VIEW's entry.
#include <array>

#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

using Arg = DriverArg;

// Packs the arguments, in call order, into a fixed-size array and dispatches the op on the view;
// the result is the driver's return number.
template <typename... Args>
std::int32_t OnView(OpCode op, ViewDesc& view, Args... args) {
  const std::array<DriverArg, sizeof...(Args)> list{args...};
  return DispatchView(op, view, DriverArgs(list));
}

}  // namespace

void Open(ViewDesc& view, std::int32_t mode) { OnView(OpCode::kOpen, view, Arg::Number(mode)); }
void Close(ViewDesc& view) { OnView(OpCode::kClose, view); }
void Set(ViewDesc& view, std::int32_t components) {
  OnView(OpCode::kSetView, view, Arg::Number(components));
}
void Reset(ViewDesc& view, FileDesc& file) {
  OnView(OpCode::kResetViewFile, view, Arg::File(file));
}
void Next(ViewDesc& view) { OnView(OpCode::kNext, view); }
void Previous(ViewDesc& view) { OnView(OpCode::kPrevious, view); }
// The reply is returned only when no error is posted, so a failed call gives an empty string
// rather than a partial one.
std::string Position(ViewDesc& view) {
  std::string reply;
  OnView(OpCode::kPositionFile, view, Arg::Reply(reply));
  return ErrorCode() == 0 ? reply : std::string();
}
void Reset(ViewDesc& view, std::string_view position) {
  OnView(OpCode::kResetFile, view, Arg::Text(position));
}
void Reget(ViewDesc& view, std::string_view position) {
  OnView(OpCode::kRegetFile, view, Arg::Text(position));
}
void Get(ViewDesc& view, std::int32_t pointer) {
  OnView(OpCode::kGetFilePtr, view, Arg::Number(pointer));
}
// An error makes the count 0, whatever the driver returned.
std::int32_t Records(ViewDesc& view) {
  const std::int32_t count = OnView(OpCode::kRecordsFile, view);
  return ErrorCode() == 0 ? count : 0;
}
void Skip(ViewDesc& view, std::int32_t count) { OnView(OpCode::kSkip, view, Arg::Number(count)); }
void Delete(ViewDesc& view) { OnView(OpCode::kDelete, view); }
void Put(ViewDesc& view) { OnView(OpCode::kPut, view); }
void Hold(ViewDesc& view) { OnView(OpCode::kHoldFile, view); }
void Hold(ViewDesc& view, std::int32_t seconds) {
  OnView(OpCode::kHoldFileSec, view, Arg::Number(seconds));
}
void Release(ViewDesc& view) { OnView(OpCode::kRelease, view); }
void Watch(ViewDesc& view) { OnView(OpCode::kWatch, view); }
void Flush(ViewDesc& view) { OnView(OpCode::kFlush, view); }
// Arguments go to the driver as property, index, value, which is not the parameter order.
void SetProperty(ViewDesc& view, std::int32_t property, std::string_view value,
                 std::int32_t index) {
  OnView(OpCode::kSetProperty, view, Arg::Number(property), Arg::Number(index), Arg::Text(value));
}
std::string GetProperty(ViewDesc& view, std::int32_t property, std::int32_t index) {
  std::string reply;
  OnView(OpCode::kGetProperty, view, Arg::Number(property), Arg::Number(index), Arg::Reply(reply));
  return ErrorCode() == 0 ? reply : std::string();
}
// The four numbers travel in the order of BufferSettings: page size, pages behind, pages ahead,
// time-out in seconds.
void Buffer(ViewDesc& view, std::int32_t page_size, std::int32_t behind, std::int32_t ahead,
            std::int32_t timeout) {
  OnView(OpCode::kBuffer, view, Arg::Number(page_size), Arg::Number(behind), Arg::Number(ahead),
         Arg::Number(timeout));
}
void BuildEvent(ViewDesc& view) { OnView(OpCode::kBuildEvent, view); }
// As with Records, a posted error yields 0 instead of the driver's count.
std::int32_t CountRecords(ViewDesc& view, std::int32_t limit) {
  const std::int32_t count = OnView(OpCode::kCountRecords, view, Arg::Number(limit));
  return ErrorCode() == 0 ? count : 0;
}
// One flag chooses between two ops: true sends kInView, false kEndView.
void SetInView(ViewDesc& view, bool in_view) {
  OnView(in_view ? OpCode::kInView : OpCode::kEndView, view);
}

}  // namespace ordilan
