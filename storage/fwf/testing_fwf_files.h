#pragma once
// FILE declarations for FWF driver tests: the statements' PEOPLE file (two STRINGs, a LONG, a
// DATE and a TIME; a NOCASE key with duplicates on the name and a unique key on city and
// descending age), with field helpers.
#include <cstring>
#include <memory>
#include <string>

#include "storage/file_desc.h"
#include "storage/testing_declarations.h"

namespace ordilan::fwf::testing {

inline std::unique_ptr<FileDesc> PeopleFile(const std::string& name) {
  auto file = ordilan::testing::MakePeopleFile("FWF");
  file->name = name;
  file->attributes = 0;
  return file;
}

inline void SetText(FileDesc& file, int field, const std::string& text) {
  auto bytes = file.FieldBytes(field);
  std::fill(bytes.begin(), bytes.end(), ' ');
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
}

inline std::string TextOf(const FileDesc& file, int field) {
  auto bytes = file.FieldBytes(field);
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline void SetPerson(FileDesc& file, const std::string& name, const std::string& city,
                      std::int32_t age) {
  SetText(file, 1, name);
  SetText(file, 2, city);
  std::memcpy(file.FieldBytes(3).data(), &age, 4);
}

inline std::string NameOf(const FileDesc& file) { return TextOf(file, 1); }
inline std::string CityOf(const FileDesc& file) { return TextOf(file, 2); }

}  // namespace ordilan::fwf::testing
