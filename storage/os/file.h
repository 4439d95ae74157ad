#pragma once
// The operating-system file layer: the only way the storage engine reaches files.
//
// A FileSystem opens files and deletes or renames them; a File reads and writes at explicit
// offsets, flushes, truncates and takes byte-range locks. Two implementations exist: the POSIX one
// (posix_file.h) and a fault-injecting twin (fault_file.h) for crash and I/O-error tests.
//
// Failures are values: every operation returns an IoStatus holding 0 or a POSIX errno value.
// A File is used by one thread at a time; separate Files may be used from separate threads.
//
// Locks are exclusive byte-range locks that conflict between any two opens of a file, whether in
// one process or in two (open file description semantics). A lock held by a File ends with
// Unlock or when the File is destroyed.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ordilan::os {

struct [[nodiscard]] IoStatus {
  int error = 0;  // POSIX errno; 0 when the operation succeeded
  bool ok() const { return error == 0; }
  static IoStatus Ok() { return {}; }
};

// What this open may do with the file.
enum class Access { kRead, kWrite, kReadWrite };

// What other opens (in this or another process) may do while this one is open. An open whose
// access or sharing conflicts with an existing open fails with kSharingViolation.
enum class Sharing {
  kDenyNone,   // others may read and write
  kDenyAll,    // others may do nothing
  kDenyWrite,  // others may read
  kDenyRead,   // others may write
};

enum class Disposition {
  kOpenExisting,  // fail with ENOENT when missing
  kOpenOrCreate,  // open, or create empty when missing
  kCreateAlways,  // create, replacing an existing file (emptied)
  kCreateNew,     // create; fail with EEXIST when present
};

// The errno value an open reports for a sharing violation.
inline constexpr int kSharingViolation = EBUSY;

// Reported by a non-waiting Lock when another open holds an overlapping lock.
inline constexpr int kLockBusy = EAGAIN;

class File {
 public:
  virtual ~File() = default;

  // Reads up to `size` bytes at `offset`; *read_bytes tells how many arrived (fewer at end of
  // file).
  virtual IoStatus ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                          std::size_t* read_bytes) = 0;
  // Writes all `size` bytes at `offset`, extending the file as needed.
  virtual IoStatus WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) = 0;
  // Makes every completed write durable.
  virtual IoStatus Flush() = 0;
  virtual IoStatus Truncate(std::uint64_t size) = 0;
  virtual IoStatus Size(std::uint64_t* size) = 0;
  // Takes an exclusive lock on [offset, offset + length). Without `wait` a held range fails at
  // once with kLockBusy; with it the call blocks until the range is free.
  virtual IoStatus Lock(std::uint64_t offset, std::uint64_t length, bool wait) = 0;
  virtual IoStatus Unlock(std::uint64_t offset, std::uint64_t length) = 0;
  // A hint that [offset, offset + length) will be read soon, so the system may start fetching it
  // at once. Files without such a notion ignore it.
  virtual void WillRead(std::uint64_t offset, std::uint64_t length) {
    (void)offset;
    (void)length;
  }
  // A read-only view of the file's first `length` bytes that shows at once what any open of the
  // file (in any process on this machine) writes there, so that they can be looked at without a
  // system call. Null where the file gives none: another implementation, a file system shared
  // over a network (whose other machines would not show through), a file shorter than `length`.
  // Valid while the File lives. Read it only through CopyFromView: another program may cut the
  // file below `length` at any moment, and touching the view of a cut file raises a bus error.
  virtual const std::uint8_t* MapHead(std::size_t length) {
    (void)length;
    return nullptr;
  }
};

// Copies `size` bytes of a view MapHead gave into `out`. False, with `out` partly written, when
// the file no longer holds those bytes (another program cut it): the bus error that touching them
// raises ends the copy instead of the process. Safe from any thread.
bool CopyFromView(void* out, const std::uint8_t* view, std::size_t size);

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual IoStatus Open(const std::string& path, Access access, Sharing sharing,
                        Disposition disposition, std::unique_ptr<File>* file) = 0;
  virtual IoStatus Delete(const std::string& path) = 0;
  // Replaces `to` atomically, keeping the permission bits `to` had (a file the user made private
  // stays private when a rewrite replaces it). The new name is durable only once the directory is
  // flushed.
  virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries (names created, renamed or removed in it) durable. A file
  // system that cannot flush a directory reports success.
  virtual IoStatus FlushDirectory(const std::string& directory) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
};

// The directory that holds `path`: everything before its last '/', or "." when it has none.
inline std::string ParentDirectory(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames `from` over `to` and flushes the directory of `to`, so that the new name survives a
// power loss once this returns success.
inline IoStatus DurableRename(FileSystem* fs, const std::string& from, const std::string& to) {
  if (IoStatus status = fs->Rename(from, to); !status.ok()) return status;
  return fs->FlushDirectory(ParentDirectory(to));
}

// The process's real file system (POSIX). Never null; lives for the whole run.
FileSystem* DefaultFileSystem();

}  // namespace ordilan::os
