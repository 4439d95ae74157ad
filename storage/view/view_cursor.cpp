#include "storage/view/view_cursor.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <span>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"
#include "storage/view/key_walk.h"
#include "storage/view/row_maker.h"
#include "storage/view/sorted_plan.h"

namespace ordilan::view {
namespace {

// A fetch skips rows whose records vanished since they were cached; more than this many in a row
// means something else is wrong.
constexpr int kMaxVanishedRows = 1000;
// SKIP reads rows from the plan in batches of at most this many.
constexpr std::int64_t kSkipReadSize = 4096;
// The rows of one plan read keep their vector's room for the next read up to this many (a SKIP's
// large reads give theirs back).
constexpr std::size_t kKeptReadCapacity = 1024;
// Rows let go of by the cache are kept for the plan to fill again, up to this many.
constexpr std::size_t kSpareRows = 256;

void PostViewError(int code, ViewDesc& view) { PostError(code, &view, view.label); }

int NotOpen(ViewState& state) {
  PostViewError(kErrorFileNotOpen, *state.view);
  return kErrorFileNotOpen;
}

RowMaker MakerFor(ViewState& state) {
  return RowMaker(*state.view, state.filter.IsCompiled() ? &state.filter : nullptr,
                  state.compiled_filter.get(), state.order);
}

void SwitchDriverTraces(ViewDesc& view) {
  for (FileDesc* file : view.Files()) {
    file->statements.trace.switches_read = true;
    file->statements.trace.enabled = true;
  }
}

std::unique_ptr<Plan> ChoosePlan(ViewState& state, int& error) {
  error = 0;
  FileDesc& primary = *state.view->primary;
  KeyWalkChoice choice = ChooseKeyWalk(primary, state.order);
  if (state.order.empty()) choice.exact = true;  // record order: walk the file itself
  if (choice.key != nullptr || state.order.empty()) {
    LeadBounds bounds;
    const int lead = choice.key != nullptr ? std::abs(choice.key->components[0]) : 0;
    if (choice.key != nullptr && state.filter.IsCompiled() && primary.Field(lead) != nullptr) {
      bounds = BoundsFromFilter(state.filter, state.order[0], *primary.Field(lead),
                                choice.key->IgnoresCase());
    }
    auto walk = std::make_unique<KeyWalkPlan>(MakerFor(state), choice, bounds);
    state.plan_held = &walk->held();
    return walk;
  }
  state.plan_held = nullptr;
  auto sorted = std::make_unique<SortedPlan>(MakerFor(state));
  error = sorted->Build();
  return sorted;
}

void StartOver(ViewState& state) {
  state.plan.reset();
  state.plan_held = nullptr;
  state.needs_prepare = true;
  state.current.reset();
  state.place = Boundary::BeforeAll();
  state.pending = PendingStart::kAtSet;
  state.set_prefix.clear();
  state.cache.Clear();
}

// Reads the records of `pointers` and takes the pending HOLD and WATCH for the primary record.
int LoadRow(ViewState& state, const std::vector<std::int32_t>& pointers) {
  FileDesc& primary = *state.view->primary;
  if (state.hold) {
    *state.hold < 0 ? Hold(primary) : Hold(primary, *state.hold);
    state.hold.reset();
  }
  const bool watch = state.watch;
  state.watch = false;
  RowMaker maker = MakerFor(state);
  return maker.Load(pointers, watch);
}

// Puts back the records `row` was read with, as LoadRow would read them, when every file's
// driver vouches that they have not changed since (storage/dispatcher.h ReuseRecord). False when
// one cannot: the caller reads them.
bool ReuseRecords(ViewState& state, const Row& row) {
  if (row.stamps.empty() || state.watch || state.hold) return false;
  const std::vector<FileDesc*>& files = state.files;
  if (row.stamps.size() != files.size() || row.pointers.size() != files.size()) return false;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t size = files[i]->record.size();
    if (offset + size > row.images.size()) return false;
    const std::span<const std::uint8_t> image(row.images.data() + offset, size);
    offset += size;
    if (row.pointers[i] != 0 && !ReuseRecord(*files[i], row.pointers[i], row.stamps[i], image)) {
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (row.pointers[i] == 0) Clear(*files[i]);
  }
  return true;
}

// The row's ORDER values as they are now (the records are read into the buffers).
int KeysNow(ViewState& state, Row& row) {
  RowMaker maker = MakerFor(state);
  if (const int error = maker.Load(row.pointers, false); error != 0) return error;
  row.keys = maker.KeysOfBuffers();
  return 0;
}

bool CacheExpired(const ViewState& state) {
  if (state.buffer.timeout <= 0 || state.cache.rows.empty()) return false;
  const auto age = std::chrono::steady_clock::now() - state.cache.filled_at;
  return age > std::chrono::seconds(state.buffer.timeout);
}

// The boundary the next fetch in `direction` reads from; takes the pending start.
Boundary TakeStart(ViewState& state, int direction) {
  switch (state.pending) {
    case PendingStart::kAtSet:
      state.pending = PendingStart::kNone;
      state.cache.Clear();
      if (state.set_prefix.empty()) {
        return direction > 0 ? Boundary::BeforeAll() : Boundary::AfterAll();
      }
      return {Boundary::Edge::kPlace, state.set_prefix, {}, true};
    case PendingStart::kAtReset:
      state.pending = PendingStart::kNone;
      state.cache.Clear();
      return state.reset_place;
    case PendingStart::kNone:
      break;
  }
  return state.place;
}

void TrimBehind(ViewState& state, int direction) {
  RowCache& cache = state.cache;
  const auto keep = static_cast<std::int64_t>(state.buffer.KeptBehind());
  auto spare = [&](Row& row) {
    if (state.spare_rows.size() < kSpareRows) state.spare_rows.push_back(std::move(row));
  };
  if (direction > 0) {
    while (cache.at > keep) {
      spare(cache.rows.front());
      cache.rows.pop_front();
      --cache.at;
    }
  } else {
    while (static_cast<std::int64_t>(cache.rows.size()) - 1 - cache.at > keep) {
      spare(cache.rows.back());
      cache.rows.pop_back();
    }
  }
}

// Moves to the next row in `direction` without loading it: from the cache when it holds that
// row, else from the plan (reading `want` rows, at least a page). Sets `row` (null at the end) and
// `fresh` (the row was read from the plan just now). Returns 0 or the posted error.
int Advance(ViewState& state, int direction, std::size_t want, const Row*& row, bool& fresh) {
  row = nullptr;
  fresh = false;
  if (CacheExpired(state)) state.cache.Clear();
  const Boundary from = TakeStart(state, direction);
  RowCache& cache = state.cache;
  const std::int64_t next = cache.at + direction;
  const bool cached =
      !cache.rows.empty() && next >= 0 && next < static_cast<std::int64_t>(cache.rows.size());
  if (!cached) {
    std::vector<Row>& read = state.read_rows;
    read.clear();
    const std::size_t limit = std::max(want, state.buffer.ReadSize());
    // Rows read ahead of the one wanted keep their records, so that delivering them later reads
    // nothing while nothing changed; a SKIP's rows are passed over, never delivered.
    state.plan->KeepRecordsOfRows(want == 1 && limit > 1);
    if (const int error = state.plan->Read(from, direction, limit, read); error != 0) return error;
    const bool extends =
        !cache.rows.empty() &&
        cache.at == (direction > 0 ? static_cast<std::int64_t>(cache.rows.size()) - 1 : 0);
    if (!extends) cache.Clear();
    if (direction > 0) {
      for (Row& r : read) cache.rows.push_back(std::move(r));
      if (!extends) cache.at = -1;
    } else {
      for (Row& r : read) cache.rows.push_front(std::move(r));
      cache.at = extends ? cache.at + static_cast<std::int64_t>(read.size())
                         : static_cast<std::int64_t>(cache.rows.size());
    }
    const bool read_nothing = read.empty();
    read.clear();
    if (read.capacity() > kKeptReadCapacity) std::vector<Row>().swap(read);
    // Only a time-out reads the cache's age (BUFFER clears the cache when it sets one).
    if (state.buffer.timeout > 0) cache.filled_at = std::chrono::steady_clock::now();
    fresh = true;
    if (read_nothing) {
      cache.Clear();
      state.place = direction > 0 ? Boundary::AfterAll() : Boundary::BeforeAll();
      return 0;
    }
  }
  cache.at += direction;
  row = &cache.rows[static_cast<std::size_t>(cache.at)];
  state.place.SetAtRow(*row, false);
  return 0;
}

void Deliver(ViewState& state, const Row& row, int direction) {
  // The current row is for POSITION and the ORDER values: its records stay in the cache.
  if (!state.current) state.current.emplace();
  state.current->pointers = row.pointers;
  state.current->keys = row.keys;
  state.current->images.clear();
  state.current->stamps.clear();
  state.direction = direction;
  TrimBehind(state, direction);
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
  return out.size() == count && !out.empty() && out[0] > 0;
}

}  // namespace

std::size_t BufferSettings::ReadSize() const {
  if (!active()) return 1;
  return static_cast<std::size_t>(page_size) * static_cast<std::size_t>(1 + std::max(0, ahead));
}

std::size_t BufferSettings::KeptBehind() const {
  if (!active()) return 0;
  return static_cast<std::size_t>(page_size) * static_cast<std::size_t>(std::max(0, behind));
}

int Prepare(ViewState& state) {
  if (!state.needs_prepare) return 0;
  if (state.CompileError() != 0) {
    PostViewError(state.CompileError(), *state.view);
    return state.CompileError();
  }
  if (state.trace.into_files) SwitchDriverTraces(*state.view);
  int error = 0;
  std::unique_ptr<Plan> plan = ChoosePlan(state, error);
  if (error != 0) {
    StartOver(state);  // the next read prepares and starts again
    return error;
  }
  state.plan = std::move(plan);
  state.plan->ReuseRowsFrom(&state.spare_rows);
  state.plan_text = state.plan->Describe();
  state.plan_traced = false;
  state.needs_prepare = false;
  state.cache.Clear();
  // The pass goes on from the current row, placed by the ORDER now in force.
  if (state.current) {
    Row row = *state.current;
    if (KeysNow(state, row) == 0) {
      state.current = row;
      if (state.pending == PendingStart::kNone) state.place = Boundary::AtRow(row, false);
    }
    ClearError();
  }
  return 0;
}

int StartPass(ViewState& state, std::int32_t components) {
  const std::size_t count =
      components <= 0
          ? 0
          : std::min<std::size_t>(static_cast<std::size_t>(components), state.order.size());
  state.set_prefix.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& holder = state.order_holders[i];
    SortValue value = state.order[i].Evaluate();
    if (holder) {
      if (value.is_text) {
        value.text = *holder;
        while (!value.text.empty() && value.text.back() == ' ') value.text.pop_back();
      } else {
        value.number = std::strtod(holder->c_str(), nullptr);
      }
    }
    state.set_prefix.push_back(std::move(value));
  }
  state.pending = PendingStart::kAtSet;
  state.current.reset();
  state.cache.Clear();
  return 0;
}

