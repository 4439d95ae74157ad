/*
 * Routes file statements and VIEW statements to their drivers, and tracks this thread's read
 * batches. A FILE's registration is looked up by driver name once and cached in its statement
 * state. Dispatch then clears the error, counts the call, times it when tracing is on, and records
 * whether an error was posted. Each ReadBatch joins a thread-local list so that a ReadBatchPause
 * can end the active ones and restart them in nesting order. DispatchView finds and caches a
 * VIEW's entry on first use and drops it after CLOSE.
 */
#include "storage/dispatcher.h"

#include <algorithm>
#include <atomic>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/driver_trace.h"

namespace ordilan {
namespace {

// One engine for all threads, kept atomic so that any thread can read it without a lock.
std::atomic<ViewDriver*> view_engine{nullptr};

// The read batches open on this thread, outermost first (ReadBatchPause ends them all).
thread_local std::vector<ReadBatch*> open_batches;

const DriverRegistration* RegistrationOf(FileDesc& file) {
  // A miss leaves the cache null, so a driver registered later is still found on the next call. A
  // hit stays valid because the registry neither moves nor removes entries.
  if (file.statements.registration == nullptr) {
    file.statements.registration = FindDriver(file.driver_name);
  }
  return file.statements.registration;
}

// Operations the runtime answers itself for a driver that does not list them.
bool AnsweredByRuntime(OpCode op) {
  return op == OpCode::kQueryKey || op == OpCode::kQueryView || op == OpCode::kClear;
}

}  // namespace

std::string FileDisplayName(const FileDesc& file) {
  return file.name.empty() ? file.label : file.name;
}

void PostFileError(int code, const FileDesc& file) {
  PostError(code, &file, FileDisplayName(file));
}

FileDriver* DriverOf(FileDesc& file) {
  const DriverRegistration* registration = RegistrationOf(file);
  return registration == nullptr ? nullptr : registration->entry;
}

std::int32_t Dispatch(OpCode op, FileDesc& file, DriverArgs args) {
  ClearError();
  ++file.statements.calls;
  const DriverRegistration* registration = RegistrationOf(file);
  FileDriver* driver = registration == nullptr ? nullptr : registration->entry;
  if (driver == nullptr) {
    PostFileError(kErrorUnsupportedFunction, file);
    PostDriverError(0, "No file driver named '" + file.driver_name + "'");
    file.statements.last_call_failed = true;
    return 0;
  }
  // These operations return 0 before tracing and before last_call_failed is updated, so they leave
  // EOF and BOF as they were.
  if (AnsweredByRuntime(op) && !registration->Supports(op)) return 0;

  UpdateTraceSwitches(op, file, *registration);
  std::int32_t result = 0;
  if (file.statements.trace.enabled) {
    const std::int64_t start = TraceTimeNow();
    result = driver->Call(op, file, args);
    WriteCallTrace(op, file, args, TraceTimeNow() - start);
  } else {
    result = driver->Call(op, file, args);
  }
  // EOF and BOF follow this flag, so it comes from the error state the driver left, not from
  // `result`.
  file.statements.last_call_failed = ErrorCode() != 0;
  return result;
}

ReadBatch::ReadBatch(FileDesc& file) {
  Begin(file);
  // The batch joins the list even when its FILE has no driver, so that a pause still sees it.
  open_batches.push_back(this);
}

ReadBatch::ReadBatch(const std::vector<FileDesc*>& files) {
  for (FileDesc* file : files) {
    if (file != nullptr) Begin(*file);
  }
  open_batches.push_back(this);
}

void ReadBatch::Begin(FileDesc& file) {
  FileDriver* driver = DriverOf(file);
  if (driver == nullptr) return;
  driver->BeginReadBatch(file);
  // Only FILEs whose driver began a batch are remembered, so EndAll ends only what was begun.
  held_.emplace_back(driver, &file);
}

void ReadBatch::EndAll() {
  // Last taken, first let go.
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
    held->first->EndReadBatch(*held->second);
  }
}

