// fwf check: the file (not empty, not shorter than its pages), the header (every page of the
// zones reached from the root exactly once, the last issued number not behind any number in
// use), the whole tree (levels, order, separators), every record belonging to a table, then every
// table: its definition and character tables, data records of the declared length, key entries
// that lead to data records whose key values they match, every data record's entries present in
// every key, and counters equal to what is there. A file that passes works with every command.
#include <sys/stat.h>

#include <set>

#include "storage/fwf/corruption.h"
#include "storage/fwf/key_value.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/table.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/read_session.h"

namespace ordilan::fwf_tool {
namespace {

using namespace ordilan::fwf;

// substr clamps to the text's length, so a text shorter than the prefix never matches.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Checks one table in two passes, each data record against every key and then each key entry back
// to its data record. It writes each problem to `out` and returns their count.
class TableChecker {
 public:
  TableChecker(PageStore& store, const std::string& name, std::ostream& out)
      : store_(store), name_(name), out_(out) {}

  int Run() {
    // Without the definition nothing else can be checked, so the run ends with this single
    // problem.
    if (!LoadTable(store_, name_, &table_).ok()) return Problem("cannot load the table");
    for (std::size_t key = 0; key < table_.definition.keys.size(); ++key) {
      // One key-value builder per key, indexed like the definition's keys and shared by both
      // passes.
      builders_.emplace_back(table_.definition, key, table_.tables);
    }
    CheckDataRecords();
    for (std::size_t key = 0; key < builders_.size(); ++key) CheckKey(key);
    return problems_;
  }

 private:
  // Returns the running count, so Run can return it directly.
  int Problem(const std::string& text) {
    out_ << "table " << name_ << ": " << text << "\n";
    return ++problems_;
  }

  // A missing or undecodable counter record reads as 0, so a table with records but no counter
  // shows up as a counter mismatch.
  std::uint32_t Counter(std::uint8_t selector) {
    std::string record;
    const std::string header = CountersHeader(table_.number, selector);
    if (!store_.Get(header, &record).ok()) return 0;
    return DecodeCounters(std::string_view(record).substr(header.size()))
        .value_or(Counters{})
        .count;
  }

  // Calls `visit` with every record whose header starts with `prefix`.
  template <typename Visit>
  void Scan(const std::string& prefix, Visit visit) {
    std::string record;
    std::uint16_t header_length = 0;
    Status status = store_.Seek(prefix, SeekMode::kAtOrAfter, &record, &header_length);
    // Each step seeks strictly after the current header, so records come in header order and the
    // walk stops at the first header outside the prefix.
    while (status.ok() && StartsWith(record, prefix)) {
      visit(record, header_length);
      status =
          store_.Seek(record.substr(0, header_length), SeekMode::kAfter, &record, &header_length);
    }
    // NotFound only marks the end of the records; any other status is a problem.
    if (!status.ok() && !status.Is(StatusKind::kNotFound))
      Problem("read failed: " + status.ToString());
  }

  // The header this key's entry for `data` and record number `record` would have; both passes
  // compare stored headers against it.
  std::string EntryHeader(std::size_t key, std::string_view data, std::uint32_t record) {
    std::uint16_t header_length = 0;
    const bool duplicates = table_.definition.keys[key].duplicates();
    return KeyEntry(table_.number, static_cast<std::uint8_t>(key), builders_[key].Build(data),
                    record, duplicates, &header_length)
        .substr(0, header_length);
  }

  // An optional key has no entry for a record whose key fields are all NUL or blanks; a key that
  // is not optional needs an entry for every record.
  bool Omitted(std::size_t key, std::string_view data) const {
    const KeyDefinition& definition = table_.definition.keys[key];
    if (!(definition.flags & fwf::kKeyOptional)) return false;
    for (const KeyComponent& component : definition.components) {
      const FieldDefinition& field = table_.definition.fields[component.field];
      for (std::size_t i = field.offset;
           i < std::size_t{field.offset} + field.length && i < data.size(); ++i) {
        if (data[i] != '\0' && data[i] != ' ') return false;
      }
    }
    return true;
  }

