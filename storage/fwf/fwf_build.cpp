// BUILD of keys and dynamic indexes: TableRecords members that walk the data records by record
// number and (re)write key entries.
#include <algorithm>

#include "runtime/evaluate.h"
#include "storage/build_events.h"
#include "storage/fwf/fwf_records.h"
#include "storage/fwf/records.h"

namespace ordilan::fwf {
namespace {

// Records walked between two progress reports (and between two commits of a private store, which
// keep its unwritten pages from filling memory).
constexpr std::uint32_t kProgressStep = 256;
// BuildDynamic checks this after every record it walks. When its entry count is a multiple of this
// value and the private store has changes, it commits that store.
constexpr std::uint32_t kPrivateCommitStep = 16384;

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Calls `visit(record number, stored record, header length)` for every data record of the table
// in record-number order; stops at the first non-zero result and returns it.
template <typename Visit>
int WalkDataRecords(PageStore& store, const std::string& data_prefix, Visit visit) {
  std::string stored;
  std::uint16_t header_length = 0;
  Status status = store.Seek(data_prefix, SeekMode::kAtOrAfter, &stored, &header_length);
  while (status.ok() && StartsWith(stored, data_prefix)) {
    // The record number follows the data prefix as a big-endian 32-bit value. The header is copied
    // because the next Seek writes its result into `stored`.
    const std::uint32_t record = ReadBig32(std::string_view(stored).substr(data_prefix.size()));
    const std::string header = stored.substr(0, header_length);
    if (int error = visit(record, stored, header_length)) return error;
    status = store.Seek(header, SeekMode::kAfter, &stored, &header_length);
  }
  // NotFound means the walk went past the last record, so it counts as a normal end. Any other
  // failure becomes an error number.
  return status.ok() || status.Is(StatusKind::kNotFound) ? 0 : TableRecords::ErrorOf(status);
}

}  // namespace

// Reports only on every 256th record. A negative total from Records(-1, ...) is reported as 0. A
// false result asks the build to stop, and callers turn it into 93.
bool TableRecords::ReportProgress(std::uint32_t done) {
  if (done % kProgressStep != 0) return true;
  std::int32_t total = 0;
  (void)Records(-1, &total);
  return ReportBuildProgress(file_, done, static_cast<std::uint32_t>(std::max(total, 0)));
}

// Reads the key's counters record and changes only its count, keeping the other decoded fields; an
// undecodable record starts from default Counters. If the record is missing it is created.
// Failures other than NotFound are returned without writing.
int TableRecords::SetCounter(PageStore& store, std::uint8_t selector, std::uint32_t count) {
  const std::string header = CountersHeader(state_.table.number, selector);
  std::string record;
  Counters counters;
  Status status = store.Get(header, &record);
  if (status.ok()) {
    counters = DecodeCounters(std::string_view(record).substr(header.size())).value_or(Counters{});
    if (counters.count == count) return 0;  // a sound counter is left as it is
  } else if (!status.Is(StatusKind::kNotFound)) {
    return ErrorOf(status);
  }
  counters.count = count;
  return ErrorOf(store.Put(header + EncodeCounters(counters),
                           static_cast<std::uint16_t>(header.size()), PutMode::kUpsert));
}

// Full path, first step: every entry of `key` goes.
int TableRecords::DropEntries(int key) {
  // Each pass seeks from the prefix again, because the entry found first has just been erased. The
  // loop ends when no entry carries the prefix.
  const std::string prefix = Prefix(static_cast<std::uint8_t>(key));
  std::string entry;
  std::uint16_t header_length = 0;
  for (;;) {
    Status status = state_.store->Seek(prefix, SeekMode::kAtOrAfter, &entry, &header_length);
    if (status.Is(StatusKind::kNotFound) || (status.ok() && !StartsWith(entry, prefix))) return 0;
    if (int error = ErrorOf(status)) return error;
    if (int error = ErrorOf(state_.store->Erase(entry.substr(0, header_length)))) return error;
  }
}

// Repair path, first step: an entry goes when its data record is gone or would not have it.
int TableRecords::PruneEntries(int key) {
  const std::string prefix = Prefix(static_cast<std::uint8_t>(key));
  std::string entry;
  std::uint16_t header_length = 0;
  Status status = state_.store->Seek(prefix, SeekMode::kAtOrAfter, &entry, &header_length);
  while (status.ok() && StartsWith(entry, prefix)) {
    const std::string header = entry.substr(0, header_length);
    // An entry too short to carry a record number is looked up as record 0.
    const std::uint32_t record = entry.size() >= prefix.size() + 4 ? KeyEntryRecord(entry) : 0;
    std::string stored;
    const std::string data_header = DataHeader(state_.table.number, record);
    Status found = state_.store->Get(data_header, &stored);
    if (!found.ok() && !found.Is(StatusKind::kNotFound)) return ErrorOf(found);
    bool sound = false;
    if (found.ok()) {
      for (const Entry& expected :
           EntriesOf(std::string_view(stored).substr(data_header.size()), record, key)) {
        sound = expected.record == entry && expected.header_length == header_length;
      }
    }
    if (!sound) {
      if (int error = ErrorOf(state_.store->Erase(header))) return error;
    }
    // The seek goes strictly after the saved header, so it works whether or not that entry was
    // just erased.
    status = state_.store->Seek(header, SeekMode::kAfter, &entry, &header_length);
  }
  return status.ok() || status.Is(StatusKind::kNotFound) ? 0 : ErrorOf(status);
}

// Works on the stored keys only (all of them, or only_key); dynamic ones are skipped. It first
// clears those keys (full) or prunes them (repair), then walks the data records and inserts each
// record's entries, counting them per key, and finally writes each key's counter. Two records with
// the same value for a unique key give: the first insert succeeds, the second hits kDuplicate, the
// count is 1 and the result is 40.
int TableRecords::BuildKeys(int only_key, bool full) {
  std::vector<int> keys;
  for (int key = 0; key < static_cast<int>(state_.keys.size()); ++key) {
    if ((only_key < 0 || key == only_key) && !state_.IsDynamic(key)) keys.push_back(key);
  }
  for (int key : keys) {
    if (int error = full ? DropEntries(key) : PruneEntries(key)) return error;
  }
  std::vector<std::uint32_t> counts(state_.keys.size(), 0);
  bool duplicate = false;
  std::uint32_t walked = 0;
  const int error = WalkDataRecords(
      *state_.store, Prefix(kKindDataRecord),
      [&](std::uint32_t record, const std::string& stored, std::uint16_t header_length) {
        const std::string_view buffer = std::string_view(stored).substr(header_length);
        for (int key : keys) {
          for (const Entry& entry : EntriesOf(buffer, record, key)) {
            const std::string header = entry.record.substr(0, entry.header_length);
            std::string existing;
            Status status =
                full ? Status::Of(StatusKind::kNotFound) : state_.store->Get(header, &existing);
            if (status.ok()) {
              // Only an entry of this record survived the pruning unless the value is taken.
              if (existing == entry.record) {
                // The surviving entry is this record's own, so it is counted but not rewritten.
                ++counts[key];
              } else {
                duplicate = true;
              }
              continue;
            }
            if (!status.Is(StatusKind::kNotFound)) return ErrorOf(status);
            Status put = state_.store->Put(entry.record, entry.header_length, PutMode::kInsert);
            if (put.Is(StatusKind::kDuplicate)) {
              duplicate = true;
              continue;
            }
            if (int put_error = ErrorOf(put)) return put_error;
            ++counts[key];
          }
        }
        // A progress report that asks to stop ends the walk with 93.
        return ReportProgress(++walked) ? 0 : 93;
      });
  if (error) return error;
  for (int key : keys) {
    if (int counter_error =
            SetCounter(*state_.store, static_cast<std::uint8_t>(key), counts[key])) {
      return counter_error;
    }
  }
  return duplicate ? 40 : 0;
}

// Each record is copied into file_.record so the filter can evaluate it. Accepted records get
// their entries upserted into the private index, which is committed periodically and once more
// after its counter is set.
int TableRecords::BuildDynamic(int key, PageStore& index, const CompiledExpression* filter) {
  // The filter reads the record buffer: walk with it, and give the caller's record back after.
  const std::vector<std::uint8_t> saved = file_.record;
  std::uint32_t count = 0;
  std::uint32_t walked = 0;
  const int error = WalkDataRecords(
      *state_.store, Prefix(kKindDataRecord),
      [&](std::uint32_t record, const std::string& stored, std::uint16_t header_length) {
        const std::string_view buffer = std::string_view(stored).substr(header_length);
        bool accepted = true;
        if (filter != nullptr) {
          // Zero-filling first keeps a stored record that is shorter than the buffer from showing
          // bytes of the previous record.
          std::fill(file_.record.begin(), file_.record.end(), 0);
          std::copy_n(buffer.begin(), std::min(buffer.size(), file_.record.size()),
                      file_.record.begin());
          accepted = filter->EvaluateTruth();
        }
        if (accepted) {
          for (const Entry& entry : EntriesOf(buffer, record, key)) {
            if (int put = ErrorOf(index.Put(entry.record, entry.header_length, PutMode::kUpsert))) {
              return put;
            }
            ++count;
          }
        }
        if (count % kPrivateCommitStep == 0 && index.HasChanges()) {
          if (int committed = ErrorOf(index.Commit())) return committed;
        }
        return ReportProgress(++walked) ? 0 : 93;
      });
  // Restored before the error check, so the caller's record buffer comes back on every path.
  file_.record = saved;
  if (error) return error;
  if (int counter_error = SetCounter(index, static_cast<std::uint8_t>(key), count)) {
    return counter_error;
  }
  return ErrorOf(index.Commit());
}

}  // namespace ordilan::fwf
