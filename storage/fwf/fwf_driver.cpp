#include "storage/fwf/fwf_driver.h"

#include <atomic>
#include <string>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/build_events.h"
#include "storage/dispatcher.h"
#include "storage/driver_trace.h"
#include "storage/fwf/copy.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/driver_ops.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/operation_access.h"
#include "storage/fwf/properties.h"
#include "storage/fwf/registration.h"
#include "storage/fwf/table_files.h"
#include "storage/fwf/table_records.h"
#include "storage/fwf/transaction.h"
#include "storage/names.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using Op = OpCode;

// The FILE this thread's driver call serves, for the trace note of a fatal check.
thread_local FileDesc* serving = nullptr;

void NoteCorruption(int check) {
  if (serving != nullptr) {
    WriteTraceNote(*serving, "Fernwood File Driver Error " + std::to_string(check));
  }
}

class Serving {
 public:
  explicit Serving(FileDesc& file) : previous_(serving) { serving = &file; }
  ~Serving() { serving = previous_; }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;

 private:
  FileDesc* previous_;
};

// Operations of this process that may have changed an FWF file (or what a FILE shows of one):
// counted before and after each, so that a stamp taken on any thread meanwhile differs from one
// taken before or after.
std::atomic<std::uint64_t> changes_made{0};

class ChangeInProgress {
 public:
  explicit ChangeInProgress(bool changes) : changes_(changes) {
    if (changes_) changes_made.fetch_add(1, std::memory_order_relaxed);
  }
  ~ChangeInProgress() {
    if (changes_) changes_made.fetch_add(1, std::memory_order_relaxed);
  }
  ChangeInProgress(const ChangeInProgress&) = delete;
  ChangeInProgress& operator=(const ChangeInProgress&) = delete;

 private:
  bool changes_;
};

// What the FILE's header check found (every commit, recovery and rollback of another open
// changes one of these) and what this process changed since.
ChangeStamp StampNow(const FwfFileState& state) {
  const FileHeader& header = state.store->header();
  return ChangeStamp::Of(std::uint64_t{header.change_count} << 32 | header.committed_end,
                         std::uint64_t{header.root_page} << 32 | header.shadow_end,
                         changes_made.load(std::memory_order_relaxed));
}

// Operations on whole files and transactions: each may change what a FILE shows.
bool ChangesFiles(Op op) {
  switch (op) {
    case Op::kOpen:
    case Op::kShare:
    case Op::kCreate:
    case Op::kRemove:
    case Op::kRename:
    case Op::kLogout:
    case Op::kCommit:
    case Op::kRollback:
    case Op::kCopy:
    case Op::kClose:
      return true;
    default:
      return false;
  }
}

FwfFileState* StateOf(FileDesc& file) {
  auto* state = dynamic_cast<FwfFileState*>(file.driver_state.get());
  return state != nullptr && state->store ? state : nullptr;
}

// A dynamic index is built into its private store: for the file it is a reading operation.
bool Writes(Op op, DriverArgs args) {
  if (op == Op::kBuildKey) {
    const KeyDesc* key = args.Key(0);
    return key == nullptr || !key->IsDynamic();
  }
  return OpHas(op, kOpWritesFile);
}

OperationAccess::Kind AccessKind(Op op, DriverArgs args) {
  if (!Writes(op, args)) return OperationAccess::Kind::kRead;
  return op == Op::kPack || op == Op::kBuildFile ? OperationAccess::Kind::kWriteWhole
                                                 : OperationAccess::Kind::kWrite;
}

}  // namespace

FwfDriver& TheFwfDriver() {
  static FwfDriver* driver = [] {
    static FwfDriver instance;
    RegisterDriver(FwfRegistration(&instance));
    SetCorruptionNote(NoteCorruption);
    return &instance;
  }();
  return *driver;
}

std::int32_t FwfDriver::Call(OpCode op, FileDesc& file, DriverArgs args) {
  Serving serving_file(file);
  int error = 0;
  const std::int32_t result = Serve(op, file, args, &error);
  if (error != 0) {
    PostFileError(error, file);
    return 0;
  }
  return result;
}

