// BUILD of keys and dynamic indexes: TableRecords members that walk the data records by record
// number and (re)write key entries.
#include <algorithm>

#include "runtime/error_codes.h"
#include "runtime/evaluate.h"
#include "storage/build_events.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/table_records.h"

namespace ordilan::fwf {
namespace {

// Records walked between two progress reports (and between two commits of a private store, which
// keep its unwritten pages from filling memory).
constexpr std::uint32_t kProgressStep = 256;
constexpr std::uint32_t kPrivateCommitStep = 16384;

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
    const std::uint32_t record = ReadBig32(std::string_view(stored).substr(data_prefix.size()));
    const std::string header = stored.substr(0, header_length);
    if (int error = visit(record, stored, header_length)) return error;
    status = store.Seek(header, SeekMode::kAfter, &stored, &header_length);
  }
  return status.ok() || status.Is(StatusKind::kNotFound) ? 0 : TableRecords::ErrorOf(status);
}

}  // namespace

// Key entries collected from the data records: one arena of bytes, sorted by header.
class ExpectedEntries {
 public:
  void Add(std::string_view record, std::uint16_t header_length) {
    spans_.push_back({bytes_.size(), record.size(), header_length});
    bytes_.append(record);
  }
  std::size_t size() const { return spans_.size(); }
  std::string_view Record(std::size_t i) const {
    return std::string_view(bytes_).substr(spans_[i].offset, spans_[i].length);
  }
  std::string_view Header(std::size_t i) const { return Record(i).substr(0, HeaderLength(i)); }
  std::uint16_t HeaderLength(std::size_t i) const { return spans_[i].header_length; }

  // Sorts by header, keeping the first added of equal headers; true when any were dropped.
  bool SortAndDropDuplicates() {
    std::stable_sort(spans_.begin(), spans_.end(),
                     [this](const Span& a, const Span& b) { return HeaderOf(a) < HeaderOf(b); });
    const auto end =
        std::unique(spans_.begin(), spans_.end(),
                    [this](const Span& a, const Span& b) { return HeaderOf(a) == HeaderOf(b); });
    const bool dropped = end != spans_.end();
    spans_.erase(end, spans_.end());
    return dropped;
  }

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
    std::uint16_t header_length;
  };
  std::string_view HeaderOf(const Span& span) const {
    return std::string_view(bytes_).substr(span.offset, span.header_length);
  }

  std::string bytes_;
  std::vector<Span> spans_;
};

bool TableRecords::ReportProgress(BuildProgress& progress) {
  ++progress.walked;
  return progress.walked % kProgressStep != 0 ||
         ReportBuildProgress(file_, progress.walked, progress.total);
}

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

// The entries the data records call for in `key`, sorted. Walking the data records is the only
// part that reports progress, so a cancelled build has changed nothing of this key.
int TableRecords::CollectEntries(int key, BuildProgress& progress, ExpectedEntries* expected,
                                 bool* duplicate) {
  if (int error = WalkDataRecords(
          *state_.store, Prefix(kKindDataRecord),
          [&](std::uint32_t record, const std::string& stored, std::uint16_t header_length) {
            for (const Entry& entry :
                 EntriesOf(std::string_view(stored).substr(header_length), record, key)) {
              expected->Add(entry.record, entry.header_length);
            }
            return ReportProgress(progress) ? kErrorNone : kErrorBuildCancelled;
          })) {
    return error;
  }
  // Equal headers only arise in a unique key: the record added first keeps the value.
  if (expected->SortAndDropDuplicates()) *duplicate = true;
  return 0;
}

