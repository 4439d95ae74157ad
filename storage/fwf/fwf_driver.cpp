#include "storage/fwf/fwf_driver.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "runtime/error_state.h"
#include "storage/build_events.h"
#include "storage/dispatcher.h"
#include "storage/driver_trace.h"
#include "storage/fwf/copy.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/driver_ops.h"
#include "storage/fwf/dynamic_index.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/properties.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/registration.h"
#include "storage/fwf/table.h"
#include "storage/fwf/table_records.h"
#include "storage/fwf/transaction.h"
#include "storage/names.h"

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

FwfFileState* StateOf(FileDesc& file) {
  auto* state = dynamic_cast<FwfFileState*>(file.driver_state.get());
  return state != nullptr && state->store ? state : nullptr;
}

bool IsWriteOperation(Op op) { return OpHas(op, kOpWritesFile); }

// A dynamic index is built into its private store: for the file it is a reading operation.
bool Writes(Op op, DriverArgs args) {
  if (op == Op::kBuildKey) {
    const KeyDesc* key = args.Key(0);
    return key == nullptr || !key->IsDynamic();
  }
  return IsWriteOperation(op);
}

// The system's refusal of an open, as the driver reports it.
int OpenError(int error) {
  if (error == os::kSharingViolation || error == EACCES || error == EPERM) return 5;
  if (error == ENOENT) return 2;
  if (error == ENOTDIR) return 3;
  if (error == ENAMETOOLONG || error == EINVAL || error == EISDIR) return 45;
  return 300 + MapOsError(error);
}

os::Access AccessOf(std::int32_t mode) {
  switch (mode & 0x3) {
    case 1:
      return os::Access::kWrite;
    case 2:
      return os::Access::kReadWrite;
    default:
      return os::Access::kRead;
  }
}