std::int32_t FwfDriver::Serve(OpCode op, FileDesc& file, DriverArgs args, int* error) {
  // (An operation on the open table counts as a change when it writes: ServeOpenTable.)
  const ChangeInProgress change(ChangesFiles(op));
  switch (op) {
    // Operations that need no open table.
    case Op::kOpen:
    case Op::kShare:
      if (StateOf(file)) return FailWith(error, kErrorFileAlreadyOpen);
      *error = OpenTable(fs_, file, args.Number(0).value_or(op == Op::kShare ? kDefaultShareMode
                                                                             : kDefaultOpenMode));
      return 0;
    case Op::kCreate:
      if (StateOf(file)) return FailWith(error, kErrorFileAlreadyOpen);
      *error = CreateTableFile(fs_, file);
      return 0;
    case Op::kRemove:
      if (StateOf(file)) return FailWith(error, kErrorFileAlreadyOpen);
      *error = RemoveTableFile(fs_, file);
      return 0;
    case Op::kRename:
      if (StateOf(file)) return FailWith(error, kErrorFileAlreadyOpen);
      *error = RenameTableFile(fs_, file, args.Text(0).value_or(""));
      return 0;
    case Op::kLogout:
      *error = BeginTransaction();
      return 0;
    case Op::kCommit:
      *error = CommitTransaction(fs_);
      return 0;
    case Op::kRollback:
      *error = RollbackTransaction();
      return 0;
    case Op::kQueryView:
    case Op::kQueryKey:
      return 0;
    case Op::kName:
      if (std::string* reply = args.Reply(0)) *reply = file.name;
      return 0;
    case Op::kSend:
      return SendMessage(file, StateOf(file), args, error);
    case Op::kCopy:
      *error = CopyFwfFile(fs_, file, StateOf(file), args.Text(0).value_or(""));
      return 0;
    default:
      break;
  }
  FwfFileState* state = StateOf(file);
  if (state == nullptr) {
    if (IsPropertyOperation(op)) return ServeProperty(op, file, nullptr, nullptr, args, error);
    if (op == Op::kEof || op == Op::kBof) return 1;
    return FailWith(error, kErrorFileNotOpen);
  }
  if (op == Op::kClose) {
    LeaveTransaction(file);
    file.driver_state.reset();
    return 0;
  }
  return ServeOpenTable(op, file, *state, args, error);
}

std::int32_t FwfDriver::ServeOpenTable(OpCode op, FileDesc& file, FwfFileState& state,
                                       DriverArgs args, int* error) {
  const OperationAccess::Kind kind = AccessKind(op, args);
  if (kind != OperationAccess::Kind::kRead && state.read_only) {
    return FailWith(error, kErrorAccessDenied);
  }
  if (op == Op::kBuildEvent) return RunPendingBuild(file, state, error);
  if (OpHas(op, kOpBuilds) && state.build_by_events && !state.building && HasBuildEventPoster()) {
    // Remembered until the runtime answers the posted message with BUILDevent.
    if (state.pending_build) return FailWith(error, kErrorBuildInProgress);
    KeyDesc* key = args.Key(0);
    state.pending_build = PendingBuild{op, key, std::string(args.Text(1).value_or("")),
                                       std::string(args.Text(2).value_or(""))};
    if (PostBuildEvent(file)) return 0;
    state.pending_build.reset();  // no window to answer: build now
  }
  const ChangeInProgress change(kind != OperationAccess::Kind::kRead);
  const OperationAccess access(file, state, kind, error);
  if (!access.granted()) return 0;
  TableRecords records(state, file);
  return PerformOperation(fs_, op, file, state, records, args, error);
}

void FwfDriver::BeginReadBatch(FileDesc& file) {
  if (FwfFileState* state = StateOf(file)) ++state->read_batches;
}

void FwfDriver::EndReadBatch(FileDesc& file) {
  FwfFileState* state = StateOf(file);
  if (state == nullptr || state->read_batches == 0) return;
  if (--state->read_batches == 0 && state->reader_slot >= 0) state->UnlockAccess();
}

ChangeStamp FwfDriver::StampOf(FileDesc& file) {
  const FwfFileState* state = StateOf(file);
  // Without the lock the header check's findings may be stale already.
  if (state == nullptr || (!state->exclusive && !state->writer && state->reader_slot < 0)) {
    return ChangeStamp::Unknown();
  }
  return StampNow(*state);
}

bool FwfDriver::AdoptRecord(FileDesc& file, std::int32_t pointer, const ChangeStamp& seen) {
  FwfFileState* state = StateOf(file);
  // What else a GET would do stays with a GET: a hold or watch to take, memos to read.
  if (state == nullptr || pointer <= 0 || !seen.known || state->hold_next || state->watch_next ||
      state->no_memo || !file.memos.empty()) {
    return false;
  }
  int error = 0;
  const OperationAccess access(file, *state, OperationAccess::Kind::kRead, &error);
  if (!access.granted() || !StampNow(*state).Matches(seen)) return false;
  state->current = static_cast<std::uint32_t>(pointer);
  return true;
}

std::int32_t FwfDriver::RunPendingBuild(FileDesc& file, FwfFileState& state, int* error) {
  if (!state.pending_build) return 0;
  const PendingBuild build = std::move(*state.pending_build);
  state.pending_build.reset();
  std::vector<DriverArg> list;
  if (build.key != nullptr) list.push_back(DriverArg::Key(*build.key));
  if (build.op == Op::kBuildDyn || build.op == Op::kBuildDynFilter) {
    list.push_back(DriverArg::Text(build.components));
  }
  if (build.op == Op::kBuildDynFilter) list.push_back(DriverArg::Text(build.filter));
  state.building = true;
  const std::int32_t result = Serve(build.op, file, DriverArgs(list), error);
  state.building = false;
  return result;
}

}  // namespace ordilan::fwf
