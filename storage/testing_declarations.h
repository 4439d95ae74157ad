#pragma once
// A small FILE declaration for the statement and trace tests: label "PEOPLE", prefix PEO, two
// STRING fields, a LONG, a DATE and a TIME, and two keys.
#include <memory>
#include <string>
#include <utility>

#include "storage/file_desc.h"

namespace ordilan::testing {

inline FieldDesc MakeField(TypeCode type, std::size_t offset, std::size_t size, std::string name,
                           std::string picture) {
  FieldDesc field;
  field.type = type;
  field.offset = offset;
  field.size = size;
  field.name = std::move(name);
  field.picture = std::move(picture);
  return field;
}

inline std::unique_ptr<FileDesc> MakePeopleFile(const std::string& driver_name) {
  auto file = std::make_unique<FileDesc>();
  file->label = "PEOPLE";
  file->prefix = "PEO";
  file->driver_name = driver_name;
  file->name = "people";
  file->attributes = kFileCreate;
  RecordLayout layout;
  layout.fields = {
      MakeField(TypeCode::kString, 0, 10, "PEO:NAME", "@s10"),
      MakeField(TypeCode::kString, 10, 6, "PEO:CITY", "@s6"),
      MakeField(TypeCode::kLong, 16, 4, "PEO:AGE", "@n3"),
      MakeField(TypeCode::kDate, 20, 4, "PEO:BORN", "@d6"),
      MakeField(TypeCode::kTime, 24, 4, "PEO:SEEN", "@t4"),
  };
  layout.size = 28;
  file->SetRecord(layout);
  file->AddKey("PEO:KEYNAME", "PEO:KeyName", kKeyDup | kKeyNoCase, {1});
  file->AddKey("PEO:KEYCITYAGE", "PEO:KeyCityAge", kKeyPrimary, {2, -3});
  return file;
}

}  // namespace ordilan::testing