os::Sharing SharingOf(std::int32_t mode) {
  switch (mode & 0x70) {
    case 0x10:
      return os::Sharing::kDenyAll;
    case 0x20:
      return os::Sharing::kDenyWrite;
    case 0x30:
      return os::Sharing::kDenyRead;
    default:
      return os::Sharing::kDenyNone;
  }
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

StoreOptions OptionsFor(os::FileSystem* fs, const FileDesc& file, const FwfFileName& name,
                        os::Access access, os::Sharing sharing, os::Disposition disposition) {
  StoreOptions options;
  options.access = access == os::Access::kWrite ? os::Access::kReadWrite : access;
  options.sharing = sharing;
  options.disposition = disposition;
  options.owner = file.owner;
  options.decide = MakeRecoveryDecision(fs, DirectoryOf(name.path));
  options.max_dirty_pages = MaxTransactionPages();
  // Another open may be committing: the header is read under the access lock, never before it.
  options.header_under_lock = sharing != os::Sharing::kDenyAll;
  return options;
}

// Writes a new table into the file `name` (created when missing). Used by CREATE, and by OPEN of
// a FILE with the CREATE attribute when its file or table is missing.
int CreateTable(os::FileSystem* fs, FileDesc& file, const FwfFileName& name,
                const TableDefinition& definition) {
  std::unique_ptr<PageStore> store;
  Status status =
      PageStore::Open(fs, name.path,
                      OptionsFor(fs, file, name, os::Access::kReadWrite, os::Sharing::kDenyNone,
                                 os::Disposition::kOpenOrCreate),
                      &store);
  if (status.Is(StatusKind::kIo)) return OpenError(status.number());
  if (int error = TableRecords::ErrorOf(status)) return error;
  FwfFileState creator;
  creator.store = std::move(store);
  if (int error = TableRecords::ErrorOf(creator.LockWriter())) return error;
  if (int error = TableRecords::ErrorOf(creator.store->Refresh())) return error;
  TableInfo existing;
  status = LoadTable(*creator.store, name.table, &existing);
  if (status.ok()) {
    // CREATE over an existing table empties it and takes the new definition.
    creator.table = existing;
    for (std::size_t key = 0; key < existing.definition.keys.size(); ++key) {
      creator.keys.emplace_back(creator.table.definition, key, creator.table.tables);
    }
    TableRecords records(creator, file);
    if (int error = records.Empty()) return error;
    if (!SameDefinition(existing.definition, definition)) {
      std::string record;
      for (std::uint16_t block = 0;
           creator.store->Get(DefinitionHeader(existing.number, block), &record).ok(); ++block) {
        creator.store->Erase(DefinitionHeader(existing.number, block)).IgnoreError();
      }
      for (std::size_t key = 0; key < 256; ++key) {
        creator.store->Erase(CountersHeader(existing.number, static_cast<std::uint8_t>(key)))
            .IgnoreError();
      }
      creator.store->Erase(CharTablesHeader(existing.number)).IgnoreError();
      creator.store->Erase(TableNameHeader(name.table)).IgnoreError();
      status = AddTable(*creator.store, name.table, definition, &existing);
    }
  } else if (status.Is(StatusKind::kNotFound)) {
    status = AddTable(*creator.store, name.table, definition, &existing);
  }
  if (status.ok()) status = creator.store->Commit();
  return TableRecords::ErrorOf(status);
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
  // Operations that need no open table.
  switch (op) {
    case Op::kOpen:
    case Op::kShare: {
      if (StateOf(file)) return *error = 52, 0;
      const std::int32_t mode = args.Number(0).value_or(op == Op::kShare ? 0x42 : 0x22);
      FwfFileName name;
      if (!SplitFileName(file.name, fs_, &name)) return *error = 45, 0;
      TableDefinition declared;
      if (!DefinitionFromDeclaration(file, &declared)) return *error = 47, 0;
      const os::Access access = AccessOf(mode);
      const os::Sharing sharing = SharingOf(mode);
      auto state = std::make_unique<FwfFileState>();
      state->name = name;
      state->read_only = access == os::Access::kRead;
      state->exclusive = sharing == os::Sharing::kDenyAll;
      Status status = PageStore::Open(
          fs_, name.path,
          OptionsFor(fs_, file, name, access, sharing, os::Disposition::kOpenExisting),
          &state->store);
      if (status.Is(StatusKind::kIo) && status.number() == ENOENT &&
          file.HasAttribute(kFileCreate)) {
        if ((*error = CreateTable(fs_, file, name, declared)) != 0) return 0;
        status = PageStore::Open(
            fs_, name.path,
            OptionsFor(fs_, file, name, access, sharing, os::Disposition::kOpenExisting),
            &state->store);
      }
      if (status.Is(StatusKind::kIo)) return *error = OpenError(status.number()), 0;
      if ((*error = TableRecords::ErrorOf(status)) != 0) return 0;
      if ((*error = TableRecords::ErrorOf(state->LockReader())) != 0) return 0;
      status = state->exclusive ? Status::Ok() : state->store->Refresh();
      if (status.ok()) status = LoadTable(*state->store, name.table, &state->table);
      state->UnlockAccess();
      if (status.Is(StatusKind::kNotFound) && file.HasAttribute(kFileCreate) && !state->read_only) {
        state->store.reset();
        if ((*error = CreateTable(fs_, file, name, declared)) != 0) return 0;
        return Serve(op, file, args, error);
      }
      if ((*error = TableRecords::ErrorOf(status, 2)) != 0) return 0;
      if (!SameDefinition(state->table.definition, declared)) return *error = 47, 0;
      AddDynamicIndexes(file, *state);
      for (std::size_t key = 0; key < state->table.definition.keys.size(); ++key) {
        state->keys.emplace_back(state->table.definition, key, state->table.tables);
      }
      file.driver_state = std::move(state);
      return 0;
    }
    case Op::kCreate: {
      if (StateOf(file)) return *error = 52, 0;
      FwfFileName name;
      if (!SplitFileName(file.name, fs_, &name)) return *error = 45, 0;
      TableDefinition declared;
      if (!DefinitionFromDeclaration(file, &declared)) return *error = 47, 0;
      *error = CreateTable(fs_, file, name, declared);
      return 0;
    }
    case Op::kRemove:
    case Op::kRename: {
      if (StateOf(file)) return *error = 52, 0;
      FwfFileName name;
      if (!SplitFileName(file.name, fs_, &name)) return *error = 45, 0;
      os::IoStatus io;
      if (op == Op::kRemove) {
        io = fs_->Delete(name.path);
      } else {
        FwfFileName target;
        const auto text = args.Text(0);
        if (!text || !SplitFileName(*text, fs_, &target)) return *error = 45, 0;
        io = fs_->Rename(name.path, target.path);
      }
      if (!io.ok()) *error = OpenError(io.error);
      return 0;
    }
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
      if (IsPropertyOperation(op) && StateOf(file) == nullptr) {
        return ServeProperty(op, file, nullptr, nullptr, args, error);
      }
      break;
  }

  FwfFileState* state = StateOf(file);
  if (state == nullptr) {
    if (op == Op::kEof || op == Op::kBof) return 1;
    return *error = 37, 0;
  }
  if (op == Op::kClose) {
    LeaveTransaction(file);
    file.driver_state.reset();
    return 0;
  }
  const bool writes = Writes(op, args);
  if (writes && state->read_only) return *error = 5, 0;
  if (op == Op::kBuildEvent) return RunPendingBuild(file, *state, error);
  if (IsBuildOperation(op) && state->build_by_events && !state->building && HasBuildEventPoster()) {
    // Remembered until the runtime answers the posted message with BUILDevent.
    if (state->pending_build) return *error = 92, 0;
    KeyDesc* key = args.Key(0);
    state->pending_build = PendingBuild{op, key, std::string(args.Text(1).value_or("")),
                                        std::string(args.Text(2).value_or(""))};
    if (PostBuildEvent(file)) return 0;
    state->pending_build.reset();  // no window to answer: build now
  }
  // The access lock for this operation; the first lock re-reads the header.
  const bool had_lock = state->writer || state->reader_slot >= 0;
  Status locked = writes ? state->LockWriter() : state->LockReader();
  if (!locked.ok()) return *error = 5, 0;
  if (!had_lock && !state->exclusive) {
    Status refreshed = state->store->Refresh();
    if (refreshed.Is(StatusKind::kNotFwf)) return state->UnlockAccess(), *error = 36, 0;
  }
  if (writes) JoinTransaction(file, *state);
  TableRecords records(*state, file);
  // A transaction that has changed too many pages to keep them in memory takes no more.
  const Status room = writes ? state->store->HasRoomForChanges() : Status::Ok();
  const std::int32_t result = room.ok()
                                  ? PerformOperation(fs_, op, file, *state, records, args, error)
                                  : (*error = TableRecords::ErrorOf(room), 0);
  if (writes && state->in_transaction && *error == 0 && (op == Op::kPack || op == Op::kBuildFile)) {
    state->truncate_at_commit = true;  // cut to the data end once the COMMIT has written
  }
  if (writes && !state->in_transaction) {
    if (*error == 0) {
      state->store->Erase(TransactionHeader()).IgnoreError();  // a finished transaction's marker
      Status committed = state->store->Commit();
      if (!committed.ok()) {
        *error = TableRecords::ErrorOf(committed);
        state->store->Rollback().IgnoreError();
      } else if (op == Op::kPack || op == Op::kBuildFile) {
        *error = TableRecords::ErrorOf(state->store->TruncateToDataEnd());
      }
    } else {
      state->store->Rollback().IgnoreError();
    }
  }
  state->UnlockAccess();
  return result;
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
