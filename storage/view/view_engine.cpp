#include "storage/view/view_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"
#include "storage/view/view_state.h"

namespace ordilan::view {
namespace {

constexpr int kFileNotOpen = 37;
constexpr int kRecordNotAvailable = 33;
constexpr int kRecordNotFound = 35;
constexpr int kUnsupported = 80;
constexpr int kBadArguments = 78;

void PostViewError(int code, ViewDesc& view) { PostError(code, &view, view.label); }

std::int64_t RowCount(const ViewState& state) {
  return static_cast<std::int64_t>(state.rows.size());
}

void SwitchDriverTraces(ViewDesc& view, bool on) {
  for (FileDesc* file : view.Files()) {
    file->statements.trace.switches_read = true;
    file->statements.trace.enabled = on;
  }
}

// Builds the plan when it is missing or stale. Keeps the current row (by its pointers) across a
// new preparation so that FLUSH and changed filters continue from where the reader was.
int Prepare(ViewState& state) {
  if (!state.needs_prepare) return 0;
  if (state.CompileError() != 0) {
    PostViewError(state.CompileError(), *state.view);
    return state.CompileError();
  }
  std::vector<std::int32_t> current;
  if (state.cursor >= 0 && state.cursor < RowCount(state)) {
    current = state.rows.row(static_cast<std::size_t>(state.cursor)).pointers;
  }
  if (state.trace.into_files) SwitchDriverTraces(*state.view, true);
  const int error = state.rows.Build(
      *state.view, state.filter.IsCompiled() ? &state.filter : nullptr, state.order);
  if (error != 0) {
    // A failed preparation starts the view over: the next read prepares and starts again.
    state.cursor = -1;
    state.pending = PendingStart::kAtSet;
    state.start_index = 0;
    state.start_end = state.rows.size();
    return error;
  }
  state.needs_prepare = false;
  if (state.pending == PendingStart::kAtSet && state.start_index == 0) {
    state.start_end = state.rows.size();
  }
  if (!current.empty()) {
    const std::int64_t found = state.rows.Find(current);
    state.cursor = found >= 0 ? found : -1;
  }
  return 0;
}

SortValue HolderValue(const OrderComponent& component, const std::string& text) {
  SortValue value = component.Evaluate();
  if (value.is_text) {
    value.text = text;
    while (!value.text.empty() && value.text.back() == ' ') value.text.pop_back();
  } else {
    value.number = std::strtod(text.c_str(), nullptr);
  }
  return value;
}

// SET(view[, n]): a new pass; with n, at the current values of the first n ORDER components (or
// the values assigned to them through 7345h).
int StartPass(ViewState& state, std::int32_t components) {
  std::vector<SortValue> prefix;
  const std::size_t count =
      components <= 0
          ? 0
          : std::min<std::size_t>(static_cast<std::size_t>(components), state.order.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& holder = state.order_holders[i];
    prefix.push_back(holder ? HolderValue(state.order[i], *holder) : state.order[i].Evaluate());
  }
  state.pending = PendingStart::kAtSet;
  state.start_index = 0;
  state.start_end = 0;
  if (const int error = Prepare(state); error != 0) return error;
  state.start_index = prefix.empty() ? 0 : state.rows.Bound(prefix, state.order, false);
  state.start_end =
      prefix.empty() ? state.rows.size() : state.rows.Bound(prefix, state.order, true);
  state.cursor = -1;
  return 0;
}

void ReleaseHolders(ViewState& state) {
  for (auto& holder : state.order_holders) holder.reset();
}

int Fetch(ViewState& state, int direction) {
  ViewDesc& view = *state.view;
  if (!state.open) {
    PostViewError(kFileNotOpen, view);
    return kFileNotOpen;
  }
  if (const int error = Prepare(state); error != 0) return error;
  state.direction = direction;
  std::int64_t next = 0;
  switch (state.pending) {
    case PendingStart::kAtSet:
      next = direction > 0 ? static_cast<std::int64_t>(state.start_index)
                           : static_cast<std::int64_t>(state.start_end) - 1;
      break;
    case PendingStart::kAtReset:
      next = static_cast<std::int64_t>(state.start_index);
      break;
    case PendingStart::kNone:
      next = state.cursor + direction;
      break;
  }
  state.pending = PendingStart::kNone;
  ReleaseHolders(state);
  const bool watch = state.watch;
  state.watch = false;
  if (next < 0 || next >= RowCount(state)) {
    state.cursor = direction > 0 ? RowCount(state) : -1;
    PostViewError(kRecordNotAvailable, view);
    return kRecordNotAvailable;
  }
  state.cursor = next;
  return state.rows.Load(view, static_cast<std::size_t>(next), watch);
}

std::string PositionText(const Row& row) {
  std::string text;
  for (std::int32_t pointer : row.pointers) {
    if (!text.empty()) text += ',';
    text += std::to_string(pointer);
  }
  return text;
}

bool ParsePosition(std::string_view text, std::size_t count, std::vector<std::int32_t>& out) {
  out.clear();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::int32_t value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + comma;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < 0) return false;
    out.push_back(value);
    start = comma + 1;
  }
  return out.size() == count;
}

