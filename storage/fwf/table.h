#pragma once
// What the FWF driver needs to know about one table of a file: the file and table part of a
// FILE's name, the stored definition built from a declaration and compared with it, and the
// records a new table starts with.
//
// File names: the name is split at "\!" into the file part and the table name. A "\!" whose text
// before it names an existing directory belongs to the path, and the search goes on after it.
// Without a table part the table is "UNNAMED"; a file part without an extension gets ".FWF".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/char_tables.h"
#include "storage/file_desc.h"
#include "storage/fwf/definition.h"
#include "storage/fwf/key_value.h"
#include "storage/fwf/page_store.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

inline constexpr std::string_view kDefaultTable = "UNNAMED";
inline constexpr std::string_view kDefaultExtension = ".FWF";
inline constexpr std::uint32_t kMaxMemoLength = 64000;
// A BLOB is at most as many 256-byte segments as a 16-bit segment number counts.
inline constexpr std::uint32_t kMaxBlobLength = 0xFFFFu * 256u;

struct FwfFileName {
  std::string path;   // with the default extension added
  std::string table;  // "UNNAMED" when the name has no table part
};

// False for an empty or unusable name (error 45).
bool SplitFileName(std::string_view name, os::FileSystem* fs, FwfFileName* out);

// The definition a declaration describes. False when the declaration cannot be stored (error 47):
// a memo longer than 64000 bytes, a field outside the record, more keys than key numbers.
bool DefinitionFromDeclaration(const FileDesc& file, TableDefinition* definition);

// Equal but for the PRIMARY bit of the keys.
bool SameDefinition(const TableDefinition& stored, const TableDefinition& declared);

// One table's identity inside an open store.
struct TableInfo {
  std::uint32_t number = 0;
  TableDefinition definition;
  CharTables tables;
};

// Finds `name` through its table-name record and reads its definition and character tables.
// kNotFound when the file has no such table.
Status LoadTable(PageStore& store, std::string_view name, TableInfo* table);

// Writes a new table: name record, definition blocks, the current character tables, and empty
// counters for the records and every key. Issues the table number.
Status AddTable(PageStore& store, std::string_view name, const TableDefinition& definition,
                TableInfo* table);

// Table names of the file in order, starting at `from` (inclusive).
Status ListTables(PageStore& store, std::string_view from, std::vector<std::string>* names);

}  // namespace ordilan::fwf
