#pragma once
// Key values: the byte strings whose unsigned comparison gives a key's order (docs/fwf_format.md,
// "Key values"), and the character-tables record a table's string keys are built with.
//
// A KeyBuilder belongs to one key of one table. It is built from the table's stored definition
// and the table's stored character tables, never from the process's current tables, so a file's
// keys keep their order on a machine with other settings.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/char_tables.h"
#include "storage/fwf/definition.h"
#include "storage/fwf/status.h"

namespace ordilan::fwf {

inline constexpr std::size_t kCharTablesSize = 1152;

// Collating flag byte followed by the 1152 bytes of tables.
std::string EncodeCharTables(const CharTables& tables);
// Corrupt(3006) unless `data` is 1 + 1152 bytes with at most 16 digraphs.
Status DecodeCharTables(std::string_view data, CharTables* tables);

class KeyBuilder {
 public:
  KeyBuilder(const TableDefinition& definition, std::size_t key, const CharTables& tables);

  // The key value of the record buffer `record` (at least the definition's record length).
  std::string Build(std::string_view record) const;

  // The encoding of one field's bytes as a component, for callers that build partial keys.
  void AppendComponent(const FieldDefinition& field, std::string_view bytes, bool descending,
                       std::string* out) const;

 private:
  const TableDefinition& definition_;
  const KeyDefinition& key_;
  const CharTables& tables_;
};

}  // namespace ordilan::fwf
