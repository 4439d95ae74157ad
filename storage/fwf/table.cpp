/*
 * Maps declared files onto tables kept in an FWF page store. SplitFileName turns "path\!table"
 * into a host path and a table name. DefinitionFromDeclaration converts a runtime declaration into
 * the stored TableDefinition, and SameDefinition compares the two. AddTable writes a new table's
 * records: name, definition blocks, character tables and zeroed counters. LoadTable reads those
 * records back, treating anything missing after the name record as corruption, and ListTables
 * walks the table-name records in header order.
 */
#include "storage/fwf/table.h"

#include "storage/fwf/corruption.h"
#include "storage/fwf/record_layout.h"

namespace ordilan::fwf {
namespace {

constexpr std::string_view kTableSeparator = "\\!";

// A dot counts only when it is after the last '/' and not directly after it: "a.b/file" and
// "dir/.hidden" have no extension, while "dir/file.x" has one. Backslashes are already '/' when
// paths get here.
bool HasExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
}

// An empty declared name is stored as absent, so a declaration never yields the empty-but-present
// form that the stream also keeps apart.
StreamString Optional(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

// Example: with "data" an existing directory, "data\!people\!staff" skips the first "\!", because
// "data" is a directory, and splits at the second. That gives path "data/!people" plus the default
// extension, and table "staff".
bool SplitFileName(std::string_view name, os::FileSystem* fs, FwfFileName* out) {
  std::size_t search = 0;
  std::string_view file_part = name;
  std::string_view table;
  for (;;) {
    const std::size_t at = name.find(kTableSeparator, search);
    if (at == std::string_view::npos) break;
    // A "\!" right after an existing directory is part of the path.
    std::string before(name.substr(0, at));
    for (char& c : before) {
      if (c == '\\') c = '/';
    }
    // A name that starts with "\!" has nothing before it to check, so it always splits there.
    if (at > 0 && fs->IsDirectory(before)) {
      search = at + kTableSeparator.size();
      continue;
    }
    file_part = name.substr(0, at);
    table = name.substr(at + kTableSeparator.size());
    break;
  }
  while (!file_part.empty() && file_part.back() == ' ') file_part.remove_suffix(1);
  if (file_part.empty() || file_part.find('\0') != std::string_view::npos) return false;
  // The host's path separator: "dir\!file" names the file "!file" in "dir".
  out->path = std::string(file_part);
  for (char& c : out->path) {
    if (c == '\\') c = '/';
  }
  if (!HasExtension(out->path)) out->path += kDefaultExtension;
  // With no table part, or an empty one after "\!", the default table is used.
  out->table = table.empty() ? std::string(kDefaultTable) : std::string(table);
  return true;
}

// Returns false and leaves *definition unchanged when the record, a field, a memo or the key count
// exceeds what the format holds, or when a key is malformed. The record limit leaves room for the
// 9-byte record header.
bool DefinitionFromDeclaration(const FileDesc& file, TableDefinition* definition) {
  TableDefinition out;
  if (file.layout.size > kMaxRecordLength - 9) return false;
  out.record_length = static_cast<std::uint16_t>(file.layout.size);
  for (const FieldDesc& field : file.layout.fields) {
    if (field.offset + field.size > file.layout.size) return false;
    FieldDefinition stored;
    stored.type = field.type;
    stored.offset = static_cast<std::uint16_t>(field.offset);
    stored.name = field.name;
    stored.length = static_cast<std::uint16_t>(field.size);
    // Only what the stream carries for the type, so that a declaration compares equal to the
    // definition read back.
    if (field.type == TypeCode::kDecimal || field.type == TypeCode::kPDecimal) {
      stored.decimal_digits = static_cast<std::uint8_t>(field.digits);
      stored.decimal_places = static_cast<std::uint8_t>(field.places);
    }
    if (field.type == TypeCode::kString || field.type == TypeCode::kCString ||
        field.type == TypeCode::kPString) {
      stored.string_length = static_cast<std::uint16_t>(field.size);
      stored.picture = field.picture;
    }
    out.fields.push_back(std::move(stored));
  }
  for (const MemoDesc& memo : file.memos) {
    if (memo.size > kMaxMemoLength) return false;
    out.memos.push_back({Optional(memo.external_name), memo.name,
                         static_cast<std::uint16_t>(memo.size),
                         static_cast<std::uint16_t>(memo.attributes & 0xFFFF)});
  }
  // Key numbers run from 0 to kMaxKeyNumber, which allows kMaxKeyNumber + 1 keys. This count
  // includes the dynamic keys skipped below.
  if (file.keys.size() > kMaxKeyNumber + 1u) return false;
  for (const KeyDesc& key : file.keys) {
    if (key.IsDynamic()) continue;  // kept in a private store, not in the file
    KeyDefinition stored;
    stored.external_name = Optional(key.external_name);
    stored.name = key.label;
    stored.flags = static_cast<std::uint8_t>(key.attributes & 0xFF);
    if (key.components.empty()) return false;
    for (int component : key.components) {
      // A negative component names the field of its absolute value and sets the second value to 1:
      // -3 becomes field index 2 with 1.
      const int field = component < 0 ? -component : component;
      if (field < 1 || static_cast<std::size_t>(field) > file.layout.fields.size()) return false;
      stored.components.push_back(
          {static_cast<std::uint16_t>(field - 1), static_cast<std::uint16_t>(component < 0)});
    }
    out.keys.push_back(std::move(stored));
  }
  *definition = std::move(out);
  return true;
}

// Works on copies, so the primary-key flag can be cleared on both without touching the callers'
// definitions; definitions that differ only in that flag compare equal.
bool SameDefinition(const TableDefinition& stored, const TableDefinition& declared) {
  TableDefinition a = stored, b = declared;
  for (auto* definition : {&a, &b}) {
    for (KeyDefinition& key : definition->keys) key.flags &= ~kKeyPrimary;
  }
  return a == b;
}

Status LoadTable(PageStore& store, std::string_view name, TableInfo* table) {
  std::string record;
  const std::string name_header = TableNameHeader(name);
  FWF_RETURN_IF_ERROR(store.Get(name_header, &record));
  // The name record's data is exactly the 4-byte table number.
  if (record.size() != name_header.size() + 4) {
    return ReportCorruption(kCheckDefinitionStream, store.name());
  }
  TableInfo loaded;
  loaded.number = ReadBig32(std::string_view(record).substr(name_header.size()));
  std::string stream;
  // Blocks 0, 1, 2, ... are concatenated up to the first missing one, in the order AddTable wrote
  // them.
  for (std::uint16_t block = 0;; ++block) {
    const std::string header = DefinitionHeader(loaded.number, block);
    Status status = store.Get(header, &record);
    if (status.Is(StatusKind::kNotFound)) break;
    FWF_RETURN_IF_ERROR(status);
    stream += record.substr(header.size());
    // Block numbers are 16-bit, and stopping at 0xFFFF keeps ++block from wrapping to 0 and
    // reading the stream again.
    if (block == 0xFFFF) break;
  }
  // The table's name was found: whatever else of it is missing is damage, not a missing table.
  if (stream.empty()) return ReportCorruption(kCheckDefinitionStream, store.name());
  Status decoded = DecodeDefinition(stream, &loaded.definition);
  // A decoding failure is reported under the decoder's own check number.
  if (!decoded.ok()) return ReportCorruption(decoded.number(), store.name());
  const std::string tables_header = CharTablesHeader(loaded.number);
  Status tables_found = store.Get(tables_header, &record);
  // Missing character tables are damage as well, reported under their own check.
  if (tables_found.Is(StatusKind::kNotFound)) {
    return ReportCorruption(kCheckCharTables, store.name());
  }
  FWF_RETURN_IF_ERROR(tables_found);
  decoded = DecodeCharTables(std::string_view(record).substr(tables_header.size()), &loaded.tables);
  if (!decoded.ok()) return ReportCorruption(decoded.number(), store.name());
  *table = std::move(loaded);
  return Status::Ok();
}

Status AddTable(PageStore& store, std::string_view name, const TableDefinition& definition,
                TableInfo* table) {
  TableInfo added;
  FWF_RETURN_IF_ERROR(store.IssueNumber(&added.number));
  added.definition = definition;
  added.tables = CurrentCharTables();
  const std::string name_header = TableNameHeader(name);
  std::string record = name_header;
  AppendBig32(&record, added.number);
  FWF_RETURN_IF_ERROR(
      store.Put(record, static_cast<std::uint16_t>(name_header.size()), PutMode::kInsert));
  const std::string stream = EncodeDefinition(definition);
  // The stream goes into 512-byte blocks numbered from 0: a 1100-byte stream gives blocks of 512,
  // 512 and 76 bytes.
  for (std::size_t at = 0, block = 0; at < stream.size(); at += kDefinitionBlockSize, ++block) {
    const std::string header = DefinitionHeader(added.number, static_cast<std::uint16_t>(block));
    FWF_RETURN_IF_ERROR(store.Put(header + stream.substr(at, kDefinitionBlockSize),
                                  static_cast<std::uint16_t>(header.size()), PutMode::kInsert));
  }
  const std::string tables_header = CharTablesHeader(added.number);
  FWF_RETURN_IF_ERROR(store.Put(tables_header + EncodeCharTables(added.tables),
                                static_cast<std::uint16_t>(tables_header.size()),
                                PutMode::kInsert));
  // One counters record for the data records and one for each key number 0 to n-1, each starting
  // from zero counts.
  std::vector<std::uint8_t> selectors = {kKindDataRecord};
  for (std::size_t key = 0; key < definition.keys.size(); ++key) {
    selectors.push_back(static_cast<std::uint8_t>(key));
  }
  for (std::uint8_t selector : selectors) {
    const std::string header = CountersHeader(added.number, selector);
    FWF_RETURN_IF_ERROR(store.Put(header + EncodeCounters({}),
                                  static_cast<std::uint16_t>(header.size()), PutMode::kInsert));
  }
  *table = std::move(added);
  return Status::Ok();
}

Status ListTables(PageStore& store, std::string_view from, std::vector<std::string>* names) {
  names->clear();
  std::string record;
  std::uint16_t header_length = 0;
  Status status = store.Seek(TableNameHeader(from), SeekMode::kAtOrAfter, &record, &header_length);
  // Seeking at or after the header for `from`, then strictly after each header found, visits table
  // names in sorted order. The walk stops at the first record whose kind byte is not the
  // table-name kind.
  while (status.ok() && !record.empty() && static_cast<std::uint8_t>(record[0]) == kKindTableName) {
    const std::string header = record.substr(0, header_length);
    // The name is the header without its leading kind byte.
    names->push_back(header.substr(1));
    status = store.Seek(header, SeekMode::kAfter, &record, &header_length);
  }
  // Running past the last record of the store ends the list normally and is not an error.
  return status.Is(StatusKind::kNotFound) ? Status::Ok() : status;
}

}  // namespace ordilan::fwf
