/*
 * Serves VIEW statements: Call finds or creates the view's state, then Serve maps each statement
 * onto the cursor operations. CLOSE is handled apart and only releases the state. Statements that
 * only read run inside one ReadBatch over the view's files, and that batch ends before any trace
 * is written. Errors are posted rather than returned, so most statements yield 0. RECORDS yields
 * its count, and a property call yields what its handler returns.
 */
#include "storage/view/view_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"
#include "storage/view/view_cursor.h"
#include "storage/view/view_state.h"

namespace ordilan::view {
namespace {

void PostViewError(int code, ViewDesc& view) { PostError(code, &view, view.label); }

// `switches_read` is set even when tracing is turned off; only `enabled` follows `on`.
void SwitchDriverTraces(ViewDesc& view, bool on) {
  for (FileDesc* file : view.Files()) {
    file->statements.trace.switches_read = true;
    file->statements.trace.enabled = on;
  }
}

std::string FormatValue(const SortValue& value) {
  if (value.is_text) return value.text;
  char text[64];
  // For example, 2.5 gives "2.5" and 1e20 gives "1e+20".
  std::snprintf(text, sizeof text, "%.15g", value.number);
  return text;
}

bool ValidComponent(const ViewState& state, std::int32_t index) {
  // Component indexes are 1-based: index 1 is `order[0]`.
  return index >= 1 && static_cast<std::size_t>(index) <= state.order.size();
}

// The arguments are the property, a 1-based component index and a text value. An unknown property
// is ignored, and the result is always 0.
std::int32_t SetViewProperty(ViewState& state, DriverArgs args) {
  const std::int32_t property = args.Number(0).value_or(0);
  const std::int32_t index = args.Number(1).value_or(0);
  const std::string_view value = args.Text(2).value_or(std::string_view());
  switch (property) {
    case kPropFilter:
      ApplyFilter(state, value);
      break;
    case kPropOrder:
      ApplyOrder(state, value);
      break;
    case kPropOrderValue:
      // StartPass uses this text in place of the component's evaluated value, and each Fetch drops
      // it again.
      if (ValidComponent(state, index)) state.order_holders[index - 1] = std::string(value);
      break;
    case kPropTraceDrivers: {
      std::int32_t on = 0;
      // Text that does not parse leaves `on` at 0, so it turns the traces off.
      std::from_chars(value.data(), value.data() + value.size(), on);
      SwitchDriverTraces(*state.view, on != 0);
      break;
    }
    default:
      break;
  }
  return 0;
}

std::int32_t GetViewProperty(ViewState& state, DriverArgs args) {
  const std::int32_t property = args.Number(0).value_or(0);
  const std::int32_t index = args.Number(1).value_or(0);
  std::string* reply = args.Reply(2);
  // Without a reply slot nothing can be returned: the error is posted and the result is still 0.
  if (reply == nullptr) {
    PostViewError(kErrorInvalidParameterCount, *state.view);
    return 0;
  }
  switch (property) {
    case kPropFilter:
      *reply = state.filter_text;
      break;
    case kPropOrder:
      if (index == 0) {
        *reply = state.order_text;
      } else if (ValidComponent(state, index)) {
        *reply = state.order[index - 1].text;
      }
      break;
    case kPropOrderValue:
      // An index out of range leaves the reply as the caller passed it.
      if (ValidComponent(state, index)) *reply = FormatValue(state.order[index - 1].Evaluate());
      break;
    case kPropDeclaration:
      *reply = DeclarationText(*state.view);
      break;
    default:
      break;
  }
  return 0;
}

void WriteTrace(const ViewState& state, OpCode op, double seconds) {
  // The file is opened in append mode on every call; if it cannot be opened, the line is dropped.
  std::ofstream out(state.trace.file, std::ios::app | std::ios::binary);
  if (!out) return;
  char head[160];
  std::snprintf(head, sizeof head, "%.*s(%.*s %d) ", static_cast<int>(OpName(op).size()),
                OpName(op).data(), static_cast<int>(state.view->label.size()),
                state.view->label.data(), state.thread);
  char line[320];
  const long whole = static_cast<long>(seconds);
  // Hundredths are cut off, not rounded: 1.239 seconds gives whole 1 and hundredths 23, printed as
  // "1.23 secs".
  const long hundredths = static_cast<long>((seconds - static_cast<double>(whole)) * 100);
  if (ErrorCode() != 0) {
    // The label part is padded to 18 characters so the times line up.
    std::snprintf(line, sizeof line, "%-18s Error: %s Time Taken: %ld.%02ld secs\r\n", head,
                  ErrorText().c_str(), whole, hundredths);
  } else {
    std::snprintf(line, sizeof line, "%-18s Time Taken: %ld.%02ld secs\r\n", head, whole,
                  hundredths);
  }
  out << line;
}

// The plan a preparation chose, once per preparation: "PLAN(<view> <thread>) <plan>".
void WritePlanTrace(const ViewState& state) {
  std::ofstream out(state.trace.file, std::ios::app | std::ios::binary);
  if (out) {
    out << "PLAN(" << state.view->label << ' ' << state.thread << ") " << state.plan_text << "\r\n";
  }
}

// The VIEW statements that only read the view's files. The others change the primary file or
// touch no file at all.
bool ReadsOnly(OpCode op) {
  switch (op) {
    case OpCode::kSetView:
    case OpCode::kResetViewFile:
    case OpCode::kNext:
    case OpCode::kPrevious:
    case OpCode::kResetFile:
    case OpCode::kRegetFile:
    case OpCode::kGetFilePtr:
    case OpCode::kRecordsFile:
    case OpCode::kSkip:
      return true;
    default:
      return false;
  }
}

std::int32_t Serve(OpCode op, ViewState& state, DriverArgs args) {
  ViewDesc& view = *state.view;
  FileDesc& primary = *view.primary;
  switch (op) {
    case OpCode::kOpen:
      state.open = true;
      state.opened_at = std::chrono::steady_clock::now();
      // As after SET with no components, the first NEXT starts from the beginning and the first
      // PREVIOUS from the end; the plan is chosen on that first read.
      state.pending = PendingStart::kAtSet;
      state.set_prefix.clear();
      state.current.reset();
      state.needs_prepare = true;
      return 0;
    case OpCode::kSetView:
      StartPass(state, args.Number(0).value_or(0));
      return 0;
    case OpCode::kResetViewFile:
      ResetFromFile(state, args.File(0));
      return 0;
    case OpCode::kNext:
      Fetch(state, 1);
      return 0;
    case OpCode::kPrevious:
      Fetch(state, -1);
      return 0;
    case OpCode::kPositionFile:
      if (std::string* reply = args.Reply(0)) {
        // After OPEN or FLUSH there is no position until a read prepares the plan again.
        if (!state.current || state.needs_prepare) {
          PostViewError(kErrorRecordNotAvailable, view);
        } else {
          *reply = PositionText(*state.current);
        }
      } else {
        PostViewError(kErrorInvalidParameterCount, view);
      }
      return 0;
    case OpCode::kResetFile:
    case OpCode::kRegetFile:
      ResetToPosition(state, args.Text(0).value_or(std::string_view()), op == OpCode::kRegetFile);
      return 0;
    case OpCode::kGetFilePtr:
      GetByPointer(state, args.Number(0).value_or(0));
      return 0;
    case OpCode::kRecordsFile: {
      std::int64_t count = 0;
      // On failure the error is already posted and the count is 0.
      if (CountRows(state, count) != 0) return 0;
      // Counts above INT32_MAX are clamped to fit the 32-bit result.
      return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
    }
    case OpCode::kSkip:
      // SKIP without a count moves one row.
      SkipRows(state, args.Number(0).value_or(1));
      return 0;
    case OpCode::kDelete:
      Delete(primary);
      // The current row leaves the cache only when the delete went through.
      if (ErrorCode() == 0) ForgetCurrent(state);
      return 0;
    case OpCode::kPut:
      Put(primary);
      state.cache.Clear();  // the row may have moved in the ORDER
      return 0;
    case OpCode::kHoldFile:
      // A negative hold means a HOLD without seconds; LoadRow applies it to the primary file on
      // the next row's read.
      state.hold = -1;  // taken by the next row's read
      return 0;
    case OpCode::kHoldFileSec:
      // Negative seconds are clamped to 0, which keeps them apart from the plain HOLD.
      state.hold = std::max(0, args.Number(0).value_or(0));
      return 0;
    case OpCode::kRelease:
      state.hold.reset();
      Release(primary);
      return 0;
    case OpCode::kWatch:
      state.watch = true;
      return 0;
    case OpCode::kFlush:
      state.needs_prepare = true;
      return 0;
    case OpCode::kBuffer:
      // All four settings are clamped to be at least 0. Clearing the cache makes later reads use
      // the new page sizes and time-out.
      state.buffer = {
          std::max(0, args.Number(0).value_or(0)), std::max(0, args.Number(1).value_or(0)),
          std::max(0, args.Number(2).value_or(0)), std::max(0, args.Number(3).value_or(0))};
      state.cache.Clear();
      return 0;
    case OpCode::kSetProperty:
      return SetViewProperty(state, args);
    case OpCode::kGetProperty:
      return GetViewProperty(state, args);
    default:
      PostViewError(kErrorUnsupportedFunction, view);
      return 0;
  }
}

}  // namespace

std::int32_t ViewEngine::Call(OpCode op, ViewDesc& view, DriverArgs args) {
  if (view.primary == nullptr) {
    PostViewError(kErrorUnsupportedFunction, view);
    return 0;
  }
  using Clock = std::chrono::steady_clock;
  if (op == OpCode::kClose) {
    // CLOSE of a view this thread never used has nothing to release (and compiles nothing).
    ViewState* state = FindState(view);
    if (state != nullptr && state->trace.enabled) {
      const std::chrono::duration<double> open_for = Clock::now() - state->opened_at;
      // For CLOSE the time traced is how long the view was open, counted from OPEN.
      WriteTrace(*state, op, open_for.count());
    }
    ReleaseState(view);
    return 0;
  }
  ViewState& state = StateFor(view);
  // The clock is read for the trace only: a NEXT per row should not pay for it.
  const Clock::time_point started = state.trace.enabled ? Clock::now() : Clock::time_point();
  // One VIEW statement reads its files as one run: one access lock and one change check per
  // file, as one driver statement would take, rather than one per record it reads.
  std::optional<ReadBatch> batch;
  if (ReadsOnly(op)) batch.emplace(state.files);
  const std::int32_t result = Serve(op, state, args);
  // The batch ends before tracing, so writing the trace file is outside the run.
  batch.reset();
  // Prepare clears `plan_traced`, so the plan is written once for each preparation.
  if (state.trace.enabled && state.plan != nullptr && !state.plan_traced) {
    WritePlanTrace(state);
    state.plan_traced = true;
  }
  if (state.trace.enabled) {
    const std::chrono::duration<double> taken = Clock::now() - started;
    WriteTrace(state, op, taken.count());
  }
  return result;
}

ViewEngine& TheViewEngine() {
  // The local static registers the engine with SetViewEngine exactly once, on the first call;
  // later calls return the same instance.
  static ViewEngine* engine = [] {
    static ViewEngine instance;
    SetViewEngine(&instance);
    return &instance;
  }();
  return *engine;
}

}  // namespace ordilan::view