// The row a saved position names; when that row has left the view (deleted, filtered out), the
// row that now follows its place in ORDER sequence. -1 when the position is unusable.
std::int64_t RowAtPosition(ViewState& state, std::string_view text) {
  ViewDesc& view = *state.view;
  std::vector<std::int32_t> pointers;
  if (!ParsePosition(text, view.Files().size(), pointers) || pointers.empty()) return -1;
  const std::int64_t found = state.rows.Find(pointers);
  if (found >= 0) return found;
  Get(*view.primary, pointers[0]);
  if (ErrorCode() != 0) return -1;
  std::vector<SortValue> keys;
  for (const OrderComponent& component : state.order) keys.push_back(component.Evaluate());
  return static_cast<std::int64_t>(state.rows.PlaceAfter(keys, pointers[0], state.order));
}

int ResetToPosition(ViewState& state, std::string_view text, bool reget) {
  ViewDesc& view = *state.view;
  if (!state.open) {
    PostViewError(kFileNotOpen, view);
    return kFileNotOpen;
  }
  if (const int error = Prepare(state); error != 0) return error;
  const std::int64_t index = RowAtPosition(state, text);
  if (index < 0 || (reget && index >= RowCount(state))) {
    PostViewError(kRecordNotFound, view);
    return kRecordNotFound;
  }
  if (reget) {
    state.cursor = index;
    state.pending = PendingStart::kNone;
    return state.rows.Load(view, static_cast<std::size_t>(index), false);
  }
  state.pending = PendingStart::kAtReset;
  state.start_index = static_cast<std::size_t>(index);
  return 0;
}

// RESET(view, file): the pass continues from the file's current record.
int ResetFromFile(ViewState& state, FileDesc* file) {
  ViewDesc& view = *state.view;
  if (file == nullptr) {
    PostViewError(kBadArguments, view);
    return kBadArguments;
  }
  if (const int error = Prepare(state); error != 0) return error;
  const std::vector<FileDesc*> files = view.Files();
  const std::int32_t pointer = Pointer(*file);
  for (std::size_t slot = 0; slot < files.size() && ErrorCode() == 0; ++slot) {
    if (files[slot] != file) continue;
    for (std::size_t i = 0; i < state.rows.size(); ++i) {
      if (state.rows.row(i).pointers[slot] == pointer) {
        state.pending = PendingStart::kAtReset;
        state.start_index = i;
        return 0;
      }
    }
  }
  ClearError();
  std::vector<SortValue> keys;
  for (const OrderComponent& component : state.order) keys.push_back(component.Evaluate());
  state.pending = PendingStart::kAtReset;
  state.start_index = state.rows.Bound(keys, state.order, false);
  return 0;
}

int SkipRows(ViewState& state, std::int32_t count) {
  if (!state.open) {
    PostViewError(kFileNotOpen, *state.view);
    return kFileNotOpen;
  }
  if (const int error = Prepare(state); error != 0) return error;
  std::int64_t base = state.cursor;
  if (state.pending == PendingStart::kAtSet) {
    base = state.direction > 0 ? static_cast<std::int64_t>(state.start_index) - 1
                               : static_cast<std::int64_t>(state.start_end);
  } else if (state.pending == PendingStart::kAtReset) {
    base = static_cast<std::int64_t>(state.start_index) - state.direction;
  }
  state.pending = PendingStart::kNone;
  const std::int64_t target = base + static_cast<std::int64_t>(count) * state.direction;
  state.cursor = std::clamp<std::int64_t>(target, -1, RowCount(state));
  return 0;
}

int GetByPointer(ViewState& state, std::int32_t pointer) {
  ViewDesc& view = *state.view;
  if (const int error = Prepare(state); error != 0) return error;
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    if (state.rows.row(i).pointers[0] == pointer) {
      state.cursor = static_cast<std::int64_t>(i);
      state.pending = PendingStart::kNone;
      return state.rows.Load(view, i, false);
    }
  }
  PostViewError(kRecordNotFound, view);
  return kRecordNotFound;
}

std::string FormatValue(const SortValue& value) {
  if (value.is_text) return value.text;
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value.number);
  return text;
}