  void CheckDataRecords() {
    std::uint32_t count = 0;
    Scan(TablePrefix(table_.number, kKindDataRecord),
         [&](const std::string& record, std::uint16_t header_length) {
           ++count;
           // The record number follows the 4-byte table number and the kind byte, which makes a
           // data header 9 bytes.
           const std::uint32_t number = ReadBig32(std::string_view(record).substr(5));
           const std::string_view data = std::string_view(record).substr(header_length);
           // A record of the wrong length is counted, but its key entries are not looked up.
           if (header_length != 9 || data.size() != table_.definition.record_length) {
             Problem("record " + std::to_string(number) + " has the wrong length");
             return;
           }
           for (std::size_t key = 0; key < builders_.size(); ++key) {
             if (Omitted(key, data)) continue;
             std::string entry;
             // The entry must exist under the rebuilt header and name this record number.
             if (!store_.Get(EntryHeader(key, data, number), &entry).ok() ||
                 KeyEntryRecord(entry) != number) {
               Problem("record " + std::to_string(number) + " has no entry in key " +
                       std::to_string(key + 1));
             }
           }
         });
    // Compares the records found with the table's stored data-record counter.
    if (count != Counter(kKindDataRecord)) {
      Problem("record counter says " + std::to_string(Counter(kKindDataRecord)) + ", found " +
              std::to_string(count));
    }
  }

  // Walks every entry of one key: its data record must exist and rebuild the same header, and the
  // number of entries must equal that key's counter.
  void CheckKey(std::size_t key) {
    std::uint32_t count = 0;
    std::string previous;
    Scan(TablePrefix(table_.number, static_cast<std::uint8_t>(key)),
         [&](const std::string& entry, std::uint16_t header_length) {
           ++count;
           const std::uint32_t number = KeyEntryRecord(entry);
           std::string data;
           const std::string data_header = DataHeader(table_.number, number);
           if (!store_.Get(data_header, &data).ok()) {
             Problem("key " + std::to_string(key + 1) + " leads to missing record " +
                     std::to_string(number));
             return;
           }
           // The record's data is fed back through the builder, so an entry left over from a
           // record's earlier key values shows as a mismatch.
           if (EntryHeader(key, std::string_view(data).substr(data_header.size()), number) !=
               entry.substr(0, header_length)) {
             Problem("key " + std::to_string(key + 1) + " entry does not match record " +
                     std::to_string(number));
           }
         });
    if (count != Counter(static_cast<std::uint8_t>(key))) {
      Problem("key " + std::to_string(key + 1) + " counter says " +
              std::to_string(Counter(static_cast<std::uint8_t>(key))) + ", found " +
              std::to_string(count));
    }
  }

