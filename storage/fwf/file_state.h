#pragma once
// The FWF driver's state for one open FILE, and the access locks it takes on the shared file.
//
// Access locks are one-byte (unless stated) byte-range locks far beyond any data:
//   reader slot s (0..1022)  2^31 + s             a reader, for one operation
//   all reader slots         2^31, 1023 bytes     a writer, from its first change to its commit
//   numbered lock n          2^31 + 1025 + n      LOCK on table n, HOLD on record n
// (The writer byte at 2^31 + 1023 is not used: exclusive opens rely on the sharing mode.)
//
// Every operation on a file opened without exclusive sharing runs under one of these: a reader
// slot for reading operations, all slots for changing ones. The first lock of an operation
// re-reads the header (change detection, recovery of an interrupted commit).
//
// Read batches (FileDriver::BeginReadBatch): while one is open on a FILE, a reading operation
// keeps its reader slot for the next one, so that a run of reads takes one lock and one header
// check. Nothing can commit while the slot is held, so what the first read checked stays true.
// The slot goes when the batch ends, before a write of the same FILE (which then re-reads the
// header under its own lock), when it has been held for kBatchSlotHold, and before this thread
// waits for any other lock (another FILE's access lock, a held record, a table lock): holding
// one file while waiting for another could wait forever on a writer that waits for us.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_desc.h"
#include "storage/fwf/key_value.h"
#include "storage/fwf/page_store.h"
#include "storage/fwf/table.h"
#include "storage/op_codes.h"

namespace ordilan::fwf {

inline constexpr std::uint64_t kLockBase = std::uint64_t{1} << 31;
inline constexpr std::uint64_t kReaderSlots = 1023;
inline constexpr std::uint64_t kNumberedLockBase = kLockBase + 1025;

// How long a read batch keeps one reader slot before it lets a waiting writer in.
inline constexpr std::chrono::milliseconds kBatchSlotHold{10};

// Where sequential access stands.
struct Cursor {
  enum class Mode { kUnset, kStart, kStepping };
  Mode mode = Mode::kUnset;
  int key = -1;           // key index, or -1 for record-number order
  std::string header;     // the position in the record space
  bool from_end = false;  // SET without a position: PREVIOUS starts at the last record
};

// SEND "QUICKSCAN" without an open file: the setting files opened later start with (off at first).
bool QuickScanDefault();
void SetQuickScanDefault(bool on);

// A dynamic index keeps its entries in a private page store of the file's format: a temporary
// file of this open alone, never part of the file (dynamic_index.h).
struct DynamicIndex {
  std::unique_ptr<PageStore> store;  // null until the index is built
  std::string filter;                // the filter it was built with; empty for none
};

// A BUILD or PACK remembered until its BUILD event arrives (build_events.h).
struct PendingBuild {
  OpCode op = OpCode::kBuildFile;
  KeyDesc* key = nullptr;
  std::string components;
  std::string filter;
};

// How long an access lock held by another open is waited for before the operation gives 5
// (SEND "Recover="): seconds, 0 for no limit. Process-wide, so that it can be set before OPEN.
void SetRecoverSeconds(std::int32_t seconds);
std::int32_t RecoverSeconds();

// How many changed pages one file may keep in memory until its commit (StoreOptions::
// max_dirty_pages) for files opened from now on. Process-wide; tests lower it.
void SetMaxTransactionPages(std::size_t pages);
std::size_t MaxTransactionPages();

class FwfFileState final : public DriverFileState {
 public:
  ~FwfFileState() override;

  std::unique_ptr<PageStore> store;
  FwfFileName name;
  bool read_only = false;
  bool exclusive = false;  // opened with sharing "others may do nothing"
  TableInfo table;
  // One per key of the table (the stored keys, then the FILE's dynamic indexes, whose definitions
  // follow the stored ones in table.definition.keys), built with the table's stored tables.
  std::vector<KeyBuilder> keys;
  std::vector<int> key_index;           // per declared key, in FILE order: its index in `keys`
  std::map<int, DynamicIndex> dynamic;  // by index in `keys`

  // Access locks held now.
  int reader_slot = -1;
  std::chrono::steady_clock::time_point slot_taken;  // when reader_slot was taken
  int read_batches = 0;                               // read batches open on this FILE
  bool writer = false;              // all reader slots
  bool in_transaction = false;      // joined the LOGOUT transaction: keep the writer lock
  bool truncate_at_commit = false;  // packed or built whole inside the transaction

  Cursor cursor;
  std::uint32_t current = 0;  // record number of the last record read or written; 0 = none

  // Remembered search paths, one per run of related searches, so that a scan's next record, the
  // next record number and the counters records are found without a descent from the root. The
  // store checks them before each use (another process's commit or our own splits void them).
  PageStore::Finger cursor_finger;
  // Data records by number: a key walk meets them in no order, so a leaf not cached is read in
  // place rather than decoded and cached for one record.
  PageStore::Finger data_finger = PageStore::Finger::ReadingUncachedLeavesInPlace();
  PageStore::Finger counters_finger;
  PageStore::Finger memo_finger;
  std::vector<PageStore::Finger> key_fingers;  // one per key
  bool quick_scan = QuickScanDefault();        // SEND "QUICKSCAN": read ahead during NEXT passes
  std::int64_t read_ahead_leaf = 0;            // the cursor's leaf at the last read-ahead check
  std::uint64_t read_ahead_reads = ~std::uint64_t{0};  // the store's pages read at that check

  bool hold_next = false;
  std::int32_t hold_seconds = -1;  // -1: no limit
  std::int64_t hold_since = 0;     // hundredths of a second
  std::uint32_t held = 0;          // record held now; 0 = none
  bool table_locked = false;

  bool watch_next = false;
  std::uint32_t watched = 0;  // record watched now
  std::string watched_bytes;  // its stored data when it was read

  bool no_memo = false;              // NOMEMO: the next read skips memos
  std::map<int, std::string> blobs;  // BLOB contents of the current record

  std::uint32_t flags = 0;  // SEND "FLAGS"

  bool build_by_events = false;
  std::optional<PendingBuild> pending_build;
  bool building = false;  // running a remembered BUILD or PACK

  bool IsDynamic(int key) const { return dynamic.count(key) != 0; }
  // The store that holds the entries of key `key`: a dynamic index's private store once built.
  PageStore& KeyStore(int key) {
    auto found = dynamic.find(key);
    return found != dynamic.end() && found->second.store ? *found->second.store : *store;
  }

  // --- locks ---
  Status LockReader();
  Status LockWriter();
  void UnlockAccess();  // releases a reader slot, and the writer lock outside a transaction
  // At the end of a reading operation: keeps the reader slot for the next read of an open read
  // batch while kBatchSlotHold allows, else releases it as UnlockAccess does.
  void EndRead();
  // Releases every reader slot a read batch of this thread keeps, on any FILE but `except`:
  // before this thread waits for a lock.
  static void ReleaseKeptSlots(const FwfFileState* except = nullptr);
  Status LockNumber(std::uint32_t number);
  // Takes [offset, offset + length), waiting as RecoverSeconds() allows.
  Status WaitLock(std::uint64_t offset, std::uint64_t length);
  void UnlockNumber(std::uint32_t number);
  void ReleaseHeld();
};

}  // namespace ordilan::fwf