bool ValidComponent(const ViewState& state, std::int32_t index) {
  return index >= 1 && static_cast<std::size_t>(index) <= state.order.size();
}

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
      if (ValidComponent(state, index)) state.order_holders[index - 1] = std::string(value);
      break;
    case kPropTraceDrivers: {
      std::int32_t on = 0;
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
  if (reply == nullptr) {
    PostViewError(kBadArguments, *state.view);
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
  std::ofstream out(state.trace.file, std::ios::app | std::ios::binary);
  if (!out) return;
  char head[160];
  std::snprintf(head, sizeof head, "%.*s(%.*s %d) ", static_cast<int>(OpName(op).size()),
                OpName(op).data(), static_cast<int>(state.view->label.size()),
                state.view->label.data(), state.thread);
  char line[320];
  const long whole = static_cast<long>(seconds);
  const long hundredths = static_cast<long>((seconds - static_cast<double>(whole)) * 100);
  if (ErrorCode() != 0) {
    std::snprintf(line, sizeof line, "%-18s Error: %s Time Taken: %ld.%02ld secs\r\n", head,
                  ErrorText().c_str(), whole, hundredths);
  } else {
    std::snprintf(line, sizeof line, "%-18s Time Taken: %ld.%02ld secs\r\n", head, whole,
                  hundredths);
  }
  out << line;
}

std::int32_t Serve(OpCode op, ViewState& state, DriverArgs args) {
  ViewDesc& view = *state.view;
  FileDesc& primary = *view.primary;
  switch (op) {
    case OpCode::kOpen:
      state.open = true;
      state.opened_at = std::chrono::steady_clock::now();
      state.pending = PendingStart::kAtSet;
      state.start_index = 0;
      state.start_end = state.rows.size();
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
        if (state.cursor < 0 || state.cursor >= RowCount(state) || state.needs_prepare) {
          PostViewError(kRecordNotAvailable, view);
        } else {
          *reply = PositionText(state.rows.row(static_cast<std::size_t>(state.cursor)));
        }
      } else {
        PostViewError(kBadArguments, view);
      }
      return 0;
    case OpCode::kResetFile:
    case OpCode::kRegetFile:
      ResetToPosition(state, args.Text(0).value_or(std::string_view()), op == OpCode::kRegetFile);
      return 0;
    case OpCode::kGetFilePtr:
      GetByPointer(state, args.Number(0).value_or(0));
      return 0;
    case OpCode::kRecordsFile:
      if (Prepare(state) != 0) return 0;
      return static_cast<std::int32_t>(state.rows.size());
    case OpCode::kSkip:
      SkipRows(state, args.Number(0).value_or(1));
      return 0;
    case OpCode::kDelete:
      Delete(primary);
      if (ErrorCode() == 0 && state.cursor >= 0 && state.cursor < RowCount(state)) {
        state.rows.Erase(static_cast<std::size_t>(state.cursor));
        if (state.direction > 0) --state.cursor;
      }
      return 0;
    case OpCode::kPut:
      Put(primary);
      return 0;
    case OpCode::kHoldFile:
      Hold(primary);
      return 0;
    case OpCode::kHoldFileSec:
      Hold(primary, args.Number(0).value_or(0));
      return 0;
    case OpCode::kRelease:
      Release(primary);
      return 0;
    case OpCode::kWatch:
      state.watch = true;
      return 0;
    case OpCode::kFlush:
      state.needs_prepare = true;
      return 0;
    case OpCode::kBuffer:
      state.buffer = {args.Number(0).value_or(0), args.Number(1).value_or(0),
                      args.Number(2).value_or(0), args.Number(3).value_or(0)};
      return 0;
    case OpCode::kSetProperty:
      return SetViewProperty(state, args);
    case OpCode::kGetProperty:
      return GetViewProperty(state, args);
    default:
      PostViewError(kUnsupported, view);
      return 0;
  }
}

}  // namespace

std::int32_t ViewEngine::Call(OpCode op, ViewDesc& view, DriverArgs args) {
  if (view.primary == nullptr) {
    PostViewError(kUnsupported, view);
    return 0;
  }
  const auto started = std::chrono::steady_clock::now();
  if (op == OpCode::kClose) {
    // CLOSE of a view this thread never used has nothing to release (and compiles nothing).
    ViewState* state = FindState(view);
    if (state != nullptr && state->trace.enabled) {
      const std::chrono::duration<double> open_for = started - state->opened_at;
      WriteTrace(*state, op, open_for.count());
    }
    ReleaseState(view);
    return 0;
  }
  ViewState& state = StateFor(view);
  const std::int32_t result = Serve(op, state, args);
  if (state.trace.enabled) {
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;
    WriteTrace(state, op, taken.count());
  }
  return result;
}

ViewEngine& TheViewEngine() {
  static ViewEngine* engine = [] {
    static ViewEngine instance;
    SetViewEngine(&instance);
    return &instance;
  }();
  return *engine;
}

}  // namespace ordilan::view
