// fwf check: the whole tree (levels, order, separators), then every table: data records of the
// declared length, key entries that lead to data records whose key values they match, every
// data record's entries present, and counters equal to what is there.
#include <set>

#include "storage/fwf/corruption.h"
#include "storage/fwf/fwf_table.h"
#include "storage/fwf/key_value.h"
#include "storage/fwf/records.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/read_session.h"

namespace ordilan::fwf_tool {
namespace {

using namespace ordilan::fwf;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

class TableChecker {
 public:
  TableChecker(PageStore& store, const std::string& name, std::ostream& out)
      : store_(store), name_(name), out_(out) {}

  int Run() {
    if (!LoadTable(store_, name_, &table_).ok()) return Problem("cannot load the table");
    for (std::size_t key = 0; key < table_.definition.keys.size(); ++key) {
      builders_.emplace_back(table_.definition, key, table_.tables);
    }
    CheckDataRecords();
    for (std::size_t key = 0; key < builders_.size(); ++key) CheckKey(key);
    return problems_;
  }

 private:
  int Problem(const std::string& text) {
    out_ << "table " << name_ << ": " << text << "\n";
    return ++problems_;
  }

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
    while (status.ok() && StartsWith(record, prefix)) {
      visit(record, header_length);
      status =
          store_.Seek(record.substr(0, header_length), SeekMode::kAfter, &record, &header_length);
    }
    if (!status.ok() && !status.Is(StatusKind::kNotFound))
      Problem("read failed: " + status.ToString());
  }

  std::string EntryHeader(std::size_t key, std::string_view data, std::uint32_t record) {
    std::uint16_t header_length = 0;
    const bool duplicates = table_.definition.keys[key].duplicates();
    return KeyEntry(table_.number, static_cast<std::uint8_t>(key), builders_[key].Build(data),
                    record, duplicates, &header_length)
        .substr(0, header_length);
  }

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
           const std::uint32_t number = ReadBig32(std::string_view(record).substr(5));
           const std::string_view data = std::string_view(record).substr(header_length);
           if (header_length != 9 || data.size() != table_.definition.record_length) {
             Problem("record " + std::to_string(number) + " has the wrong length");
             return;
           }
           for (std::size_t key = 0; key < builders_.size(); ++key) {
             if (Omitted(key, data)) continue;
             std::string entry;
             if (!store_.Get(EntryHeader(key, data, number), &entry).ok() ||
                 KeyEntryRecord(entry) != number) {
               Problem("record " + std::to_string(number) + " has no entry in key " +
                       std::to_string(key + 1));
             }
           }
         });
    if (count != Counter(kKindDataRecord)) {
      Problem("record counter says " + std::to_string(Counter(kKindDataRecord)) + ", found " +
              std::to_string(count));
    }
  }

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

}  // namespace

int Check(const std::string& file, std::ostream& out) {
  // Damage is a finding here, not a reason to stop the tool.
  int damage = 0;
  CorruptionHandler previous = SetCorruptionHandler([&](int check, std::string_view) {
    out << CorruptionMessage(check) << "\n";
    ++damage;
  });
  ReadSession session;
  Status status = session.Open(file);
  PageStore* store = status.ok() ? &session.store() : nullptr;
  int problems = 0;
  if (!status.ok()) {
    out << "cannot open " << PathOf(file) << ": " << Explain(status) << "\n";
    problems = 1;
  } else {
    std::uint64_t records = 0;
    if (!store->CheckTree(&records).ok()) ++problems;
    std::vector<std::string> tables;
    if (problems == 0 && ListTables(*store, "", &tables).ok()) {
      for (const std::string& table : tables) problems += TableChecker(*store, table, out).Run();
    }
    if (problems == 0 && damage == 0) {
      out << session.path() << ": consistent, " << records << " records in " << tables.size()
          << " table(s)\n";
    }
  }
  SetCorruptionHandler(std::move(previous));
  return problems == 0 && damage == 0 ? 0 : 1;
}

}  // namespace ordilan::fwf_tool
