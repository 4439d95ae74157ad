/*
 * Manages an open's locks on byte ranges of its store's file. A reader holds one byte among
 * kReaderSlots bytes starting at kLockBase, and a writer holds the whole range. Numbered locks sit
 * at kNumberedLockBase plus the number. Process-wide settings are atomics. Reader slots that a
 * read batch keeps between operations are listed per thread, and any wait first releases the
 * others in that list.
 */
#include "storage/fwf/file_state.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace ordilan::fwf {
namespace {

Status FromIo(os::IoStatus io) {
  if (io.ok()) return Status::Ok();
  // A busy lock keeps its error number but becomes kBusy.
  if (io.error == os::kLockBusy) return Status::Of(StatusKind::kBusy, io.error);
  return Status::Io(io.error);
}

// The states whose reader slot a read batch of this thread keeps between operations.
thread_local std::vector<FwfFileState*> kept_slots;

void ForgetKeptSlot(const FwfFileState* state) {
  std::erase(kept_slots, state);
}

std::atomic<bool> quick_scan_default{false};
std::atomic<std::int32_t> recover_seconds{0};
std::atomic<std::size_t> max_transaction_pages{kDefaultMaxDirtyPages};

}  // namespace

bool QuickScanDefault() { return quick_scan_default; }
void SetQuickScanDefault(bool on) { quick_scan_default = on; }

// Negative values are clamped, so -3 becomes 0, which means wait without limit.
void SetRecoverSeconds(std::int32_t seconds) { recover_seconds = seconds < 0 ? 0 : seconds; }
std::int32_t RecoverSeconds() { return recover_seconds; }

void SetMaxTransactionPages(std::size_t pages) { max_transaction_pages = pages; }
std::size_t MaxTransactionPages() { return max_transaction_pages; }

Status FwfFileState::WaitLock(std::uint64_t offset, std::uint64_t length) {
  // Before waiting, gives up reader slots this thread keeps for other states.
  ReleaseKeptSlots(this);
  os::File* file = store->file();
  const std::int32_t seconds = RecoverSeconds();
  // The true argument asks Lock to block until the range is free.
  if (seconds == 0) return FromIo(file->Lock(offset, length, true));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    os::IoStatus io = file->Lock(offset, length, false);
    if (io.ok() || io.error != os::kLockBusy) return FromIo(io);
    if (std::chrono::steady_clock::now() >= deadline) return FromIo(io);
    // Polls every 5 ms. Example: RECOVER=2 means about 400 tries before kBusy is returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FwfFileState::~FwfFileState() {
  if (store) {
    ReleaseHeld();
    // Clearing it lets UnlockAccess release the writer range too.
    in_transaction = false;
    UnlockAccess();
  }
}

Status FwfFileState::LockReader() {
  if (exclusive || writer || reader_slot >= 0) return Status::Ok();
  os::File* file = store->file();
  // Start at a slot of our own so that readers of one machine spread out; on conflict try the
  // next one. All taken means a writer is committing: wait for our slot.
  const int first = static_cast<int>(reinterpret_cast<std::uintptr_t>(this) / 64 % kReaderSlots);
  for (int i = 0; i < static_cast<int>(kReaderSlots); ++i) {
    const int slot = (first + i) % static_cast<int>(kReaderSlots);
    os::IoStatus io = file->Lock(kLockBase + slot, 1, false);
    if (io.error != 0 && io.error != os::kLockBusy) return FromIo(io);
    if (!io.ok()) {
      if (i == 0) continue;
      // A conflict on a second slot too means the writer holds them all: wait.
      FWF_RETURN_IF_ERROR(WaitLock(kLockBase + slot, 1));
    }
    reader_slot = slot;
    slot_taken = std::chrono::steady_clock::now();
    return Status::Ok();
  }
  // Reached only when the loop runs out, which happens after one conflict when there is a single
  // slot.
  return Status::Of(StatusKind::kBusy, EAGAIN);
}

Status FwfFileState::LockWriter() {
  if (writer) return Status::Ok();
  if (reader_slot >= 0) {
    (void)store->file()->Unlock(kLockBase + reader_slot, 1);
    reader_slot = -1;
    ForgetKeptSlot(this);
  }
  if (exclusive) {
    writer = true;
    return Status::Ok();
  }
  FWF_RETURN_IF_ERROR(WaitLock(kLockBase, kReaderSlots));
  writer = true;
  return Status::Ok();
}

void FwfFileState::UnlockAccess() {
  if (reader_slot >= 0) {
    (void)store->file()->Unlock(kLockBase + reader_slot, 1);
    reader_slot = -1;
    ForgetKeptSlot(this);
  }
  // A writer keeps its range until its transaction ends.
  if (writer && !in_transaction) {
    if (!exclusive) (void)store->file()->Unlock(kLockBase, kReaderSlots);
    writer = false;
  }
}

void FwfFileState::EndRead() {
  // The slot is kept only while batches are active, no writer lock is held, and the slot is
  // younger than kBatchSlotHold.
  if (read_batches > 0 && reader_slot >= 0 && !writer &&
      std::chrono::steady_clock::now() - slot_taken < kBatchSlotHold) {
    if (std::find(kept_slots.begin(), kept_slots.end(), this) == kept_slots.end()) {
      kept_slots.push_back(this);
    }
    return;
  }
  UnlockAccess();
}

void FwfFileState::ReleaseKeptSlots(const FwfFileState* except) {
  // UnlockAccess takes each out of the list.
  std::vector<FwfFileState*> kept = kept_slots;
  for (FwfFileState* state : kept) {
    if (state != except) state->UnlockAccess();
  }
}

Status FwfFileState::LockNumber(std::uint32_t number) {
  // Does not wait; a busy number returns kBusy at once.
  return FromIo(store->file()->Lock(kNumberedLockBase + number, 1, false));
}

void FwfFileState::UnlockNumber(std::uint32_t number) {
  (void)store->file()->Unlock(kNumberedLockBase + number, 1);
}

void FwfFileState::ReleaseHeld() {
  // 0 means nothing is held, so number 0 is never released here.
  if (held != 0) UnlockNumber(held);
  held = 0;
}

}  // namespace ordilan::fwf
