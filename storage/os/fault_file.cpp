/*
 * Wraps a base file system so tests can fail or "crash" write operations and then roll files back.
 * Each FaultFile forwards calls to its base file. Before a write or truncate reaches the base, it
 * saves the old size and the bytes about to be replaced in a Change, filed per path in the owner's
 * unflushed_. A flush drops that path's list. NextOperation counts every write, truncate, flush,
 * rename, delete and directory flush, and decides whether it fails. Restart replays the saved old
 * bytes in reverse, undoes unflushed renames, and bumps the epoch so that older handles stay dead.
 */
#include "storage/os/fault_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace ordilan::os {

class FaultFile final : public File {
 public:
  // Captures the owner's epoch at open time. Once Restart bumps the owner's epoch, this handle
  // fails every call.
  FaultFile(FaultFileSystem* owner, std::string path, std::unique_ptr<File> base)
      : owner_(owner), path_(std::move(path)), base_(std::move(base)), epoch_(owner->epoch_) {}

  // Clears the count first, so a caller sees zero bytes on EIO. Reads are not counted and only
  // fail after a crash.
  IoStatus ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                  std::size_t* read_bytes) override {
    *read_bytes = 0;
    if (Dead()) return IoStatus{EIO};
    return base_->ReadAt(offset, buffer, size, read_bytes);
  }

  IoStatus WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    if (Dead()) return IoStatus{EIO};
    // Counting comes before anything touches the file. A failed or crashing write therefore
    // neither changes the base nor records a Change.
    if (int error = owner_->NextOperation(); error != 0) return IoStatus{error};
    FaultFileSystem::Change change;
    change.offset = offset;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    change.bytes.assign(in, in + size);
    // The old bytes must be read before the base write overwrites them. Restart writes them back
    // to undo the change.
    if (IoStatus status = Capture(offset, size, &change); !status.ok()) return status;
    if (IoStatus status = base_->WriteAt(offset, buffer, size); !status.ok()) return status;
    // Recorded only after the base write succeeded, so Restart never undoes a write that did not
    // happen.
    owner_->Record(path_, std::move(change));
    return IoStatus::Ok();
  }

  IoStatus Flush() override {
    if (Dead()) return IoStatus{EIO};
    if (int error = owner_->NextOperation(); error != 0) return IoStatus{error};
    if (owner_->sync_base_) {
      if (IoStatus status = base_->Flush(); !status.ok()) return status;
    }
    // From here on, the path's earlier changes can no longer be undone: they count as durable.
    owner_->Flushed(path_);
    return IoStatus::Ok();
  }

  IoStatus Truncate(std::uint64_t size) override {
    if (Dead()) return IoStatus{EIO};
    if (int error = owner_->NextOperation(); error != 0) return IoStatus{error};
    FaultFileSystem::Change change;
    change.truncate = true;
    change.offset = size;
    // SIZE_MAX asks Capture for every byte from the new size to the old end. For example,
    // truncating a 6-byte file to 1 saves 5 bytes and size_before 6.
    if (IoStatus status = Capture(size, SIZE_MAX, &change); !status.ok()) return status;
    if (IoStatus status = base_->Truncate(size); !status.ok()) return status;
    owner_->Record(path_, std::move(change));
    return IoStatus::Ok();
  }

  IoStatus Size(std::uint64_t* size) override {
    if (Dead()) return IoStatus{EIO};
    return base_->Size(size);
  }

  IoStatus Lock(std::uint64_t offset, std::uint64_t length, bool wait) override {
    if (Dead()) return IoStatus{EIO};
    return base_->Lock(offset, length, wait);
  }

  IoStatus Unlock(std::uint64_t offset, std::uint64_t length) override {
    if (Dead()) return IoStatus{EIO};
    return base_->Unlock(offset, length);
  }

 private:
  // Dead while the machine is down, and for handles opened before the last Restart.
  bool Dead() const { return owner_->Down() || epoch_ != owner_->epoch_; }

  // Saves the old size and the bytes in [offset, offset + size) that exist now.
  IoStatus Capture(std::uint64_t offset, std::size_t size, FaultFileSystem::Change* change) {
    if (IoStatus status = base_->Size(&change->size_before); !status.ok()) return status;
    // Writing at or past the old end replaces nothing. Only size_before matters then, and a later
    // undo truncates back to it.
    if (offset >= change->size_before) return IoStatus::Ok();
    std::size_t existing =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, change->size_before - offset));
    change->before.resize(existing);
    std::size_t got = 0;
    IoStatus status = base_->ReadAt(offset, change->before.data(), existing, &got);
    // Keeps only the bytes actually read, so an undo writes back no more than existed.
    change->before.resize(got);
    return status;
  }

  FaultFileSystem* owner_;
  std::string path_;
  std::unique_ptr<File> base_;
  std::uint64_t epoch_;
};