int Fetch(ViewState& state, int direction) {
  ViewDesc& view = *state.view;
  if (!state.open) return NotOpen(state);
  if (const int error = Prepare(state); error != 0) return error;
  for (auto& holder : state.order_holders) holder.reset();
  for (int vanished = 0; vanished < kMaxVanishedRows; ++vanished) {
    const Row* row = nullptr;
    bool fresh = false;
    if (const int error = Advance(state, direction, 1, row, fresh); error != 0) return error;
    if (row == nullptr) {
      state.current.reset();
      state.watch = false;
      PostViewError(kErrorRecordNotAvailable, view);
      return kErrorRecordNotAvailable;
    }
    // A key walk that just read this very row left its records in the buffers.
    const bool in_buffers = fresh && state.plan_held != nullptr &&
                            *state.plan_held == row->pointers && !state.watch && !state.hold;
    const int error = in_buffers || ReuseRecords(state, *row) ? 0 : LoadRow(state, row->pointers);
    if (error == kErrorRecordNotFound) {
      // Deleted since it was cached: pass over it.
      state.cache.rows.erase(state.cache.rows.begin() + state.cache.at);
      if (direction > 0) --state.cache.at;
      continue;
    }
    if (error != 0) return error;
    Deliver(state, *row, direction);
    return 0;
  }
  PostViewError(kErrorRecordNotAvailable, view);
  return kErrorRecordNotAvailable;
}

