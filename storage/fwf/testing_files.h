#pragma once
// FILE declarations for FWF driver tests: the statements' PEOPLE file (two STRINGs, a LONG, a
// DATE and a TIME; a NOCASE key with duplicates on the name and a unique key on city and
// descending age), with field helpers.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "storage/file_desc.h"
#include "storage/statements.h"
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

// Creates the PEOPLE file `path` with one person per name (city "C0", ages 0, 1, 2, ...), added
// in one transaction. Returns the error code of the first statement that failed, or 0.
inline int CreatePeople(const std::string& path, const std::vector<std::string>& names) {
  auto file = PeopleFile(path);
  Create(*file);
  Open(*file, kReadWrite | kDenyNone);
  if (ErrorCode() != 0) return ErrorCode();
  FileDesc* files[] = {file.get()};
  Logout(1, files);
  for (std::size_t i = 0; i < names.size() && ErrorCode() == 0; ++i) {
    SetPerson(*file, names[i], "C0", static_cast<std::int32_t>(i));
    Add(*file);
  }
  if (ErrorCode() != 0) {
    const int error = ErrorCode();
    Rollback();
    return error;
  }
  Commit();
  const int error = ErrorCode();
  Close(*file);
  return error;
}
inline std::string CityOf(const FileDesc& file) { return TextOf(file, 2); }

}  // namespace ordilan::fwf::testing