void ReadBatch::BeginAgain() {
  for (auto& [driver, file] : held_) driver->BeginReadBatch(*file);
}

ReadBatch::~ReadBatch() {
  // Erasing first stops a pause from restarting this batch later. A paused batch already let go
  // when the pause began, so it is not ended twice.
  std::erase(open_batches, this);
  if (!paused_) EndAll();
}

ReadBatchPause::ReadBatchPause() {
  // Innermost first, as the batches would end on their own; one paused already stays as it is.
  for (auto batch = open_batches.rbegin(); batch != open_batches.rend(); ++batch) {
    // A batch paused by an enclosing pause is left to that pause, which alone restarts it.
    if ((*batch)->paused_) continue;
    (*batch)->EndAll();
    (*batch)->paused_ = true;
    paused_.push_back(*batch);
  }
}

ReadBatchPause::~ReadBatchPause() {
  // `paused_` was filled innermost first, so walking it backwards restarts the batches outermost
  // first, the order in which they began.
  for (auto batch = paused_.rbegin(); batch != paused_.rend(); ++batch) {
    // A batch that ended meanwhile (it was paused, so it let go of nothing) stays ended.
    if (std::find(open_batches.begin(), open_batches.end(), *batch) == open_batches.end() ||
        !(*batch)->paused_) {
      continue;
    }
    (*batch)->BeginAgain();
    (*batch)->paused_ = false;
  }
}

std::size_t OpenReadBatches() {
  return static_cast<std::size_t>(
      std::count_if(open_batches.begin(), open_batches.end(),
                    [](const ReadBatch* batch) { return !batch->paused_; }));
}

ChangeStamp StampOf(FileDesc& file) {
  FileDriver* driver = DriverOf(file);
  return driver == nullptr ? ChangeStamp::Unknown() : driver->StampOf(file);
}

bool ReuseRecord(FileDesc& file, std::int32_t pointer, const ChangeStamp& seen,
                 std::span<const std::uint8_t> image) {
  if (image.size() != file.record.size() || file.statements.trace.enabled) return false;
  FileDriver* driver = DriverOf(file);
  if (driver == nullptr || !driver->AdoptRecord(file, pointer, seen)) return false;
  std::copy(image.begin(), image.end(), file.record.begin());
  file.statements.last_call_failed = false;
  return true;
}

ViewDriver* QueryViewEntry(FileDesc& file) {
  // Dispatch gives 0 both when the runtime answers for a driver that does not list QUERY_VIEW and
  // when the driver has no view support; either way the VIEW engine serves.
  if (Dispatch(OpCode::kQueryView, file) == 0) return nullptr;
  FileDriver* driver = DriverOf(file);
  return driver == nullptr ? nullptr : driver->ViewEntry(file);
}

void SetViewEngine(ViewDriver* engine) { view_engine.store(engine); }
ViewDriver* CurrentViewEngine() { return view_engine.load(); }

std::int32_t DispatchView(OpCode op, ViewDesc& view, DriverArgs args) {
  ClearError();
  if (view.primary == nullptr) {
    PostError(kErrorInvalidRecordDeclaration);
    return 0;
  }
  if (view.entry == nullptr) {
    ViewDriver* own = QueryViewEntry(*view.primary);
    // An error from QUERY_VIEW returns before anything is cached, so the next statement asks
    // again.
    if (ErrorCode() != 0) return 0;
    view.entry = own != nullptr ? own : CurrentViewEngine();
    if (view.entry == nullptr) {
      PostFileError(kErrorUnsupportedFunction, *view.primary);
      return 0;
    }
  }
  const std::int32_t result = view.entry->Call(op, view, args);
  // Forgetting the entry after CLOSE makes the next statement on this VIEW choose its entry anew.
  if (op == OpCode::kClose) view.entry = nullptr;
  return result;
}

}  // namespace ordilan