// Repair path: the expected entries merged with those present.
int TableRecords::MergeEntries(int key, const ExpectedEntries& expected) {
  PageStore& store = *state_.store;
  const std::string prefix = Prefix(static_cast<std::uint8_t>(key));
  std::string present;
  std::uint16_t present_header_length = 0;
  auto seek = [&](std::string_view from, SeekMode mode) {
    Status status = store.Seek(from, mode, &present, &present_header_length);
    if (status.ok() && !StartsWith(present, prefix)) status = Status::Of(StatusKind::kNotFound);
    return status;
  };
  Status status = seek(prefix, SeekMode::kAtOrAfter);
  std::size_t next = 0;
  for (;;) {
    if (!status.ok() && !status.Is(StatusKind::kNotFound)) return ErrorOf(status);
    const bool have_present = status.ok();
    if (!have_present && next == expected.size()) return 0;
    const std::string header = have_present ? present.substr(0, present_header_length) : "";
    const int order = !have_present             ? 1
                      : next == expected.size() ? -1
                                                : header.compare(expected.Header(next));
    if (order < 0) {  // an entry no record calls for
      if (int error = ErrorOf(store.Erase(header))) return error;
    } else if (order > 0) {  // a missing entry
      if (int error = ErrorOf(
              store.Put(expected.Record(next), expected.HeaderLength(next), PutMode::kInsert))) {
        return error;
      }
      ++next;
      continue;
    } else {
      if (present != expected.Record(next)) {  // leads to the wrong record
        if (int error = ErrorOf(
                store.Put(expected.Record(next), expected.HeaderLength(next), PutMode::kReplace))) {
          return error;
        }
      }
      ++next;
    }
    status = seek(header, SeekMode::kAfter);
  }
}

// Full path: every entry present goes, every expected one is inserted (in order).
int TableRecords::ReplaceEntries(int key, const ExpectedEntries& expected) {
  if (int error = DropEntries(key)) return error;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (int error = ErrorOf(
            state_.store->Put(expected.Record(i), expected.HeaderLength(i), PutMode::kInsert))) {
      return error;
    }
  }
  return 0;
}

int TableRecords::BuildKeys(int only_key, bool full) {
  std::vector<int> keys;
  for (int key = 0; key < static_cast<int>(state_.keys.size()); ++key) {
    if ((only_key < 0 || key == only_key) && !state_.IsDynamic(key)) keys.push_back(key);
  }
  std::int32_t records = 0;
  if (int error = Records(-1, &records)) return error;
  // One walk of the data records per key keeps one key's entries in memory at a time.
  BuildProgress progress;
  progress.total =
      static_cast<std::uint32_t>(std::max(records, 0)) * static_cast<std::uint32_t>(keys.size());
  bool duplicate = false;
  for (int key : keys) {
    ExpectedEntries expected;
    if (int error = CollectEntries(key, progress, &expected, &duplicate)) return error;
    if (int error = full ? ReplaceEntries(key, expected) : MergeEntries(key, expected)) {
      return error;
    }
    if (int error = SetCounter(*state_.store, static_cast<std::uint8_t>(key),
                               static_cast<std::uint32_t>(expected.size()))) {
      return error;
    }
  }
  if (only_key < 0) {
    // The whole table: its record counter and the file's last issued number are made to fit
    // the records present too.
    std::uint32_t count = 0, highest = 0;
    if (int error = WalkDataRecords(*state_.store, Prefix(kKindDataRecord),
                                    [&](std::uint32_t record, const std::string&, std::uint16_t) {
                                      ++count;
                                      highest = std::max(highest, record);
                                      return 0;
                                    })) {
      return error;
    }
    if (int error = SetCounter(*state_.store, kKindDataRecord, count)) return error;
    if (int error = ErrorOf(state_.store->AdvanceIssuedNumber(highest))) return error;
  }
  return duplicate ? kErrorDuplicateKey : kErrorNone;
}

int TableRecords::BuildDynamic(int key, PageStore& index, const CompiledExpression* filter) {
  // The filter reads the record buffer: walk with it, and give the caller's record back after.
  const std::vector<std::uint8_t> saved = file_.record;
  std::uint32_t count = 0;
  BuildProgress progress;
  std::int32_t records = 0;
  if (int error = Records(-1, &records)) return error;
  progress.total = static_cast<std::uint32_t>(std::max(records, 0));
  const int error = WalkDataRecords(
      *state_.store, Prefix(kKindDataRecord),
      [&](std::uint32_t record, const std::string& stored, std::uint16_t header_length) -> int {
        const std::string_view buffer = std::string_view(stored).substr(header_length);
        bool accepted = true;
        if (filter != nullptr) {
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
        return ReportProgress(progress) ? kErrorNone : kErrorBuildCancelled;
      });
  file_.record = saved;
  if (error) return error;
  if (int counter_error = SetCounter(index, static_cast<std::uint8_t>(key), count)) {
    return counter_error;
  }
  return ErrorOf(index.Commit());
}

}  // namespace ordilan::fwf