int ResetToPosition(ViewState& state, std::string_view text, bool reget) {
  ViewDesc& view = *state.view;
  if (!state.open) return NotOpen(state);
  if (const int error = Prepare(state); error != 0) return error;
  Row row;
  if (!ParsePosition(text, view.Files().size(), row.pointers)) {
    PostViewError(kErrorRecordNotFound, view);
    return kErrorRecordNotFound;
  }
  if (KeysNow(state, row) != 0) {
    PostViewError(kErrorRecordNotFound, view);
    return kErrorRecordNotFound;
  }
  state.reset_place = Boundary::AtRow(row, true);
  state.pending = PendingStart::kAtReset;
  state.current.reset();
  state.cache.Clear();
  if (!reget) return 0;
  const Row* found = nullptr;
  bool fresh = false;
  if (const int error = Advance(state, 1, 1, found, fresh); error != 0) return error;
  if (found == nullptr || found->pointers != row.pointers) {
    state.pending = PendingStart::kAtReset;  // the pass still goes on from the saved place
    PostViewError(kErrorRecordNotFound, view);
    return kErrorRecordNotFound;
  }
  const Row delivered = *found;
  if (const int error = LoadRow(state, delivered.pointers); error != 0) return error;
  Deliver(state, delivered, 1);
  return 0;
}

