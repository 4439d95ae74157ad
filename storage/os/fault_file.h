#pragma once
// A fault-injecting file system for crash and I/O-error tests. It wraps another FileSystem (the
// real one, on temporary files) and counts every write, truncate and flush of every file it opened
// ("write operations", numbered from 1 after Arm).
//
//   ArmFailure(n, persistent)  the n-th write operation fails with EIO; a transient failure
//                              affects that operation only, a persistent one every later write
//                              operation as well. Reads keep working.
//   ArmCrash(n)                at the n-th write operation the machine "stops": that operation and
//                              every later one, reads included, fail with EIO until Restart.
//   Restart(mode, seed)        after a crash: every file returns to what the last flush of it made
//                              durable. kDropUnflushed loses every write since that flush (as
//                              LevelDB's fault injection test does); kKeepRandomSubset keeps each
//                              such write or truncate with probability 1/2, in its original order,
//                              as a disk that reorders its cache might. Then the faults are
//                              disarmed. Files opened before the crash stay unusable.
//
// A rename counts as a write operation and stays undone by a crash until its directory is flushed
// (FlushDirectory, another write operation): Restart moves the file back to its old name and gives
// a replaced target its old bytes again. kKeepRandomSubset keeps a random number of the oldest
// unflushed renames, since a journal keeps them in order. Replaced targets are read from the real
// file system, whatever the base.
//
// The wrapper keeps what it needs to undo unflushed writes per path, so closing and reopening a
// file between operations behaves as on a real disk. Not thread-safe: one test thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/os/file.h"

namespace ordilan::os {

class FaultFileSystem final : public FileSystem {
 public:
  enum class RestartMode { kDropUnflushed, kKeepRandomSubset };

  // With `sync_base` false, flushes are only recorded, not passed to the base file system: the
  // simulated disk is the only one that matters, and tests run faster.
  explicit FaultFileSystem(FileSystem* base, bool sync_base = true)
      : base_(base), sync_base_(sync_base) {}

  void ArmFailure(int nth, bool persistent);
  void ArmCrash(int nth);
  void Disarm();
  // Reverts unflushed writes as `mode` says and disarms. Returns false if a file could not be
  // restored (a test setup fault).
  [[nodiscard]] bool Restart(RestartMode mode, std::uint32_t seed = 0);

  // Write operations counted since the last Arm, Disarm or Restart.
  int operations() const { return operations_; }
  bool crashed() const { return crashed_; }

  IoStatus Open(const std::string& path, Access access, Sharing sharing, Disposition disposition,
                std::unique_ptr<File>* file) override;
  IoStatus Delete(const std::string& path) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus FlushDirectory(const std::string& directory) override;
  bool Exists(const std::string& path) override { return base_->Exists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }

 private:
  friend class FaultFile;

  // One unflushed change of a file, with what it replaced.
  struct Change {
    bool truncate = false;
    std::uint64_t offset = 0;          // write offset, or the new size of a truncate
    std::vector<std::uint8_t> bytes;   // bytes written
    std::vector<std::uint8_t> before;  // bytes they replaced (within the old size)
    std::uint64_t size_before = 0;
  };

  // A rename whose directory was not flushed since, with the target it replaced.
  struct PendingRename {
    std::string from;
    std::string to;
    bool replaced = false;
    std::vector<std::uint8_t> replaced_bytes;
  };

  bool UndoRename(const PendingRename& rename);

  // Decides the fate of the next write operation: 0 to go ahead, or the errno to fail with.
  int NextOperation();
  bool Down() const { return crashed_; }
  void Record(const std::string& path, Change change) {
    unflushed_[path].push_back(std::move(change));
  }
  void Flushed(const std::string& path) { unflushed_.erase(path); }

  FileSystem* base_;
  bool sync_base_;
  int operations_ = 0;
  int fail_at_ = 0;
  bool fail_persistent_ = false;
  bool failing_ = false;
  int crash_at_ = 0;
  bool crashed_ = false;
  std::uint64_t epoch_ = 0;  // bumped by Restart; files of an older epoch stay dead
  std::map<std::string, std::vector<Change>> unflushed_;
  std::vector<PendingRename> renames_;  // oldest first
};

}  // namespace ordilan::os
