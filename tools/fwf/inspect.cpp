// fwf info, dump and check.
#include <cstdio>
#include <cstring>
#include <map>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/utf8_text.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/table.h"
#include "storage/fwf/text_csv.h"
#include "storage/statements.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/declaration.h"
#include "tools/fwf/read_session.h"

namespace ordilan::fwf_tool {
namespace {

using namespace ordilan::fwf;

// Reads one counter of `table`: kKindDataRecord for its records, or a 0-based key index for that
// key's entries. A missing record yields 0, and a record that does not decode yields the count of
// a default Counters.
std::uint32_t CounterOf(PageStore& store, std::uint32_t table, std::uint8_t selector) {
  std::string record;
  const std::string header = CountersHeader(table, selector);
  if (!store.Get(header, &record).ok()) return 0;
  return DecodeCounters(std::string_view(record).substr(header.size())).value_or(Counters{}).count;
}

// memcpy reads a value at any alignment, in the host's byte order.
template <typename T>
T Load(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Renders one field for CSV. For a PSTRING of size 5 holding "\x03abc?", the first byte gives the
// length, so the text is "abc"; a CSTRING is cut at its first NUL; trailing spaces are trimmed
// before the code page conversion to UTF-8. Types not handled below come out as uppercase hex of
// all their bytes, e.g. 0A FF gives "0AFF".
std::string FieldText(const FieldDesc& field, const std::uint8_t* bytes) {
  switch (field.type) {
    case TypeCode::kString:
    case TypeCode::kCString:
    case TypeCode::kPString:
    case TypeCode::kGroup: {
      std::string text(reinterpret_cast<const char*>(bytes), field.size);
      if (field.type == TypeCode::kPString && !text.empty()) {
        // The length byte is capped at size-1, so a length of 200 in a 21-byte field takes 20
        // characters.
        text = text.substr(
            1, std::min<std::size_t>(static_cast<std::uint8_t>(text[0]), text.size() - 1));
      }
      if (field.type == TypeCode::kCString) text = text.substr(0, text.find('\0'));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return AnsiToUtf8(text);
    }
    case TypeCode::kByte:
      return std::to_string(bytes[0]);
    case TypeCode::kShort:
      return std::to_string(Load<std::int16_t>(bytes));
    case TypeCode::kUShort:
      return std::to_string(Load<std::uint16_t>(bytes));
    case TypeCode::kLong:
    case TypeCode::kDate:
    case TypeCode::kTime:
      return std::to_string(Load<std::int32_t>(bytes));
    case TypeCode::kULong:
      return std::to_string(Load<std::uint32_t>(bytes));
    case TypeCode::kSReal:
    case TypeCode::kReal: {
      char text[40];
      // Fifteen significant digits.
      std::snprintf(text, sizeof text, "%.15g",
                    field.type == TypeCode::kReal ? Load<double>(bytes) : Load<float>(bytes));
      return text;
    }
    default: {
      std::string hex;
      char pair[3];
      for (std::size_t i = 0; i < field.size; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        hex += pair;
      }
      return hex;
    }
  }
}

}  // namespace

// Reads the file through a ReadSession rather than the driver. Prints the header figures, then for
// each table its fields, memos and keys with their counters; on any failure it returns 1 after its
// message, with what was already printed left on `out`.
int Info(const std::string& file, std::ostream& out, std::ostream& err) {
  ReadSession session;
  Status status = session.Open(file);
  if (!status.ok()) {
    err << "fwf: cannot open " << PathOf(file) << ": " << Explain(status) << "\n";
    return 1;
  }
  PageStore* store = &session.store();
  out << PathOf(file) << ": " << store->DataEnd() << " bytes of pages, change count "
      << store->header().change_count << ", last issued number "
      << store->header().last_issued_number << "\n";
  std::vector<std::string> tables;
  if (Status listed = ListTables(*store, "", &tables); !listed.ok()) {
    err << "fwf: cannot list the tables: " << Explain(listed) << "\n";
    return 1;
  }
  for (const std::string& name : tables) {
    TableInfo table;
    if (Status loaded = LoadTable(*store, name, &table); !loaded.ok()) {
      err << "fwf: cannot read table " << name << ": " << Explain(loaded) << "\n";
      return 1;
    }
    const TableDefinition& definition = table.definition;
    out << "table " << name << " (number " << table.number
        << "): " << CounterOf(*store, table.number, kKindDataRecord) << " records of "
        << definition.record_length << " bytes\n";
    for (const FieldDefinition& field : definition.fields) {
      out << "  field " << field.name << " " << TypeName(field.type) << " offset " << field.offset
          << " length " << field.length << (field.picture.empty() ? "" : " " + field.picture)
          << "\n";
    }
    for (const MemoDefinition& memo : definition.memos) {
      out << "  " << ((memo.flags & fwf::kMemoBlob) ? "blob " : "memo ") << memo.name.value_or("")
          << " length " << memo.length << "\n";
    }
    for (std::size_t key = 0; key < definition.keys.size(); ++key) {
      const KeyDefinition& desc = definition.keys[key];
      out << "  key " << key + 1 << " " << desc.name.value_or("") << ":";
      for (const KeyComponent& component : desc.components) {
        // Stored components count fields from 0, so they index definition.fields directly.
        out << " " << (component.descending() ? "-" : "+")
            << definition.fields[component.field].name;
      }
      out << (desc.duplicates() ? " DUP" : "") << ((desc.flags & fwf::kKeyOptional) ? " OPT" : "")
          << (desc.nocase() ? " NOCASE" : "") << ((desc.flags & fwf::kKeyPrimary) ? " PRIMARY" : "")
          << ", " << CounterOf(*store, table.number, static_cast<std::uint8_t>(key))
          << " entries\n";
    }
  }
  return 0;
}

int Dump(const std::string& file, const std::string& table_name, int key, std::ostream& out,
         std::ostream& err) {
  TableInfo table;
  {
    ReadSession session;
    Status status = session.Open(file);
    if (status.ok()) status = LoadTable(session.store(), table_name, &table);
    if (!status.ok()) {
      err << "fwf: " << PathOf(file) << ": "
          << (status.Is(StatusKind::kNotFound) ? "no table " + table_name : Explain(status))
          << "\n";
      return 1;
    }
  }
  TheFwfDriver();
  // The table is named inside the file as path, "\!" and the table name.
  auto desc = DeclarationOf(table.definition, PathOf(file) + "\\!" + table_name);
  Open(*desc, kReadOnly | kDenyNone);
  if (ErrorCode() != 0) {
    err << "fwf: " << DriverError() << "\n";
    return 1;
  }
  // Key 0 walks the records in file order; keys 1 to keys.size() walk that key.
  if (key < 0 || static_cast<std::size_t>(key) > desc->keys.size()) {
    err << "fwf: no key " << key << "\n";
    Close(*desc);
    return 1;
  }
  std::vector<std::string> names;
  for (const FieldDesc& field : desc->layout.fields) names.push_back(WithoutPrefix(field.name));
  out << CsvLine(names);
  if (key == 0) {
    Set(*desc);
  } else {
    std::fill(desc->record.begin(), desc->record.end(), 0);  // from the lowest key value
    Set(desc->keys[key - 1]);
  }
  // The change count before the walk goes to WalkAgreesWithCount along with the rows read.
  const std::optional<std::uint32_t> before = CommittedChangeCount(file);
  std::int64_t rows = 0;
  // Each record is printed before the next Next, and `rows` grows only after a printed record, so
  // it ends equal to the number printed.
  for (Next(*desc); ErrorCode() == 0; Next(*desc), ++rows) {
    std::vector<std::string> values;
    for (const FieldDesc& field : desc->layout.fields) {
      values.push_back(FieldText(field, desc->record.data() + field.offset));
    }
    out << CsvLine(values);
  }
  // Only "record not available" marks the end of the walk; any other error is reported, and the
  // count is then given as -1.
  const bool walked_to_end = ErrorCode() == kErrorRecordNotAvailable;
  if (!walked_to_end) err << "fwf: " << DriverError() << "\n";
  const std::int64_t counted = !walked_to_end ? -1
                               : key == 0     ? Records(*desc)
                                              : Records(desc->keys[key - 1]);
  Close(*desc);
  // Exit 0 needs both a walk to the end and a row count that agrees with the file's counter.
  return walked_to_end && WalkAgreesWithCount(file, before, rows, counted, err) ? 0 : 1;
}

}  // namespace ordilan::fwf_tool
