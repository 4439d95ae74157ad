/*
 * Implements the in-memory test driver. Call logs each request and can post one scripted error;
 * the rest goes to Serve, which keeps a MemoryTable of record bytes in the FILE's driver_state.
 * CREATE installs the table, OPEN or SHARE marks it open, and each record operation after that
 * works on its rows and a single cursor index. Record numbers come from a counter that only grows,
 * so POINTER, GET by pointer, POSITION and RESET name rows by number, not by their place in the
 * vector.
 */
#include "storage/testing_memory_driver.h"

#include <algorithm>
#include <utility>

#include "runtime/error_codes.h"
#include "storage/dispatcher.h"

namespace ordilan::testing {
namespace {

// Per-FILE state, made only by CREATE, so OPEN on a FILE that was never created here posts
// file-not-found.
struct MemoryTable : DriverFileState {
  // number is handed out at ADD or APPEND; bytes is a copy of the FILE's record buffer at that
  // moment.
  struct Row {
    std::int32_t number = 0;
    std::vector<std::uint8_t> bytes;
  };
  bool open = false;
  std::vector<Row> rows;
  // Only grows, so the number of a deleted row is never given out again.
  std::int32_t last_number = 0;
  // Cursor: index of the current row; -1 before the first, rows.size() after the last.
  std::ptrdiff_t current = -1;
};

// Null when the FILE has no state or holds another driver's state; Serve treats both like a FILE
// that was never created.
MemoryTable* TableOf(FileDesc& file) { return dynamic_cast<MemoryTable*>(file.driver_state.get()); }

// Four bytes, most significant first: 258 becomes 00 00 01 02. This is the POSITION reply that
// RESET reads back.
std::string BigEndian(std::int32_t number) {
  const auto n = static_cast<std::uint32_t>(number);
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// Reads at most four bytes, so a shorter string gives a smaller value: 01 02 reads as 258, and an
// empty string reads as 0.
std::int32_t FromBigEndian(std::string_view bytes) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) {
    n = (n << 8) | static_cast<std::uint8_t>(bytes[i]);
  }
  return static_cast<std::int32_t>(n);
}

}  // namespace

std::string DescribeArg(const DriverArg& arg) {
  switch (arg.kind) {
    case DriverArg::Kind::kNumber:
      return "number " + std::to_string(arg.number);
    case DriverArg::Kind::kKey:
      return "key " + arg.key->label;
    case DriverArg::Kind::kFile:
      return "file " + arg.file->label;
    case DriverArg::Kind::kText:
      return "text '" + std::string(arg.text) + "'";
    case DriverArg::Kind::kReply:
      return "reply";
  }
  return "?";
}

const DriverRegistration& RegisterMemoryDriver(MemoryDriver& driver, const std::string& name,
                                               std::vector<std::uint8_t> operations) {
  DriverRegistration registration;
  registration.name.Assign(name);
  registration.library.Assign("V5MEM.DLL");
  registration.description.Assign("Memory (tests)");
  registration.entry = &driver;
  // With no list given, every code from 0 through kLastOpCode is offered.
  if (operations.empty()) {
    for (int code = 0; code <= kLastOpCode; ++code) operations.push_back(std::uint8_t(code));
  }
  registration.operations = std::move(operations);
  return RegisterDriver(registration);
}

ViewDriver* MemoryDriver::ViewEntry(FileDesc&) { return own_view_entry; }

std::int32_t MemoryDriver::Call(OpCode op, FileDesc& file, DriverArgs args) {
  LoggedCall logged{op, file.label, {}};
  // The call is logged before any scripted failure, so calls that fail also show up in `calls`.
  for (const DriverArg& arg : args.all()) logged.args.push_back(DescribeArg(arg));
  calls.push_back(std::move(logged));
  if (fail_next != 0) {
    // std::exchange resets fail_next, so only one call fails.
    PostFileError(std::exchange(fail_next, 0), file);
    return scripted_result;  // whatever the driver returns, the statement's result is empty
  }
  return Serve(op, file, args);
}

