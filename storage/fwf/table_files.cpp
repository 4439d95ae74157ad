/*
 * Carries out OPEN, SHARE, CREATE, REMOVE and RENAME for a FILE by turning its name and
 * declaration into a page store and a loaded table. An open splits the name, builds the declared
 * definition, opens the store with access and sharing taken from the mode, and under the reader
 * lock refreshes and loads the table; with the CREATE attribute a missing file or table goes
 * through CreateTable and the open is retried once. CreateTable takes the writer lock, empties an
 * existing table or adds a new one, and commits. Refusals of an open map through OpenError, other
 * store statuses through TableRecords::ErrorOf, and only a fully successful open leaves an
 * FwfFileState in the FILE.
 */
#include "storage/fwf/table_files.h"

#include <cerrno>
#include <memory>
#include <string>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/fwf/dynamic_index.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/table.h"
#include "storage/fwf/table_records.h"
#include "storage/fwf/transaction.h"

namespace ordilan::fwf {
namespace {

// The system's refusal of an open, as the driver reports it.
int OpenError(int error) {
  // Sharing violations and permission refusals all post access denied; three other errno values
  // get their own codes, and anything else goes through the host error mapping.
  if (error == os::kSharingViolation || error == EACCES || error == EPERM) {
    return kErrorAccessDenied;
  }
  if (error == ENOENT) return kErrorFileNotFound;
  if (error == ENOTDIR) return kErrorPathNotFound;
  if (error == ENAMETOOLONG || error == EINVAL || error == EISDIR) return kErrorInvalidFilename;
  return HostErrorCode(MapOsError(error));
}

// Only the low two bits count: 1 is write, 2 is read and write, 0 and 3 are read. Example: mode
// 0x42 gives 0x42 & 3 = 2, read and write.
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

// Bits 0x70 pick the sharing: 0x10 deny all, 0x20 deny write, 0x30 deny read, and 0x00 or 0x40 to
// 0x70 deny none. Example: mode 0x42 gives 0x40, deny none.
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

// The part before the last '/', or "." when there is none; "data/x.FWF" gives "data". The recovery
// decision is made for this directory.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

StoreOptions OptionsFor(os::FileSystem* fs, const FileDesc& file, const FwfFileName& name,
                        os::Access access, os::Sharing sharing, os::Disposition disposition) {
  StoreOptions options;
  // A write-only mode opens the store for reading and writing; the other access modes pass
  // unchanged.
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

// Drops what a table of another definition left behind under its number and name, and adds the
// table anew with `definition`.
Status ReplaceDefinition(PageStore& store, const std::string& name, const TableInfo& existing,
                         const TableDefinition& definition, TableInfo* replaced) {
  std::string record;
  // Definition blocks are numbered from 0 and erased until the first number Get cannot find.
  for (std::uint16_t block = 0; store.Get(DefinitionHeader(existing.number, block), &record).ok();
       ++block) {
    store.Erase(DefinitionHeader(existing.number, block)).IgnoreError();
  }
  // Every byte-sized counter selector is tried, so counters of an old definition with more keys go
  // too, as does the record counter whose selector is also a byte; erasing one that is missing is
  // ignored.
  for (std::size_t key = 0; key < 256; ++key) {
    store.Erase(CountersHeader(existing.number, static_cast<std::uint8_t>(key))).IgnoreError();
  }
  store.Erase(CharTablesHeader(existing.number)).IgnoreError();
  store.Erase(TableNameHeader(name)).IgnoreError();
  // The name record was erased above, so AddTable writes the table afresh with a newly issued
  // number.
  return AddTable(store, name, definition, replaced);
}

// Writes a new table into the file `name` (created when missing). Used by CREATE, and by OPEN of
// a FILE with the CREATE attribute when its file or table is missing.
int CreateTable(os::FileSystem* fs, FileDesc& file, const FwfFileName& name,
                const TableDefinition& definition) {
  // Read and write, deny none and open-or-create, so a missing file is made here rather than
  // reported.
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
  // The header and tables are refreshed only once the writer lock is held, so a commit by another
  // open is seen before the table is looked up.
  if (int error = TableRecords::ErrorOf(creator.LockWriter())) return error;
  if (int error = TableRecords::ErrorOf(creator.store->Refresh())) return error;
  TableInfo existing;
  status = LoadTable(*creator.store, name.table, &existing);
  if (status.ok()) {
    // CREATE over an existing table empties it and takes the new definition.
    creator.table = existing;
    // The creator's key objects are built from the existing definition before TableRecords works
    // on this state.
    for (std::size_t key = 0; key < existing.definition.keys.size(); ++key) {
      creator.keys.emplace_back(creator.table.definition, key, creator.table.tables);
    }
    TableRecords records(creator, file);
    // Emptying runs under the old table number and definition, before any replacement.
    if (int error = records.Empty()) return error;
    if (!SameDefinition(existing.definition, definition)) {
      TableInfo replaced;
      // Only a definition that differs beyond the PRIMARY bits is replaced; otherwise the emptied
      // table keeps its number and definition.
      status = ReplaceDefinition(*creator.store, name.table, existing, definition, &replaced);
    }
  } else if (status.Is(StatusKind::kNotFound)) {
    status = AddTable(*creator.store, name.table, definition, &existing);
  }
  // One commit covers emptying, replacing or adding; when a step failed no commit is made here.
  if (status.ok()) status = creator.store->Commit();
  return TableRecords::ErrorOf(status);
}

// The FILE's file and table name, and its declared definition.
int NameAndDefinition(os::FileSystem* fs, const FileDesc& file, FwfFileName* name,
                      TableDefinition* declared) {
  if (!SplitFileName(file.name, fs, name)) return kErrorInvalidFilename;
  if (!DefinitionFromDeclaration(file, declared)) return kErrorInvalidRecordDeclaration;
  return kErrorNone;
}

int OpenTableOnce(os::FileSystem* fs, FileDesc& file, std::int32_t mode, bool may_create) {
  FwfFileName name;
  TableDefinition declared;
  if (int error = NameAndDefinition(fs, file, &name, &declared)) return error;
  const os::Access access = AccessOf(mode);
  const os::Sharing sharing = SharingOf(mode);
  // Only the first pass may create: the retry after creating passes false, so a table still
  // missing then is reported instead of looping.
  const bool creates = may_create && file.HasAttribute(kFileCreate);
  auto state = std::make_unique<FwfFileState>();
  state->name = name;
  state->read_only = access == os::Access::kRead;
  state->exclusive = sharing == os::Sharing::kDenyAll;
  const StoreOptions options =
      OptionsFor(fs, file, name, access, sharing, os::Disposition::kOpenExisting);
  // An existing file only; when it is missing and the FILE may create, the file is created and the
  // same open is tried again.
  Status status = PageStore::Open(fs, name.path, options, &state->store);
  if (status.Is(StatusKind::kIo) && status.number() == ENOENT && creates) {
    if (int error = CreateTable(fs, file, name, declared)) return error;
    status = PageStore::Open(fs, name.path, options, &state->store);
  }
  if (status.Is(StatusKind::kIo)) return OpenError(status.number());
  if (int error = TableRecords::ErrorOf(status)) return error;
  // The reader lock covers the refresh and the load and is released just after, before any return
  // or creation.
  if (int error = TableRecords::ErrorOf(state->LockReader())) return error;
  // With deny-all sharing the header is not read under the lock and no other open shares the file,
  // so no refresh is made.
  status = state->exclusive ? Status::Ok() : state->store->Refresh();
  if (status.ok()) status = LoadTable(*state->store, name.table, &state->table);
  state->UnlockAccess();
  // A read-only open never creates. The store is closed first so CreateTable opens the file
  // itself, then the whole open runs again.
  if (status.Is(StatusKind::kNotFound) && creates && !state->read_only) {
    state->store.reset();
    if (int error = CreateTable(fs, file, name, declared)) return error;
    return OpenTableOnce(fs, file, mode, /*may_create=*/false);
  }
  // A table still not found here posts file not found.
  if (int error = TableRecords::ErrorOf(status, kErrorFileNotFound)) return error;
  if (!SameDefinition(state->table.definition, declared)) return kErrorInvalidRecordDeclaration;
  AddDynamicIndexes(file, *state);
  // One key object per key of the loaded definition, built after AddDynamicIndexes has run on this
  // state.
  for (std::size_t key = 0; key < state->table.definition.keys.size(); ++key) {
    state->keys.emplace_back(state->table.definition, key, state->table.tables);
  }
  // The FILE owns the state only on success; every earlier return drops it and closes its store.
  file.driver_state = std::move(state);
  return kErrorNone;
}

}  // namespace

int OpenTable(os::FileSystem* fs, FileDesc& file, std::int32_t mode) {
  return OpenTableOnce(fs, file, mode, /*may_create=*/true);
}

int CreateTableFile(os::FileSystem* fs, FileDesc& file) {
  FwfFileName name;
  TableDefinition declared;
  if (int error = NameAndDefinition(fs, file, &name, &declared)) return error;
  // CREATE leaves the FILE without an open table; only the store written by CreateTable is
  // touched.
  return CreateTable(fs, file, name, declared);
}

int RemoveTableFile(os::FileSystem* fs, const FileDesc& file) {
  FwfFileName name;
  if (!SplitFileName(file.name, fs, &name)) return kErrorInvalidFilename;
  // The whole file is deleted, every table in it; the table part of the name plays no part.
  const os::IoStatus io = fs->Delete(name.path);
  return io.ok() ? kErrorNone : OpenError(io.error);
}

int RenameTableFile(os::FileSystem* fs, const FileDesc& file, std::string_view new_name) {
  FwfFileName name;
  FwfFileName target;
  if (!SplitFileName(file.name, fs, &name) || !SplitFileName(new_name, fs, &target)) {
    return kErrorInvalidFilename;
  }
  // The target name is split too, so it gets the default extension; only the file is renamed, its
  // table part is not used.
  const os::IoStatus io = fs->Rename(name.path, target.path);
  return io.ok() ? kErrorNone : OpenError(io.error);
}

}  // namespace ordilan::fwf
