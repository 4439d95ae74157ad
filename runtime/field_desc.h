#pragma once
// Field descriptors: how a record buffer (a file's record, a queue's entry, a group) is laid out.
// Files, queues and list controls share them, so a list column or a trace dump reads any record
// field by field without knowing the program's structs.
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/type_codes.h"

namespace ordilan {

struct FieldDesc {
  TypeCode type = TypeCode::kEnd;
  std::size_t offset = 0;  // from the start of the record buffer
  std::size_t size = 0;    // bytes of storage
  std::string name;        // with prefix, e.g. "DAT:COMPANY"
  std::string picture;     // display picture, e.g. "@s20" (may be empty)
  int digits = 0;          // DECIMAL / PDECIMAL digits
  int places = 0;          // DECIMAL / PDECIMAL places
};

struct RecordLayout {
  std::vector<FieldDesc> fields;
  std::size_t size = 0;  // bytes of the whole record
};

}  // namespace ordilan
