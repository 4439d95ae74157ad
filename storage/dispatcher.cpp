#include "storage/dispatcher.h"

#include <atomic>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/driver_trace.h"

namespace ordilan {
namespace {

std::atomic<ViewDriver*> view_engine{nullptr};

const DriverRegistration* RegistrationOf(FileDesc& file) {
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
  file.statements.last_call_failed = ErrorCode() != 0;
  return result;
}

ReadBatch::ReadBatch(FileDesc& file) { Begin(file); }

ReadBatch::ReadBatch(const std::vector<FileDesc*>& files) {
  for (FileDesc* file : files) {
    if (file != nullptr) Begin(*file);
  }
}

void ReadBatch::Begin(FileDesc& file) {
  FileDriver* driver = DriverOf(file);
  if (driver == nullptr) return;
  driver->BeginReadBatch(file);
  held_.emplace_back(driver, &file);
}

ReadBatch::~ReadBatch() {
  // Last taken, first let go.
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
    held->first->EndReadBatch(*held->second);
  }
}

ViewDriver* QueryViewEntry(FileDesc& file) {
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
    if (ErrorCode() != 0) return 0;
    view.entry = own != nullptr ? own : CurrentViewEngine();
    if (view.entry == nullptr) {
      PostFileError(kErrorUnsupportedFunction, *view.primary);
      return 0;
    }
  }
  const std::int32_t result = view.entry->Call(op, view, args);
  if (op == OpCode::kClose) view.entry = nullptr;
  return result;
}

}  // namespace ordilan
