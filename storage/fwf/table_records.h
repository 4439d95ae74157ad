#pragma once
// Record operations of the FWF driver on one open table: reading and writing the record buffer,
// key entries, counters, memos, sequential access and key building. Each returns 0 or the error
// code to post (the driver posts it); the caller holds the access lock the operation needs.
//
// WATCH rule: a watched read keeps the record's stored bytes (data record and memo segments).
// PUT or DELETE of that record compares them with what the file holds now (after change
// detection); any difference, or a record that is gone, is error 89 and nothing is written.
#include <cstdint>
#include <string>

#include "runtime/error_codes.h"
#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"

namespace ordilan {
class CompiledExpression;
}

namespace ordilan::fwf {

class ExpectedEntries;  // build.cpp

// Leaf pages a QUICKSCAN pass reads ahead of itself.
inline constexpr std::size_t kReadAheadLeaves = 16;

class TableRecords {
 public:
  TableRecords(FwfFileState& state, FileDesc& file) : state_(state), file_(file) {}

  // Maps a store status to the error code to post (0 when ok). Not-found becomes `not_found`.
  static int ErrorOf(const Status& status, int not_found = kErrorRecordNotFound);

  int Add();
  int Put(std::uint32_t record);  // 0: the current record
  int Delete();
  int GetByKey(int key);
  int GetByPointer(std::uint32_t record, int key = -1);
  int Reget(int key, std::string_view position);

  void SetByFile(std::uint32_t pointer);  // pointer < 1: before the first record
  void SetByKey(int key, int values_key, std::uint32_t pointer);
  int Next(bool backward);
  bool AtEnd(bool backward);  // no record left that way (EOF, BOF)
  int Skip(std::int32_t count);
  std::string Position(int key);
  int Reset(int key, std::string_view position);

  int Records(int key, std::int32_t* count);
  bool Duplicate(int key);  // -1: any unique key
  int Empty();
  // BUILD of the stored keys (-1: every one) from the data records, by record number (build.cpp).
  // Key by key, the entries the data records call for are collected and sorted (one key's entries
  // in memory at a time); then `full` drops every entry present and inserts them all, while the
  // repair path merges them with those present: only wrong entries go and missing ones come, so a
  // sound key is left untouched. 40 when a unique key meets a duplicate (the record added first
  // keeps the value), 93 when the progress observer cancels; progress is reported only while
  // collecting, so a cancel leaves the key it stopped at unchanged.
  int BuildKeys(int only_key, bool full);
  // BUILD of dynamic index `key` into `index`, a fresh private store: one entry per data record
  // that `filter` (if any, compiled against the record buffer) accepts. 93 when cancelled.
  int BuildDynamic(int key, PageStore& index, const CompiledExpression* filter);

  // The key value of the record buffer for key `key`, as stored.
  std::string KeyValue(int key, std::string_view buffer) const;

 private:
  struct Entry {
    int key;
    std::string record;
    std::uint16_t header_length;
  };
  // The entries of a record: of every stored key, or (only_key >= 0) of that key alone, dynamic
  // indexes included.
  std::vector<Entry> EntriesOf(std::string_view buffer, std::uint32_t record,
                               int only_key = -1) const;
  bool Omitted(int key, std::string_view buffer) const;  // OPT key with blank fields
  std::string StoredBytes(std::uint32_t record);         // data record + memo segments
  // Fetches into the buffer, taking a pending hold and watch.
  // `known`: the stored data record when the caller already has it.
  int ReadInto(std::uint32_t record, bool keep_pending_hold = false,
               const std::string* known = nullptr);
  int Write(std::uint32_t record, const std::string* old_buffer, std::int32_t data_delta);
  int ChangeCounter(std::uint8_t selector, std::int32_t delta);
  // One operation's counter changes, each counters record written once.
  int ApplyCounters(const std::vector<std::int32_t>& key_deltas, std::int32_t data_delta);
  PageStore::Finger* KeyFinger(int key);
  void ReadAhead(bool backward);
  int WriteMemos(std::uint32_t record);
  int EraseMemos(std::uint32_t record);
  int ReadMemos(std::uint32_t record);
  int CheckWatched(std::uint32_t record);
  std::string Prefix(std::uint8_t kind) const;
  Status FindNext(bool backward, std::string* found, std::uint16_t* header_length);
  // BUILD helpers (build.cpp).
  struct BuildProgress {
    std::uint32_t walked = 0;  // data records walked so far, over every walk of the build
    std::uint32_t total = 0;   // data records to walk
  };
  int DropEntries(int key);
  int CollectEntries(int key, BuildProgress& progress, ExpectedEntries* expected, bool* duplicate);
  int MergeEntries(int key, const ExpectedEntries& expected);
  int ReplaceEntries(int key, const ExpectedEntries& expected);
  int SetCounter(PageStore& store, std::uint8_t selector, std::uint32_t count);
  bool ReportProgress(BuildProgress& progress);

  FwfFileState& state_;
  FileDesc& file_;
};

}  // namespace ordilan::fwf
