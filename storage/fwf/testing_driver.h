#pragma once
// Helpers for tests that drive the FWF driver through the statements: the driver's state behind a
// FILE, PEOPLE files filled with numbered people, and reading a FILE whole through a key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_files.h"
#include "storage/statements.h"

namespace ordilan::fwf::testing {

inline FwfFileState& DriverStateOf(FileDesc& file) {
  return *dynamic_cast<FwfFileState*>(file.driver_state.get());
}

// "p000", "p001", ... in city "C" with ages 0, 1, ...: unique in both keys.
inline std::string PersonName(int i) {
  std::string digits = std::to_string(i);
  return "p" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// Adds people `from` to `to` - 1 in one transaction.
inline void AddPeople(FileDesc& file, int from, int to) {
  FileDesc* files[] = {&file};
  Logout(1, files);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  for (int i = from; i < to; ++i) {
    SetPerson(file, PersonName(i), "C", i);
    Add(file);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
}

// Creates the file of a PEOPLE declaration and opens it.
inline void CreateAndOpen(FileDesc& file, std::int32_t mode = kReadWrite | kDenyNone) {
  file.attributes |= kFileCreate;
  Open(file, mode);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
}

// Names of the records in the order of `key`, from its first entry (SET(key, 0)). Stops at the
// first error, which stays posted (33 at the end).
inline std::vector<std::string> NamesInOrder(KeyDesc& key) {
  FileDesc& file = *key.file;
  std::vector<std::string> names;
  Set(key, 0);
  for (;;) {
    Next(file);
    if (ErrorCode() != 0) break;
    names.push_back(NameOf(file));
  }
  return names;
}

}  // namespace ordilan::fwf::testing
