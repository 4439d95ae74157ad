#pragma once
// A table's definition as the file stores it (docs/fwf_format.md, "Definition stream"), and its
// codec. The stream is cut into 512-byte definition blocks by the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/type_codes.h"
#include "storage/fwf/status.h"

namespace ordilan::fwf {

// A string of the stream: present (possibly empty) or absent.
using StreamString = std::optional<std::string>;

struct FieldDefinition {
  TypeCode type = TypeCode::kString;
  std::uint16_t offset = 0;
  std::string name;
  std::uint16_t elements = 1;
  std::uint16_t length = 0;  // bytes in the record
  std::uint16_t flags = 0;
  std::uint16_t index = 0;
  std::uint8_t decimal_digits = 0;  // DECIMAL, PDECIMAL
  std::uint8_t decimal_places = 0;
  std::uint16_t string_length = 0;  // STRING, CSTRING, PSTRING: declared length
  std::string picture;              // STRING, CSTRING, PSTRING

  friend bool operator==(const FieldDefinition&, const FieldDefinition&) = default;
};

inline constexpr std::uint16_t kMemoBlob = 4;

struct MemoDefinition {
  StreamString external_name;
  StreamString name;
  std::uint16_t length = 0;
  std::uint16_t flags = 0;  // kMemoBlob

  friend bool operator==(const MemoDefinition&, const MemoDefinition&) = default;
};

enum KeyFlag : std::uint8_t {
  kKeyDuplicates = 0x01,
  kKeyOptional = 0x02,
  kKeyNoCase = 0x04,
  kKeyPrimary = 0x10,
};

struct KeyComponent {
  std::uint16_t field = 0;  // from 0 in declaration order
  std::uint16_t flags = 0;  // non-zero: descending

  bool descending() const { return flags != 0; }
  friend bool operator==(const KeyComponent&, const KeyComponent&) = default;
};

struct KeyDefinition {
  StreamString external_name;
  StreamString name;
  std::uint8_t flags = 0;  // KeyFlag bits
  std::vector<KeyComponent> components;

  bool duplicates() const { return flags & kKeyDuplicates; }
  bool nocase() const { return flags & kKeyNoCase; }
  friend bool operator==(const KeyDefinition&, const KeyDefinition&) = default;
};

struct TableDefinition {
  std::uint16_t record_length = 0;
  std::vector<FieldDefinition> fields;
  std::vector<MemoDefinition> memos;
  std::vector<KeyDefinition> keys;

  // 2 when a memo is a BLOB, else 1.
  std::uint16_t MinimumDriverVersion() const;
  friend bool operator==(const TableDefinition&, const TableDefinition&) = default;
};

std::string EncodeDefinition(const TableDefinition& definition);

// Decodes a whole stream. Anything that does not parse, runs past the end, leaves bytes over, or
// describes a field, memo or key that cannot be used (a field outside the record, a component
// naming no field) is Corrupt(3005).
Status DecodeDefinition(std::string_view stream, TableDefinition* definition);

}  // namespace ordilan::fwf