// Arming starts the count from zero again, and arming one fault clears the other.
void FaultFileSystem::ArmFailure(int nth, bool persistent) {
  Disarm();
  fail_at_ = nth;
  fail_persistent_ = persistent;
}

void FaultFileSystem::ArmCrash(int nth) {
  Disarm();
  crash_at_ = nth;
}

void FaultFileSystem::Disarm() {
  operations_ = 0;
  fail_at_ = 0;
  failing_ = false;
  crash_at_ = 0;
}

// The crash test uses >=, so the crashing operation and every later one fail. crashed_ persists,
// since Disarm does not clear it; only Restart does. A failure hits only the operation numbered
// exactly fail_at_. A persistent failure then sets failing_, which fails everything after it until
// Disarm.
int FaultFileSystem::NextOperation() {
  ++operations_;
  if (crash_at_ != 0 && operations_ >= crash_at_) crashed_ = true;
  if (crashed_) return EIO;
  if (failing_) return EIO;
  if (fail_at_ != 0 && operations_ == fail_at_) {
    failing_ = fail_persistent_;
    return EIO;
  }
  return 0;
}

bool FaultFileSystem::Restart(RestartMode mode, std::uint32_t seed) {
  std::mt19937 random(seed);
  bool restored = true;
  for (auto& [path, changes] : unflushed_) {
    std::unique_ptr<File> file;
    if (!base_
             ->Open(path, Access::kReadWrite, Sharing::kDenyNone, Disposition::kOpenOrCreate, &file)
             .ok()) {
      restored = false;
      continue;
    }
    // Back to the flushed state: undo newest first ...
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
      // Each undo writes back the saved bytes and then restores the old size. For example, suppose
      // "AAAA" is flushed, then WriteAt(2, "BBBB") and Truncate(1) follow. Undoing the truncate
      // gives "AABBBB". Undoing the write gives "AAAABB", and truncating to 4 gives "AAAA".
      restored &= file->WriteAt(change->offset, change->before.data(), change->before.size()).ok();
      restored &= file->Truncate(change->size_before).ok();
    }
    // ... then replay the writes the disk happened to keep, in their order.
    if (mode == RestartMode::kKeepRandomSubset) {
      for (const Change& change : changes) {
        // Each recorded change is kept independently with probability 1/2, drawn from the seeded
        // generator, so one seed always yields the same outcome.
        if (random() % 2 == 0) continue;
        if (change.truncate) {
          restored &= file->Truncate(change.offset).ok();
        } else {
          restored &= file->WriteAt(change.offset, change.bytes.data(), change.bytes.size()).ok();
        }
      }
    }
    if (sync_base_) restored &= file->Flush().ok();
  }
  unflushed_.clear();
  // Renames after the data: a renamed file's changes are filed under its new name.
  const std::size_t kept =
      mode == RestartMode::kKeepRandomSubset ? random() % (renames_.size() + 1) : 0;
  for (std::size_t i = renames_.size(); i > kept; --i) restored &= UndoRename(renames_[i - 1]);
  renames_.clear();
  crashed_ = false;
  // Handles opened before this point now compare unequal to the epoch and stay dead.
  ++epoch_;
  Disarm();
  return restored;
}

