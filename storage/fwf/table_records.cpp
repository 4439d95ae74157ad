/*
 * Reads, writes and walks the records of one open table held in FwfFileState, stored in the page
 * store as data records, key entries, memo segments and counters, all under headers built from the
 * table number. Writes refuse a duplicate unique key first, then replace key entries, the data
 * record, memos and counters in that order; reads copy into the FILE's record and memo buffers and
 * apply a pending hold or watch. SET, RESET and GET leave a cursor header in the state, and
 * FindNext seeks from it, which Next uses to step and read, waiting while a record is held.
 * Statuses become error codes through ErrorOf.
 */
#include "storage/fwf/table_records.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "runtime/error_state.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/record_layout.h"

namespace ordilan::fwf {
namespace {

// Hundredths of a second on the steady clock, compared only with hold_since; 12345 ms gives 1234.
std::int64_t NowHundredths() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() /
         10;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view Bytes(const std::vector<std::uint8_t>& buffer) {
  return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
}

}  // namespace

// A not-found status posts whatever the caller passes as `not_found`, so each operation picks its
// own code; only an ok status gives 0.
int TableRecords::ErrorOf(const Status& status, int not_found) {
  switch (status.kind()) {
    case StatusKind::kOk:
      return 0;
    case StatusKind::kNotFound:
      return not_found;
    case StatusKind::kDuplicate:
      return kErrorDuplicateKey;
    case StatusKind::kReadOnly:
    case StatusKind::kBusy:
      return kErrorAccessDenied;
    case StatusKind::kNotFwf:
      return kErrorInvalidDataFile;
    case StatusKind::kIo:
      return HostErrorCode(MapOsError(status.number()));  // the operating system's error
    case StatusKind::kCorrupt:
      return kErrorFileSystem;
    case StatusKind::kWrongPassword:
      return kErrorWrongPassword;
  }
  // Reached only for a kind value outside the listed cases.
  return kErrorFileSystem;
}

std::string TableRecords::Prefix(std::uint8_t kind) const {
  return TablePrefix(state_.table.number, kind);
}

std::string TableRecords::KeyValue(int key, std::string_view buffer) const {
  return state_.keys[key].Build(buffer);
}

// An optional key whose every component field holds only NUL or space bytes gets no entry; bytes
// beyond the buffer count as blank.
bool TableRecords::Omitted(int key, std::string_view buffer) const {
  const KeyDefinition& definition = state_.table.definition.keys[key];
  if (!(definition.flags & kKeyOptional)) return false;
  for (const KeyComponent& component : definition.components) {
    const FieldDefinition& field = state_.table.definition.fields[component.field];
    for (std::size_t i = field.offset; i < std::size_t{field.offset} + field.length; ++i) {
      if (i < buffer.size() && buffer[i] != '\0' && buffer[i] != ' ') return false;
    }
  }
  return true;
}

std::vector<TableRecords::Entry> TableRecords::EntriesOf(std::string_view buffer,
                                                         std::uint32_t record, int only_key) const {
  std::vector<Entry> entries;
  for (int key = 0; key < static_cast<int>(state_.keys.size()); ++key) {
    // With `only_key` set only that key is built, dynamic or not; otherwise every key except
    // dynamic ones.
    if (only_key >= 0 ? key != only_key : state_.IsDynamic(key)) continue;
    if (Omitted(key, buffer)) continue;
    Entry entry{key, {}, 0};
    entry.record =
        KeyEntry(state_.table.number, static_cast<std::uint8_t>(key), KeyValue(key, buffer), record,
                 state_.table.definition.keys[key].duplicates(), &entry.header_length);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Selector is a key number or kKindDataRecord. A missing or undecodable counter starts from
// default Counters. The sum is taken in 64 bits and cut to 32, so count 0 with delta -1 stores
// 0xFFFFFFFF.
int TableRecords::ChangeCounter(std::uint8_t selector, std::int32_t delta) {
  const std::string header = CountersHeader(state_.table.number, selector);
  std::string record;
  Counters counters;
  Status status = state_.store->Get(header, &record, &state_.counters_finger);
  if (status.ok()) {
    counters = DecodeCounters(std::string_view(record).substr(header.size())).value_or(Counters{});
  } else if (!status.Is(StatusKind::kNotFound)) {
    return ErrorOf(status);
  }
  counters.count = static_cast<std::uint32_t>(static_cast<std::int64_t>(counters.count) + delta);
  return ErrorOf(state_.store->Put(header + EncodeCounters(counters),
                                   static_cast<std::uint16_t>(header.size()), PutMode::kUpsert,
                                   &state_.counters_finger));
}

int TableRecords::ApplyCounters(const std::vector<std::int32_t>& key_deltas,
                                std::int32_t data_delta) {
  for (std::size_t key = 0; key < key_deltas.size(); ++key) {
    // A zero delta, as for a key whose entry was erased and put again, writes nothing.
    if (key_deltas[key] == 0) continue;
    if (int error = ChangeCounter(static_cast<std::uint8_t>(key), key_deltas[key])) return error;
  }
  return data_delta == 0 ? 0 : ChangeCounter(kKindDataRecord, data_delta);
}

PageStore::Finger* TableRecords::KeyFinger(int key) {
  // Grown on first use to one finger per key, so each key's seeks keep their own place.
  if (state_.key_fingers.size() < state_.keys.size()) state_.key_fingers.resize(state_.keys.size());
  return &state_.key_fingers[static_cast<std::size_t>(key)];
}

// The data record followed by every memo segment of the record, headers included, used only to
// compare for a watch; a missing data record gives an empty string.
std::string TableRecords::StoredBytes(std::uint32_t record) {
  std::string bytes;
  if (!state_.store->Get(DataHeader(state_.table.number, record), &bytes, &state_.data_finger).ok())
    return {};
  // The first 9 bytes of a memo header are shared by every memo and segment of this record, so one
  // prefix walk finds them all.
  const std::string memo_prefix = MemoHeader(state_.table.number, record, 0, 0).substr(0, 9);
  std::string segment;
  std::uint16_t header_length = 0;
  Status status = state_.store->Seek(memo_prefix, SeekMode::kAtOrAfter, &segment, &header_length,
                                     &state_.memo_finger);
  while (status.ok() && StartsWith(segment, memo_prefix)) {
    bytes += segment;
    // Each step seeks strictly after the last segment's header.
    status = state_.store->Seek(segment.substr(0, header_length), SeekMode::kAfter, &segment,
                                &header_length, &state_.memo_finger);
  }
  return bytes;
}

int TableRecords::ReadMemos(std::uint32_t record) {
  state_.blobs.clear();
  for (std::size_t memo = 0; memo < file_.memos.size(); ++memo) {
    std::string content;
    std::string segment;
    // Segments are read from number 0 until the first missing one.
    for (std::uint16_t number = 0;; ++number) {
      const std::string header =
          MemoHeader(state_.table.number, record, static_cast<std::uint8_t>(memo), number);
      Status status = state_.store->Get(header, &segment, &state_.memo_finger);
      if (status.Is(StatusKind::kNotFound)) break;
      if (!status.ok()) return ErrorOf(status);
      std::string_view payload = std::string_view(segment).substr(header.size());
      // The first segment's payload starts with 4 bytes that are not content; at most what is
      // there is dropped.
      if (number == 0) payload.remove_prefix(std::min<std::size_t>(4, payload.size()));
      content.append(payload);
      // Stops at 0xFFFF so the 16-bit number cannot wrap to 0 and start over.
      if (number == 0xFFFF) break;
    }
    MemoDesc& desc = file_.memos[memo];
    // A BLOB goes to the state's blob map; a text memo buffer is zero-filled, then gets at most
    // its own size of content.
    if (desc.IsBlob()) {
      state_.blobs[static_cast<int>(memo)] = std::move(content);
    } else {
      std::fill(desc.buffer.begin(), desc.buffer.end(), 0);
      std::copy_n(content.begin(), std::min(content.size(), desc.buffer.size()),
                  desc.buffer.begin());
    }
  }
  return 0;
}

int TableRecords::EraseMemos(std::uint32_t record) {
  const std::string memo_prefix = MemoHeader(state_.table.number, record, 0, 0).substr(0, 9);
  std::string segment;
  std::uint16_t header_length = 0;
  // Each pass seeks the prefix again, since the segment just erased is gone and the next one is
  // now first; ends when nothing with the prefix remains.
  for (;;) {
    Status status = state_.store->Seek(memo_prefix, SeekMode::kAtOrAfter, &segment, &header_length,
                                       &state_.memo_finger);
    if (status.Is(StatusKind::kNotFound) || (status.ok() && !StartsWith(segment, memo_prefix))) {
      return 0;
    }
    if (!status.ok()) return ErrorOf(status);
    if (int error =
            ErrorOf(state_.store->Erase(segment.substr(0, header_length), &state_.memo_finger)))
      return error;
  }
}

int TableRecords::WriteMemos(std::uint32_t record) {
  // Old segments go first, so a shorter memo leaves no stale segments behind.
  if (int error = EraseMemos(record)) return error;
  for (std::size_t memo = 0; memo < file_.memos.size(); ++memo) {
    const MemoDesc& desc = file_.memos[memo];
    std::string content;
    if (desc.IsBlob()) {
      auto blob = state_.blobs.find(static_cast<int>(memo));
      if (blob != state_.blobs.end()) content = blob->second;
    } else {
      content.assign(desc.buffer.begin(), desc.buffer.end());
      const bool binary = desc.attributes & kMemoBinary;
      // Trailing NULs are trimmed from every text memo, trailing spaces only when the memo is not
      // binary.
      while (!content.empty() && (content.back() == '\0' || (!binary && content.back() == ' '))) {
        content.pop_back();
      }
    }
    for (std::uint16_t number = 0; number < MemoSegmentCount(content.size()); ++number) {
      const std::string header =
          MemoHeader(state_.table.number, record, static_cast<std::uint8_t>(memo), number);
      if (int error = ErrorOf(state_.store->Put(header + MemoSegmentPayload(content, number),
                                                static_cast<std::uint16_t>(header.size()),
                                                PutMode::kUpsert, &state_.memo_finger))) {
        return error;
      }
    }
  }
  return 0;
}

// `known` is a data record already fetched, as Next passes in record order, so no second Get is
// made. A pending hold locks the record before anything is copied, and a failed lock leaves the
// buffers as they were.
int TableRecords::ReadInto(std::uint32_t record, bool keep_pending_hold, const std::string* known) {
  std::string fetched;
  const std::string header = DataHeader(state_.table.number, record);
  if (known == nullptr) {
    if (int error = ErrorOf(state_.store->Get(header, &fetched, &state_.data_finger))) {
      return error;
    }
  }
  const std::string& stored = known ? *known : fetched;
  if (state_.hold_next) {
    // A record already held by this FILE needs no new lock.
    if (state_.held != record) {
      if (!state_.LockNumber(record).ok()) {
        // A GET gives up at once; NEXT and PREVIOUS keep the hold pending while they retry.
        if (!keep_pending_hold) state_.hold_next = false;
        return kErrorRecordAlreadyHeld;
      }
      // The old hold is released only once the new lock is held, so a failed lock keeps the old
      // one.
      state_.ReleaseHeld();
      state_.held = record;
    }
    state_.hold_next = false;
  }
  if (state_.watch_next) {
    state_.watched = record;
    // Kept for CheckWatched, which compares it with the stored bytes at PUT or DELETE.
    state_.watched_bytes = StoredBytes(record);
    state_.watch_next = false;
  }
  const std::string_view data = std::string_view(stored).substr(header.size());
  // A shorter stored record is padded with zeros; a longer one is cut to the buffer size.
  const std::size_t copied = std::min(data.size(), file_.record.size());
  std::copy_n(data.begin(), copied, file_.record.begin());
  std::fill(file_.record.begin() + static_cast<std::ptrdiff_t>(copied), file_.record.end(), 0);
  // no_memo skips the memo read for this one read only.
  if (state_.no_memo) {
    state_.no_memo = false;
  } else if (!file_.memos.empty()) {
    if (int error = ReadMemos(record)) return error;
  }
  state_.current = record;
  return 0;
}

int TableRecords::CheckWatched(std::uint32_t record) {
  // Only the watched record is compared, and the watch is cleared either way, so a second PUT is
  // not checked again.
  if (state_.watched != record) return 0;
  const bool changed = StoredBytes(record) != state_.watched_bytes;
  state_.watched = 0;
  state_.watched_bytes.clear();
  return changed ? kErrorRecordChangedByOther : kErrorNone;
}

// Writes the record buffer as record `record`; `old_buffer` is the stored buffer it replaces.
// The table's record count moves by `data_delta`.
int TableRecords::Write(std::uint32_t record, const std::string* old_buffer,
                        std::int32_t data_delta) {
  const std::string_view buffer = Bytes(file_.record);
  // Entries are built from the FILE's buffer as it is now.
  const std::vector<Entry> entries = EntriesOf(buffer, record);
  // Refuse a duplicate before anything changes.
  for (const Entry& entry : entries) {
    if (state_.table.definition.keys[entry.key].duplicates()) continue;
    std::string existing;
    Status status = state_.store->Get(entry.record.substr(0, entry.header_length), &existing,
                                      KeyFinger(entry.key));
    // An entry under this key value fails only when it belongs to another record; the record's own
    // entry, as on a PUT that keeps the key, passes.
    if (status.ok() && KeyEntryRecord(existing) != record) return kErrorDuplicateKey;
    if (!status.ok() && !status.Is(StatusKind::kNotFound)) return ErrorOf(status);
  }
  std::vector<std::int32_t> key_deltas(state_.keys.size(), 0);
  // On PUT the old buffer's entries are erased and the new ones put, so a key left unchanged nets
  // -1 + 1 = 0 and writes no counter.
  if (old_buffer) {
    for (const Entry& entry : EntriesOf(*old_buffer, record)) {
      if (int error = ErrorOf(state_.store->Erase(entry.record.substr(0, entry.header_length),
                                                  KeyFinger(entry.key)))) {
        return error;
      }
      --key_deltas[static_cast<std::size_t>(entry.key)];
    }
  }
  for (const Entry& entry : entries) {
    if (int error = ErrorOf(state_.store->Put(entry.record, entry.header_length, PutMode::kUpsert,
                                              KeyFinger(entry.key)))) {
      return error;
    }
    ++key_deltas[static_cast<std::size_t>(entry.key)];
  }
  std::string stored = DataHeader(state_.table.number, record);
  const auto header_length = static_cast<std::uint16_t>(stored.size());
  // The data record is its header followed by the whole record buffer.
  stored.append(buffer);
  if (int error = ErrorOf(
          state_.store->Put(stored, header_length, PutMode::kUpsert, &state_.data_finger))) {
    return error;
  }
  if (!file_.memos.empty()) {
    if (int error = WriteMemos(record)) return error;
  }
  if (int error = ApplyCounters(key_deltas, data_delta)) return error;
  state_.current = record;
  return 0;
}

int TableRecords::Add() {
  std::uint32_t record = 0;
  // The record number comes from the store.
  if (int error = ErrorOf(state_.store->IssueNumber(&record))) return error;
  // A number already in use means the header's counter went back: adding would overwrite.
  std::string existing;
  Status found =
      state_.store->Get(DataHeader(state_.table.number, record), &existing, &state_.data_finger);
  if (found.ok()) {
    return ErrorOf(ReportCorruption(kCheckIssuedNumber, state_.store->name()));
  }
  if (!found.Is(StatusKind::kNotFound)) return ErrorOf(found);
  return Write(record, nullptr, 1);
}

int TableRecords::Put(std::uint32_t record) {
  // 0 means the current record.
  if (record == 0) record = state_.current;
  if (record == 0) return kErrorRecordNotAvailable;
  if (int error = CheckWatched(record)) return error;
  std::string stored;
  const std::string header = DataHeader(state_.table.number, record);
  if (int error = ErrorOf(state_.store->Get(header, &stored, &state_.data_finger))) return error;
  // The stored buffer, not the FILE's, gives the entries to erase, since the FILE's buffer holds
  // the new values.
  const std::string old_buffer = stored.substr(header.size());
  return Write(record, &old_buffer, 0);
}

int TableRecords::Delete() {
  const std::uint32_t record = state_.current;
  if (record == 0) return kErrorRecordNotAvailable;
  if (int error = CheckWatched(record)) return error;
  std::string stored;
  const std::string header = DataHeader(state_.table.number, record);
  if (int error = ErrorOf(state_.store->Get(header, &stored, &state_.data_finger),
                          kErrorRecordNotAvailable)) {
    return error;
  }
  std::vector<std::int32_t> key_deltas(state_.keys.size(), 0);
  // Entries come from the stored record, so edits to the FILE's buffer since it was read leave no
  // entry behind.
  for (const Entry& entry : EntriesOf(std::string_view(stored).substr(header.size()), record)) {
    if (int error = ErrorOf(state_.store->Erase(entry.record.substr(0, entry.header_length),
                                                KeyFinger(entry.key)))) {
      return error;
    }
    --key_deltas[static_cast<std::size_t>(entry.key)];
  }
  if (int error = ErrorOf(state_.store->Erase(header, &state_.data_finger))) return error;
  if (!file_.memos.empty()) {
    if (int error = EraseMemos(record)) return error;
  }
  if (state_.held == record) state_.ReleaseHeld();
  state_.current = 0;
  // Each erased key counts -1, and the record count drops by 1.
  return ApplyCounters(key_deltas, -1);
}

int TableRecords::GetByPointer(std::uint32_t record, int key) {
  if (int error = ReadInto(record)) return error;
  // Without a key the cursor sits on the data record, so NEXT steps on in record order.
  Cursor cursor{Cursor::Mode::kStepping, key, DataHeader(state_.table.number, record), false};
  if (key >= 0) {
    // For an optional key the record has no entry in, the bare prefix stays, and stepping starts
    // from the key's first entry.
    cursor.header = Prefix(static_cast<std::uint8_t>(key));
    for (const Entry& entry : EntriesOf(Bytes(file_.record), record, key)) {
      cursor.header = entry.record.substr(0, entry.header_length);
    }
  }
  state_.cursor = std::move(cursor);
  return 0;
}

int TableRecords::GetByKey(int key) {
  const std::string prefix =
      Prefix(static_cast<std::uint8_t>(key)) + KeyValue(key, Bytes(file_.record));
  std::string entry;
  std::uint16_t header_length = 0;
  Status status = state_.KeyStore(key).Seek(prefix, SeekMode::kAtOrAfter, &entry, &header_length,
                                            KeyFinger(key));
  // The entry found must carry the table, key and value prefix, or the value is not there.
  if (status.ok() && !StartsWith(entry, prefix)) status = Status::Of(StatusKind::kNotFound);
  // For a key without duplicates the header must be exactly the prefix, so a longer value that
  // starts with the same bytes does not match.
  if (status.ok() && !state_.table.definition.keys[key].duplicates() &&
      header_length != prefix.size()) {
    status = Status::Of(StatusKind::kNotFound);
  }
  if (int error = ErrorOf(status)) return error;
  if (int error = ReadInto(KeyEntryRecord(entry))) return error;
  state_.cursor = Cursor{Cursor::Mode::kStepping, key, entry.substr(0, header_length), false};
  return 0;
}

void TableRecords::SetByFile(std::uint32_t pointer) {
  state_.cursor =
      Cursor{Cursor::Mode::kStart, -1, DataHeader(state_.table.number, pointer), pointer < 1};
  if (pointer < 1) state_.cursor.header = Prefix(kKindDataRecord);
}

void TableRecords::SetByKey(int key, int values_key, std::uint32_t pointer) {
  Cursor cursor{Cursor::Mode::kStart, key, Prefix(static_cast<std::uint8_t>(key)), false};
  // From the key value in the buffer; for a key with duplicates the pointer is added so the start
  // falls on that record among equal values.
  if (values_key >= 0) {
    cursor.header += KeyValue(key, Bytes(file_.record));
    if (pointer > 0 && state_.table.definition.keys[key].duplicates()) {
      AppendBig32(&cursor.header, pointer);
    }
  } else if (pointer > 0) {
    std::string stored;
    const std::string header = DataHeader(state_.table.number, pointer);
    // From the record's own entry when the record and its entry exist; otherwise the bare prefix
    // stays.
    if (state_.store->Get(header, &stored, &state_.data_finger).ok()) {
      for (const Entry& entry :
           EntriesOf(std::string_view(stored).substr(header.size()), pointer, key)) {
        cursor.header = entry.record.substr(0, entry.header_length);
      }
    }
  } else {
    // Neither values nor pointer: the whole key, first or last entry.
    cursor.from_end = true;
  }
  state_.cursor = std::move(cursor);
}

Status TableRecords::FindNext(bool backward, std::string* found, std::uint16_t* header_length) {
  const Cursor& cursor = state_.cursor;
  const std::string prefix = Prefix(cursor.key < 0 ? std::uint8_t{kKindDataRecord}
                                                   : static_cast<std::uint8_t>(cursor.key));
  SeekMode mode = backward ? SeekMode::kBefore : SeekMode::kAfter;
  std::string_view from = cursor.header;
  std::string start;
  // A cursor left by SET or RESET includes its own header; a stepping cursor seeks strictly past
  // it.
  if (cursor.mode != Cursor::Mode::kStepping) {
    mode = backward ? SeekMode::kAtOrBefore : SeekMode::kAtOrAfter;
    if (backward && cursor.from_end) {
      // The last record of this kind: the one before the next kind's first.
      start = prefix;
      // Raising the prefix's last byte by one gives the first header of the next kind, and seeking
      // before it lands on this kind's last; a prefix ending in 0x03 seeks before one ending in
      // 0x04.
      start.back() = static_cast<char>(static_cast<std::uint8_t>(start.back()) + 1);
      mode = SeekMode::kBefore;
      from = start;
    } else if (backward) {
      start = cursor.header + "\xFF\xFF\xFF\xFF";  // past every record number of that value
      from = start;
    }
  }
  PageStore& store = cursor.key < 0 ? *state_.store : state_.KeyStore(cursor.key);
  Status status = store.Seek(from, mode, found, header_length, &state_.cursor_finger);
  // A seek that leaves this table and kind counts as not found.
  if (status.ok() && !StartsWith(*found, prefix)) status = Status::Of(StatusKind::kNotFound);
  return status;
}

bool TableRecords::AtEnd(bool backward) {
  if (state_.cursor.mode == Cursor::Mode::kUnset) return true;
  std::string found;
  std::uint16_t header_length = 0;
  // Only probes: neither the cursor nor the buffers move.
  return !FindNext(backward, &found, &header_length).ok();
}

int TableRecords::Next(bool backward) {
  // Without a SET, NEXT and PREVIOUS walk in record order from the start or the end.
  if (state_.cursor.mode == Cursor::Mode::kUnset) SetByFile(0);
  Cursor& cursor = state_.cursor;
  for (;;) {
    std::string found;
    std::uint16_t header_length = 0;
    // Running off either end posts record not available.
    if (int error = ErrorOf(FindNext(backward, &found, &header_length), kErrorRecordNotAvailable)) {
      return error;
    }
    if (state_.quick_scan) ReadAhead(backward);
    const bool data_order = cursor.key < 0;
    const std::uint32_t record =
        data_order ? ReadBig32(std::string_view(found).substr(5)) : KeyEntryRecord(found);
    // In record order the record found is the data record itself.
    const int error = ReadInto(record, /*keep_pending_hold=*/true, data_order ? &found : nullptr);
    // A negative hold time waits without limit; otherwise the wait lasts hold_seconds*100
    // hundredths from hold_since, so 3 seconds allows 300. The cursor has not moved, so the retry
    // reads the same entry.
    if (error == kErrorRecordAlreadyHeld &&
        (state_.hold_seconds < 0 ||
         NowHundredths() - state_.hold_since < state_.hold_seconds * 100)) {
      // Held elsewhere: give the holder room to write, then look again.
      state_.UnlockAccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (int relock = ErrorOf(state_.LockReader())) return relock;
      (void)state_.store->Refresh();
      continue;
    }
    // The wait ran out: the pending hold is dropped and the error posted.
    if (error == kErrorRecordAlreadyHeld) state_.hold_next = false;
    if (error == kErrorRecordNotFound && cursor.key >= 0 && state_.IsDynamic(cursor.key)) {
      // A dynamic index is a snapshot: a record deleted since it was built is passed over.
      cursor.header = found.substr(0, header_length);
      cursor.mode = Cursor::Mode::kStepping;
      continue;
    }
    if (error) return error;
    // The cursor advances only after a successful read, so after an error the next call finds the
    // same entry.
    cursor.header.assign(found, 0, header_length);
    cursor.mode = Cursor::Mode::kStepping;
    return 0;
  }
}

// QUICKSCAN: each time the pass enters another leaf, the leaves after it and, in key order, the
// data records of the entries ahead are read in one go; unless the pass found every page it
// needed since the last leaf in the cache, where reading ahead gains nothing.
void TableRecords::ReadAhead(bool backward) {
  const std::int64_t leaf = state_.cursor_finger.leaf();
  // Leaf 0 means the finger holds no leaf; a leaf already read ahead is not read again.
  if (leaf == 0 || leaf == state_.read_ahead_leaf) return;
  state_.read_ahead_leaf = leaf;
  PageStore& store = state_.cursor.key < 0 ? *state_.store : state_.KeyStore(state_.cursor.key);
  // Page reads of both stores are summed; a sum unchanged since the last read-ahead means every
  // page since came from the cache.
  const std::uint64_t reads = state_.store->counters().pages_read + store.counters().pages_read;
  if (reads == state_.read_ahead_reads) return;
  PageStore::Follow follow;
  // Data records are followed only when the key entries share the data records' store.
  if (state_.cursor.key >= 0 && &store == state_.store.get()) {  // data records are there too
    follow = [table = state_.table.number](std::string_view entry) {
      return entry.size() < 4 ? std::string() : DataHeader(table, KeyEntryRecord(entry));
    };
  }
  // Read-ahead is a help, not a duty: a page that cannot be read now is reported when the pass
  // reaches it.
  store.ReadAhead(&state_.cursor_finger, !backward, kReadAheadLeaves, follow).IgnoreError();
  // Taken after reading ahead, so its own reads do not set off the next one.
  state_.read_ahead_reads = state_.store->counters().pages_read + store.counters().pages_read;
}

int TableRecords::Skip(std::int32_t count) {
  const bool backward = count < 0;
  // A negative count walks backward -count times, the negation done in 64 bits; the first error
  // stops the skip.
  for (std::int64_t i = 0; i < (backward ? -std::int64_t{count} : count); ++i) {
    if (int error = Next(backward)) return error;
  }
  return 0;
}

std::string TableRecords::Position(int key) {
  std::string position;
  // Four big-endian bytes of the current record number, then in key order the key value: record 5
  // with value "AB" gives 00 00 00 05 'A' 'B'.
  AppendBig32(&position, state_.current);
  if (key >= 0) position += KeyValue(key, Bytes(file_.record));
  return position;
}

int TableRecords::Reset(int key, std::string_view position) {
  if (position.size() < 4) return kErrorRecordNotFound;
  const std::uint32_t record = ReadBig32(position);
  if (key < 0) {
    SetByFile(record);
    // from_end cleared: even a saved record number of 0 starts at the first record in either
    // direction.
    state_.cursor.from_end = false;
    return 0;
  }
  Cursor cursor{Cursor::Mode::kStart, key, Prefix(static_cast<std::uint8_t>(key)), false};
  // Prefix, saved value and, for duplicates, the saved record number, so the next step starts at
  // that entry.
  cursor.header += position.substr(4);
  if (state_.table.definition.keys[key].duplicates()) AppendBig32(&cursor.header, record);
  state_.cursor = std::move(cursor);
  return 0;
}

int TableRecords::Reget(int key, std::string_view position) {
  if (position.size() < 4) return kErrorRecordNotFound;
  // Rereads the saved record and puts the cursor on its entry in `key`.
  return GetByPointer(ReadBig32(position), key);
}

int TableRecords::Records(int key, std::int32_t* count) {
  const std::string header =
      CountersHeader(state_.table.number,
                     key < 0 ? std::uint8_t{kKindDataRecord} : static_cast<std::uint8_t>(key));
  std::string record;
  // Counters of a key are read through that key's store; a missing counter reports 0.
  Status status = (key < 0 ? *state_.store : state_.KeyStore(key)).Get(header, &record);
  *count = 0;
  if (status.Is(StatusKind::kNotFound)) return 0;
  if (int error = ErrorOf(status)) return error;
  *count = static_cast<std::int32_t>(
      DecodeCounters(std::string_view(record).substr(header.size())).value_or(Counters{}).count);
  return 0;
}

bool TableRecords::Duplicate(int key) {
  // Checks the FILE's buffer against the stored unique keys, all of them when `key` is negative;
  // an entry of the current record itself is no duplicate.
  for (const Entry& entry : EntriesOf(Bytes(file_.record), state_.current)) {
    if ((key >= 0 && entry.key != key) || state_.table.definition.keys[entry.key].duplicates()) {
      continue;
    }
    std::string existing;
    if (state_.store->Get(entry.record.substr(0, entry.header_length), &existing).ok() &&
        KeyEntryRecord(existing) != state_.current) {
      return true;
    }
  }
  return false;
}

int TableRecords::Empty() {
  // The first 4 bytes of a table header, shared by every record of this table whatever its kind.
  const std::string table_prefix = TablePrefix(state_.table.number, 0).substr(0, 4);
  std::string record;
  std::uint16_t header_length = 0;
  std::string from = table_prefix;
  for (;;) {
    Status status = state_.store->Seek(from, SeekMode::kAtOrAfter, &record, &header_length);
    if (status.Is(StatusKind::kNotFound) || (status.ok() && !StartsWith(record, table_prefix)))
      break;
    if (int error = ErrorOf(status)) return error;
    const std::uint8_t kind = static_cast<std::uint8_t>(record[4]);
    from = record.substr(0, header_length);
    // Key entries, data records and memo segments are erased; seeking at or after the erased
    // header then finds the one that followed.
    if (kind <= kKindDataRecord || kind == kKindMemo) {
      if (int error = ErrorOf(state_.store->Erase(from))) return error;
    } else if (kind == kKindCounters) {
      if (int error = ErrorOf(
              state_.store->Put(from + EncodeCounters({}), header_length, PutMode::kReplace))) {
        return error;
      }
      // A record that stays is passed by seeking from its header plus a NUL byte.
      from.push_back('\0');
    } else {
      from.push_back('\0');
    }
  }
  // No current record remains after emptying.
  state_.current = 0;
  return 0;
}

}  // namespace ordilan::fwf
