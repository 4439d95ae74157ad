#pragma once
// An in-memory file driver with keys, for tests of what sits on the file statements: tables live on
// a shared "disk" by file name, so two FILE declarations opened on one name behave like two
// stations. It keeps key order (strings, NOCASE, descending components, integers), refuses
// duplicates in unique keys (40), checks watched records (89), snapshots the disk for
// LOGOUT/ROLLBACK, and lets a test make a table missing, read-only or with damaged keys, fail the
// next additions, or change a record behind a station's back.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "storage/driver.h"

namespace ordilan::testing {

struct KeyedTable {
  std::map<std::int32_t, std::vector<std::uint8_t>> records;  // by record number
  std::map<std::int32_t, std::uint32_t> versions;
  std::int32_t last_number = 0;
  bool read_only = false;     // opening for writing posts 5
  bool keys_damaged = false;  // opening posts 46 until BUILD
};

class KeyedMemoryDriver : public FileDriver {
 public:
  std::int32_t Call(OpCode op, FileDesc& file, DriverArgs args) override;

  // Another station rewrites record `number` of table `name`.
  void ChangeBehindBack(const std::string& name, std::int32_t number,
                        const std::vector<std::uint8_t>& bytes);

  std::map<std::string, KeyedTable> disk;
  bool create_fails = false;
  int failing_adds = 0;  // the next N ADD/APPEND calls post `add_error`
  int add_error = 40;
  std::vector<std::string> sent;     // SEND messages, in order
  std::vector<OpCode> calls;         // every operation, in order
  std::vector<std::string> deleted;  // "table#id" of each deleted record (id: first 4 bytes)

 private:
  std::int32_t Serve(OpCode op, FileDesc& file, DriverArgs args);
  std::map<std::string, KeyedTable> snapshot_;
  bool in_transaction_ = false;
};

// Registers `driver` under "KEYMEM".
void RegisterKeyedMemoryDriver(KeyedMemoryDriver& driver);

}  // namespace ordilan::testing