IoStatus FaultFileSystem::Open(const std::string& path, Access access, Sharing sharing,
                               Disposition disposition, std::unique_ptr<File>* file) {
  file->reset();
  if (crashed_) return IoStatus{EIO};
  std::unique_ptr<File> base_file;
  // A first probe with kOpenExisting tells whether the file existed. An existing file keeps this
  // base handle, so the base never empties it itself. Creating a new file is neither counted nor
  // recorded.
  IoStatus status = base_->Open(path, access, sharing, Disposition::kOpenExisting, &base_file);
  const bool existed = status.ok();
  if (existed && disposition == Disposition::kCreateNew) return IoStatus{EEXIST};
  if (!existed) status = base_->Open(path, access, sharing, disposition, &base_file);
  if (!status.ok()) return status;
  auto opened = std::make_unique<FaultFile>(this, path, std::move(base_file));
  // Emptying an existing file is a write operation like a truncate, undone by a crash.
  if (existed && disposition == Disposition::kCreateAlways) {
    // The emptying goes through FaultFile::Truncate, so it counts as a write operation and saves
    // the old bytes for Restart.
    if (status = opened->Truncate(0); !status.ok()) return status;
  }
  *file = std::move(opened);
  return IoStatus::Ok();
}

IoStatus FaultFileSystem::Delete(const std::string& path) {
  if (crashed_) return IoStatus{EIO};
  if (int error = NextOperation(); error != 0) return IoStatus{error};
  // A deleted file has nothing left to restore. The delete itself is not undone by a crash.
  unflushed_.erase(path);
  return base_->Delete(path);
}

bool FaultFileSystem::UndoRename(const PendingRename& rename) {
  // Moves the file back to its old name first. Only then can a replaced target be recreated under
  // `to` with kCreateNew and refilled with its saved bytes.
  if (!base_->Rename(rename.to, rename.from).ok()) return false;
  if (!rename.replaced) return true;
  std::unique_ptr<File> file;
  if (!base_->Open(rename.to, Access::kWrite, Sharing::kDenyNone, Disposition::kCreateNew, &file)
           .ok()) {
    return false;
  }
  bool restored = file->WriteAt(0, rename.replaced_bytes.data(), rename.replaced_bytes.size()).ok();
  if (sync_base_) restored &= file->Flush().ok();
  return restored;
}

IoStatus FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (crashed_) return IoStatus{EIO};
  if (int error = NextOperation(); error != 0) return IoStatus{error};
  PendingRename pending{from, to, false, {}};
  // A crash before the directory flush brings the replaced file back. It is read around the
  // sharing modes: the caller may hold it deny-all while it replaces it.
  if (std::ifstream replaced(to, std::ios::binary); replaced) {
    pending.replaced = true;
    pending.replaced_bytes.assign(std::istreambuf_iterator<char>(replaced),
                                  std::istreambuf_iterator<char>());
  }
  // The replaced target's bytes are saved before the base rename, while they still exist under
  // `to`.
  if (IoStatus status = base_->Rename(from, to); !status.ok()) return status;
  auto changes = unflushed_.find(from);
  if (changes != unflushed_.end()) {
    // Later undos of these changes must open the file under its new name, which is why Restart
    // undoes the data before the renames.
    unflushed_[to] = std::move(changes->second);
    unflushed_.erase(from);
  }
  renames_.push_back(std::move(pending));
  return IoStatus::Ok();
}

IoStatus FaultFileSystem::FlushDirectory(const std::string& directory) {
  if (crashed_) return IoStatus{EIO};
  if (int error = NextOperation(); error != 0) return IoStatus{error};
  if (sync_base_) {
    if (IoStatus status = base_->FlushDirectory(directory); !status.ok()) return status;
  }
  // Renames into this directory become durable. The match compares strings with ParentDirectory's
  // form, so the caller must pass the directory in that same form.
  std::erase_if(renames_, [&](const PendingRename& rename) {
    return ParentDirectory(rename.to) == directory;
  });
  return IoStatus::Ok();
}

}  // namespace ordilan::os