  PageStore& store_;
  std::string name_;
  std::ostream& out_;
  TableInfo table_;
  std::vector<KeyBuilder> builders_;
  int problems_ = 0;
};

// Pages the header's zones hold.
std::uint64_t PagesInZones(const FileHeader& header) {
  std::uint64_t pages = 0;
  // Each size class k divides its zone's span by k: a class-2 zone from 100 to 110 counts 5 pages.
  for (int k = 1; k <= kSizeClasses; ++k) pages += (header.zone_end[k] - header.zone_start[k]) / k;
  return pages;
}

// Walks every record of the file: each must be a table's, a table name or the transaction
// marker, and no table or record number may be above the last one issued.
int CheckRecordSpace(PageStore& store, std::ostream& out) {
  int problems = 0;
  std::set<std::uint32_t> tables;
  std::uint32_t highest = 0;
  std::uint64_t strays = 0;
  std::string record;
  std::uint16_t header_length = 0;
  Status status = store.Seek(TableNameHeader(""), SeekMode::kAtOrAfter, &record, &header_length);
  // Table names sort after every table's records: read them first.
  while (status.ok() && static_cast<std::uint8_t>(record[0]) == kKindTableName) {
    // A name record too short to hold a table number is skipped.
    if (record.size() >= header_length + 4u) {
      const std::uint32_t table = ReadBig32(std::string_view(record).substr(header_length));
      tables.insert(table);
      highest = std::max(highest, table);
    }
    status = store.Seek(record.substr(0, header_length), SeekMode::kAfter, &record, &header_length);
  }
  // The second pass starts at the first record of the file and runs up to the names.
  status = store.Seek("", SeekMode::kAtOrAfter, &record, &header_length);
  while (status.ok()) {
    const auto first = static_cast<std::uint8_t>(record[0]);
    if (first == kKindTableName) break;  // the names, read above
    // A header of 9 or more bytes with a known table is that table's record, and its data or memo
    // number raises `highest`.
    if (header_length >= 9 && tables.count(ReadBig32(record)) != 0) {
      const auto kind = static_cast<std::uint8_t>(record[4]);
      if (kind == kKindDataRecord || kind == kKindMemo) {
        highest = std::max(highest, ReadBig32(std::string_view(record).substr(5)));
      }
    } else if (header_length < 5 || tables.count(ReadBig32(record)) == 0) {
      ++strays;
    }
    status = store.Seek(record.substr(0, header_length), SeekMode::kAfter, &record, &header_length);
  }
  if (!status.ok() && !status.Is(StatusKind::kNotFound)) {
    out << "the record walk failed: " << Explain(status) << "\n";
    ++problems;
  }
  if (strays != 0) {
    out << strays << " record(s) belong to no table\n";
    ++problems;
  }
  // Table numbers and data or memo record numbers share the one `highest`, which must not exceed
  // the header's last issued number.
  if (highest > store.header().last_issued_number) {
    out << "the header's last issued number " << store.header().last_issued_number
        << " is behind number " << highest << " in use\n";
    ++problems;
  }
  return problems;
}

}  // namespace

int Check(const std::string& file, std::ostream& out) {
  // Damage is a finding here, not a reason to stop the tool.
  int damage = 0;
  // The handler prints each corruption report and counts it; the previous handler is put back
  // before returning.
  CorruptionHandler previous = SetCorruptionHandler([&](int check, std::string_view) {
    out << CorruptionMessage(check) << "\n";
    ++damage;
  });
  int problems = 0;
  struct stat info;
  const std::string path = PathOf(file);
  ReadSession session;
  Status status = session.Open(file);
  if (!status.ok()) {
    out << "cannot open " << path << ": " << Explain(status) << "\n";
    ++problems;
  } else if (::stat(path.c_str(), &info) != 0 || info.st_size == 0) {
    out << path << ": empty, no FWF header\n";
    ++problems;
  } else {
    PageStore& store = session.store();
    // A file shorter than the end of its pages is reported, and the checks go on.
    if (static_cast<std::uint64_t>(info.st_size) < store.DataEnd()) {
      out << path << ": the file ends at byte " << info.st_size << ", its pages at "
          << store.DataEnd() << "\n";
      ++problems;
    }
    std::uint64_t records = 0, pages = 0;
    if (!store.CheckTree(&records, &pages).ok()) ++problems;
    // Each later stage runs only while no problem has been found, so a broken tree stops the zone
    // comparison, the record walk and the table checks.
    if (problems == 0 && pages != PagesInZones(store.header())) {
      out << "the zones hold " << PagesInZones(store.header()) << " pages, the tree from root page "
          << store.header().root_page << " reaches " << pages << "\n";
      ++problems;
    }
    std::vector<std::string> tables;
    if (problems == 0) problems += CheckRecordSpace(store, out);
    if (problems == 0) {
      if (Status listed = ListTables(store, "", &tables); !listed.ok()) {
        out << "cannot list the tables: " << Explain(listed) << "\n";
        ++problems;
      }
      for (const std::string& table : tables) problems += TableChecker(store, table, out).Run();
    }
    // The summary is printed only for a file with no problems and no corruption reports; any of
    // either makes the result 1.
    if (problems == 0 && damage == 0) {
      out << session.path() << ": consistent, " << records << " records in " << tables.size()
          << " table(s)\n";
    }
  }
  SetCorruptionHandler(std::move(previous));
  return problems == 0 && damage == 0 ? 0 : 1;
}

}  // namespace ordilan::fwf_tool
