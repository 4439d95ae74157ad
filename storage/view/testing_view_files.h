#pragma once
// FWF files for the VIEW engine tests: the PEOPLE file of the statement tests (NAME, CITY, AGE,
// BORN, SEEN; a NOCASE key on NAME, a unique key on CITY and descending AGE) and a TOWNS file
// (CODE, TITLE; a unique key on CODE) to join PEOPLE's CITY to.
#include <cstring>
#include <memory>
#include <string>

#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_files.h"
#include "storage/statements.h"
#include "storage/testing_declarations.h"
#include "storage/view/view_engine.h"

namespace ordilan::view::testing {

using fwf::testing::CityOf;
using fwf::testing::NameOf;
using fwf::testing::SetPerson;
using fwf::testing::SetText;
using fwf::testing::TextOf;

inline std::int32_t AgeOf(const FileDesc& file) {
  std::int32_t age = 0;
  std::memcpy(&age, file.FieldBytes(3).data(), 4);
  return age;
}

inline std::unique_ptr<FileDesc> TownsFile(const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->label = "TOWNS";
  file->prefix = "TOW";
  file->driver_name = "FWF";
  file->name = name;
  RecordLayout layout;
  layout.fields = {
      ordilan::testing::MakeField(TypeCode::kString, 0, 6, "TOW:CODE", "@s6"),
      ordilan::testing::MakeField(TypeCode::kString, 6, 12, "TOW:TITLE", "@s12"),
  };
  layout.size = 18;
  file->SetRecord(layout);
  file->AddKey("TOW:KEYCODE", "TOW:KeyCode", kKeyPrimary, {1});
  return file;
}

// Creates and opens `file` shared; false (with the error left posted) when either fails.
inline bool CreateAndOpen(FileDesc& file) {
  fwf::TheFwfDriver();
  Create(file);
  if (ErrorCode() != 0) return false;
  Open(file, kReadWrite | kDenyNone);
  return ErrorCode() == 0;
}

}  // namespace ordilan::view::testing
