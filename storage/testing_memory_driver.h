#pragma once
// A small in-memory file driver for the statement tests: records live in a vector per FILE, and
// every call is logged with its code, FILE and arguments so tests can check what reached the
// driver. It serves OPEN, SHARE, CREATE, CLOSE, ADD, APPEND, PUT, DELETE, GET by pointer,
// SET(file), NEXT, PREVIOUS, RECORDS, POINTER, POSITION, RESET, EOF, BOF and SEND; any other
// operation answers `scripted_result`. `fail_next` makes the next call post that error instead.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/driver.h"

namespace ordilan::testing {

class MemoryDriver : public FileDriver {
 public:
  struct LoggedCall {
    OpCode op;
    std::string file;               // the FILE's label
    std::vector<std::string> args;  // DescribeArg of each argument
  };

  std::int32_t Call(OpCode op, FileDesc& file, DriverArgs args) override;
  ViewDriver* ViewEntry(FileDesc& file) override;

  std::vector<LoggedCall> calls;
  std::int32_t scripted_result = 0;
  int fail_next = 0;
  ViewDriver* own_view_entry = nullptr;  // offered through ViewEntry when QUERY_VIEW answers 1

 private:
  std::int32_t Serve(OpCode op, FileDesc& file, DriverArgs args);
};

// "key DAT:KEYCOMPANY", "number 5", "file DATA", "text 'abc'", "reply".
std::string DescribeArg(const DriverArg& arg);

// Registers `driver` under `name` (library "V5MEM.DLL"), listing every operation code 0..95 unless
// `operations` is given.
const DriverRegistration& RegisterMemoryDriver(MemoryDriver& driver,
                                               const std::string& name = "MEMORY",
                                               std::vector<std::uint8_t> operations = {});

}  // namespace ordilan::testing
