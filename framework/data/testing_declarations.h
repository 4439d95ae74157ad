#pragma once
// Small declarations for the manager tests: a parent with a unique id key and a case-insensitive
// name key, a child keyed by (parent id, own id), and a grandchild keyed by (child id, own id), all
// on the keyed in-memory driver.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "storage/file_desc.h"

namespace ordilan::testing {

inline std::int32_t GetLongField(FileDesc& file, int field) {
  std::int32_t value = 0;
  std::memcpy(&value, file.FieldBytes(field).data(), sizeof value);
  return value;
}

inline void SetLongField(FileDesc& file, int field, std::int32_t value) {
  std::memcpy(file.FieldBytes(field).data(), &value, sizeof value);
}

inline std::string GetTextField(FileDesc& file, int field) {
  auto bytes = file.FieldBytes(field);
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline void SetTextField(FileDesc& file, int field, std::string_view text) {
  auto bytes = file.FieldBytes(field);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}

// PAR: 1 PAR:ID LONG, 2 PAR:NAME STRING(10). Keys: 1 PAR:KeyId (unique), 2 PAR:KeyName (DUP,
// NOCASE).
inline void DeclareParent(FileDesc& file, std::string name = "parent.tab") {
  file.label = "PARENT";
  file.prefix = "PAR";
  file.driver_name = "KEYMEM";
  file.name = std::move(name);
  file.attributes = kFileCreate;
  RecordLayout layout;
  layout.fields = {{TypeCode::kLong, 0, 4, "PAR:ID", "@n-14"},
                   {TypeCode::kString, 4, 10, "PAR:NAME", "@s10"}};
  layout.size = 14;
  file.SetRecord(layout);
  file.AddKey("PAR:KEYID", "PAR:KeyId", 0, {1});
  file.AddKey("PAR:KEYNAME", "PAR:KeyName", kKeyDup | kKeyNoCase, {2});
}

// CHI: 1 CHI:ID LONG, 2 CHI:PARENTID LONG, 3 CHI:NAME STRING(10). Keys: 1 CHI:KeyParent
// (PARENTID, ID) unique.
inline void DeclareChild(FileDesc& file, std::string name = "child.tab") {
  file.label = "CHILD";
  file.prefix = "CHI";
  file.driver_name = "KEYMEM";
  file.name = std::move(name);
  file.attributes = kFileCreate;
  RecordLayout layout;
  layout.fields = {{TypeCode::kLong, 0, 4, "CHI:ID", "@n-14"},
                   {TypeCode::kLong, 4, 4, "CHI:PARENTID", "@n-14"},
                   {TypeCode::kString, 8, 10, "CHI:NAME", "@s10"}};
  layout.size = 18;
  file.SetRecord(layout);
  file.AddKey("CHI:KEYPARENT", "CHI:KeyParent", 0, {2, 1});
}

// GRA: 1 GRA:ID LONG, 2 GRA:CHILDID LONG. Keys: 1 GRA:KeyChild (CHILDID, ID) unique.
inline void DeclareGrandchild(FileDesc& file, std::string name = "grand.tab") {
  file.label = "GRAND";
  file.prefix = "GRA";
  file.driver_name = "KEYMEM";
  file.name = std::move(name);
  file.attributes = kFileCreate;
  RecordLayout layout;
  layout.fields = {{TypeCode::kLong, 0, 4, "GRA:ID", "@n-14"},
                   {TypeCode::kLong, 4, 4, "GRA:CHILDID", "@n-14"}};
  layout.size = 8;
  file.SetRecord(layout);
  file.AddKey("GRA:KEYCHILD", "GRA:KeyChild", 0, {2, 1});
}

}  // namespace ordilan::testing