int ResetFromFile(ViewState& state, FileDesc* file) {
  ViewDesc& view = *state.view;
  if (file == nullptr) {
    PostViewError(kErrorInvalidParameterCount, view);
    return kErrorInvalidParameterCount;
  }
  if (state.CompileError() != 0) return Prepare(state);
  // The place comes from the buffers as the caller left them: a preparation (after a FLUSH or a
  // new ORDER) re-reads the row last delivered into them.
  RowMaker maker = MakerFor(state);
  Boundary place{Boundary::Edge::kPlace, maker.KeysOfBuffers(), {}, true};
  if (file == view.primary) {
    place.pointers = {Pointer(*file)};
    ClearError();
  }
  state.current.reset();
  if (const int error = Prepare(state); error != 0) return error;
  state.reset_place = std::move(place);
  state.pending = PendingStart::kAtReset;
  state.current.reset();
  state.cache.Clear();
  return 0;
}

int SkipRows(ViewState& state, std::int32_t count) {
  if (!state.open) return NotOpen(state);
  if (const int error = Prepare(state); error != 0) return error;
  const int direction = count < 0 ? -state.direction : state.direction;
  std::int64_t left = std::abs(static_cast<std::int64_t>(count));
  while (left > 0) {
    const Row* row = nullptr;
    bool fresh = false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, kSkipReadSize));
    if (const int error = Advance(state, direction, want, row, fresh); error != 0) {
      return error;
    }
    if (row == nullptr) break;
    state.current = *row;
    TrimBehind(state, direction);
    --left;
  }
  return 0;
}

int GetByPointer(ViewState& state, std::int32_t pointer) {
  ViewDesc& view = *state.view;
  if (const int error = Prepare(state); error != 0) return error;
  Get(*view.primary, pointer);
  std::vector<Row> rows;
  RowMaker maker = MakerFor(state);
  if (ErrorCode() != 0 || maker.Expand(pointer, rows) != 0 || rows.empty()) {
    PostViewError(kErrorRecordNotFound, view);
    return kErrorRecordNotFound;
  }
  if (const int error = LoadRow(state, rows.front().pointers); error != 0) return error;
  state.pending = PendingStart::kNone;
  state.cache.Clear();
  state.place = Boundary::AtRow(rows.front(), false);
  Deliver(state, rows.front(), state.direction);
  return 0;
}

int CountRows(ViewState& state, std::int64_t& count) {
  count = 0;
  if (const int error = Prepare(state); error != 0) return error;
  if (!state.filter.IsCompiled() && state.view->joins.empty()) {
    // Every record is a row: the file's own count (no walked key leaves records out).
    count = Records(*state.view->primary);
    return ErrorCode();
  }
  return state.plan->Count(count);
}

void ForgetCurrent(ViewState& state) {
  if (!state.current) return;
  RowCache& cache = state.cache;
  if (cache.at >= 0 && cache.at < static_cast<std::int64_t>(cache.rows.size()) &&
      cache.rows[static_cast<std::size_t>(cache.at)].pointers == state.current->pointers) {
    cache.rows.erase(cache.rows.begin() + cache.at);
    if (state.direction > 0) --cache.at;
  } else {
    cache.Clear();
  }
  state.current.reset();
}

std::string PositionText(const Row& row) {
  std::string text;
  for (std::int32_t pointer : row.pointers) {
    if (!text.empty()) text += ',';
    text += std::to_string(pointer);
  }
  return text;
}

}  // namespace ordilan::view
