/*
 * Copies an FWF file to a new name by writing a temporary file beside the target, flushing it, and
 * renaming it over the target. CopyFwfFile picks the source: the FILE's own store when it is open,
 * or a read-only open made here otherwise. Either way the source is read under a reader lock.
 * CopyInto then creates the temporary, fills it with CopyBytes, checks that no open holds the
 * target, and renames. Any failure after the temporary is created deletes it.
 */
#include "storage/fwf/copy.h"

#include <unistd.h>

#include <atomic>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/fwf/table.h"
#include "storage/fwf/table_records.h"

namespace ordilan::fwf {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;

int SystemError(int error) { return HostErrorCode(MapOsError(error)); }

// A refusal to create or replace the target.
int TargetError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case os::kSharingViolation:
      return kErrorAccessDenied;
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return kErrorInvalidFilename;
    default:
      return SystemError(error);
  }
}

// Copies [0, size) of `source` into `target` and makes it durable.
os::IoStatus CopyBytes(os::File& source, os::File& target, std::uint64_t size) {
  std::vector<char> buffer(kCopyChunk);
  // A short read advances `at` only by what arrived, and the next pass asks for the rest. With
  // size 0 nothing is read and only the flush runs.
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, size - at));
    std::size_t got = 0;
    if (os::IoStatus io = source.ReadAt(at, buffer.data(), want, &got); !io.ok()) return io;
    if (got == 0) break;  // the source ended early: copy what it holds
    if (os::IoStatus io = target.WriteAt(at, buffer.data(), got); !io.ok()) return io;
    at += got;
  }
  return target.Flush();
}

// Writes the whole source to a new temporary file beside `target_path` and renames it over the
// target. The source stays read-locked by the caller throughout.
int CopyInto(os::FileSystem* fs, os::File& source, const std::string& target_path) {
  std::uint64_t size = 0;
  if (os::IoStatus io = source.Size(&size); !io.ok()) return SystemError(io.error);
  // The pid keeps processes apart, and the shared atomic counter keeps concurrent copies within
  // one process apart.
  static std::atomic<std::uint32_t> counter{0};
  std::string temporary;
  std::unique_ptr<os::File> copy;
  os::IoStatus created;
  // Only EEXIST tries another name. Any other result, or a 100th collision, leaves the loop with
  // `created` holding it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        target_path + ".~copy-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    created = fs->Open(temporary, os::Access::kReadWrite, os::Sharing::kDenyAll,
                       os::Disposition::kCreateNew, &copy);
    if (created.error != EEXIST) break;
  }
  if (!created.ok()) return TargetError(created.error);
  os::IoStatus io = CopyBytes(source, *copy, size);
  copy.reset();
  int error = io.ok() ? 0 : SystemError(io.error);
  if (error == 0 && fs->Exists(target_path)) {
    // Never pull a file from under another open of it (or from under the source itself).
    std::unique_ptr<os::File> existing;
    // A kDenyAll open fails with a sharing violation while any other open holds the target,
    // including the source itself, and that maps to access denied. ENOENT means the target
    // vanished, which is no obstacle. `existing` closes at the end of this scope, before the
    // rename.
    io = fs->Open(target_path, os::Access::kRead, os::Sharing::kDenyAll,
                  os::Disposition::kOpenExisting, &existing);
    if (!io.ok() && io.error != ENOENT) error = TargetError(io.error);
  }
  if (error == 0) {
    io = os::DurableRename(fs, temporary, target_path);
    if (!io.ok()) error = TargetError(io.error);
  }
  if (error != 0) (void)fs->Delete(temporary);
  return error;
}

}  // namespace

int CopyFwfFile(os::FileSystem* fs, FileDesc& file, FwfFileState* state, std::string_view target) {
  FwfFileName target_name;
  if (!SplitFileName(target, fs, &target_name)) return kErrorInvalidFilename;
  if (state != nullptr) {
    // If no lock was held before and the open is not exclusive, the store is refreshed after
    // locking, since other opens may have committed meanwhile.
    const bool had_lock = state->writer || state->reader_slot >= 0;
    if (!state->LockReader().ok()) return kErrorAccessDenied;
    if (!had_lock && !state->exclusive) (void)state->store->Refresh();
    const int error = CopyInto(fs, *state->store->file(), target_name.path);
    // The lock is released whether or not the copy succeeded.
    state->UnlockAccess();
    return error;
  }
  FwfFileName source_name;
  if (!SplitFileName(file.name, fs, &source_name)) return kErrorInvalidFilename;
  FwfFileState reader;
  StoreOptions options;
  options.access = os::Access::kRead;
  options.sharing = os::Sharing::kDenyNone;
  options.owner = file.owner;
  Status status = PageStore::Open(fs, source_name.path, options, &reader.store);
  // I/O failures of the open are mapped here. Any other failed status goes to
  // TableRecords::ErrorOf.
  if (status.Is(StatusKind::kIo)) {
    if (status.number() == ENOENT) return kErrorFileNotFound;
    return status.number() == os::kSharingViolation ? kErrorAccessDenied
                                                    : SystemError(status.number());
  }
  if (int error = TableRecords::ErrorOf(status)) return error;
  if (!reader.LockReader().ok()) return kErrorAccessDenied;
  (void)reader.store->Refresh();
  const int error = CopyInto(fs, *reader.store->file(), target_name.path);
  reader.UnlockAccess();
  return error;
}

}  // namespace ordilan::fwf