std::int32_t MemoryDriver::Serve(OpCode op, FileDesc& file, DriverArgs args) {
  // Replaces any earlier state and drops its rows.
  if (op == OpCode::kCreate) {
    file.driver_state = std::make_unique<MemoryTable>();
    return 0;
  }
  if (op == OpCode::kQueryView) return own_view_entry != nullptr ? 1 : 0;
  // These succeed without a table, so FILEs that were never created or opened can still take part
  // in LOGOUT, COMMIT and ROLLBACK.
  if (op == OpCode::kLogout || op == OpCode::kCommit || op == OpCode::kRollback) return 0;
  MemoryTable* table = TableOf(file);
  if (op == OpCode::kOpen || op == OpCode::kShare) {
    if (table == nullptr) {
      PostFileError(kErrorFileNotFound, file);
    } else {
      table->open = true;
    }
    return 0;
  }
  if (table == nullptr || !table->open) {
    PostFileError(kErrorFileNotOpen, file);
    return 0;
  }
  auto& rows = table->rows;
  const auto count = static_cast<std::ptrdiff_t>(rows.size());
  // Copies a row into the record buffer and makes it current. Out of range, the cursor is parked
  // at -1 or count and kErrorRecordNotAvailable is posted.
  auto fetch = [&](std::ptrdiff_t index) {
    if (index < 0 || index >= count) {
      table->current = index < 0 ? -1 : count;
      PostFileError(kErrorRecordNotAvailable, file);
      return;
    }
    table->current = index;
    std::copy(rows[index].bytes.begin(), rows[index].bytes.end(), file.record.begin());
  };
  const bool on_row = table->current >= 0 && table->current < count;
  switch (op) {
    case OpCode::kClose:
      table->open = false;
      return 0;
    case OpCode::kAdd:
    case OpCode::kAppend:
      // count was taken before the push, so the cursor lands on the new row: with 3 rows, the
      // added row has index 3.
      rows.push_back({++table->last_number, file.record});
      table->current = count;
      return 0;
    case OpCode::kPut:
    case OpCode::kDelete:
      if (!on_row) {
        PostFileError(kErrorRecordNotAvailable, file);
      } else if (op == OpCode::kPut) {
        rows[table->current].bytes = file.record;
      } else {
        rows.erase(rows.begin() + table->current);
      }
      return 0;
    case OpCode::kGetFilePtr: {
      // A missing number defaults to 0, which matches no row because numbers start at 1.
      const std::int32_t wanted = args.Number(0).value_or(0);
      auto row = std::find_if(rows.begin(), rows.end(),
                              [wanted](const MemoryTable::Row& r) { return r.number == wanted; });
      if (row == rows.end()) {
        PostFileError(kErrorRecordNotFound, file);
      } else {
        fetch(row - rows.begin());
      }
      return 0;
    }
    case OpCode::kSetFile:
      table->current = -1;
      return 0;
    case OpCode::kNext:
      fetch(table->current + 1);
      return 0;
    case OpCode::kPrevious:
      // From before the first row, PREVIOUS goes to the last row.
      fetch(table->current < 0 ? count - 1 : table->current - 1);
      return 0;
    case OpCode::kRecordsFile:
      return static_cast<std::int32_t>(count);
    case OpCode::kPointerFile:
      return on_row ? rows[table->current].number : 0;
    case OpCode::kEof:
      // True on the last row as well as past it: with 3 rows, it answers 1 once current is 2.
      return table->current >= count - 1 ? 1 : 0;
    case OpCode::kBof:
      // True on the first row and also before it.
      return table->current <= 0 ? 1 : 0;
    case OpCode::kPositionFile:
      if (std::string* reply = args.Reply(0)) {
        *reply = BigEndian(on_row ? rows[table->current].number : 0);
      }
      return 0;
    case OpCode::kResetFile: {
      // Finds the first row numbered at or above the saved one, so a position whose row was
      // deleted resumes at the next row.
      const std::int32_t number = FromBigEndian(args.Text(0).value_or(""));
      auto row = std::find_if(rows.begin(), rows.end(),
                              [number](const MemoryTable::Row& r) { return r.number >= number; });
      table->current = (row - rows.begin()) - 1;  // the next NEXT fetches that row
      return 0;
    }
    case OpCode::kSend:
      // The reply goes to the second argument and echoes the first.
      if (std::string* reply = args.Reply(1))
        *reply = "echo:" + std::string(args.Text(0).value_or(""));
      return 0;
    default:
      // Codes this driver doesn't serve answer the test's scripted value.
      return scripted_result;
  }
}

}  // namespace ordilan::testing
