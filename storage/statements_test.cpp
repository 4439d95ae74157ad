/*
 * Checks the statements against a recording in-memory driver. A table pairs every file statement
 * with the operation code and argument list the driver must receive. Further tests run the memory
 * driver through create, open, add and navigation to check returned results, error posting and
 * clearing, the EOF/BOF rule after a failure, driver lookup by name, and the bytes CLEAR writes.
 * Each fixture test registers the memory driver, builds a fresh PEOPLE file and clears the error
 * state in SetUp. Driver calls are observed through the driver's calls list, which renders each
 * argument as text.
 */
#include "storage/statements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/driver.h"
#include "storage/testing_declarations.h"
#include "storage/testing_memory_driver.h"

namespace ordilan {
namespace {

using testing::MemoryDriver;
using Args = std::vector<std::string>;

class StatementsTest : public ::testing::Test {
 protected:
  // Clearing the error here matters because the error state belongs to the thread, not to the
  // fixture. Several tests begin by reading ErrorCode after their first statement.
  void SetUp() override {
    testing::RegisterMemoryDriver(driver_);
    file_ = testing::MakePeopleFile("MEMORY");
    ClearError();
  }

  // keys[0] is the key the driver records as PEO:KEYNAME, and keys[1] the one it records as
  // PEO:KEYCITYAGE.
  KeyDesc& key1() { return file_->keys[0]; }
  KeyDesc& key2() { return file_->keys[1]; }

  MemoryDriver driver_;
  std::unique_ptr<FileDesc> file_;
};

// Each table row holds a `run` function that gets the FILE and both keys and calls one statement.
// `args` holds the driver's text for the arguments after the FILE: "number N", "text '...'", "key
// LABEL", or "reply" for an out-parameter.
struct StatementCase {
  const char* statement;
  void (*run)(FileDesc& file, KeyDesc& name_key, KeyDesc& city_key);
  OpCode op;
  Args args;
};

// Every file statement, the code it hands the driver and its arguments after the FILE.
const StatementCase kFileStatements[] = {
    {"ADD(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Add(f); }, OpCode::kAdd, {}},
    {"ADD(file, len)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Add(f, 12); },
     OpCode::kAddFileLen,
     {"number 12"}},
    {"APPEND(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Append(f); }, OpCode::kAppend, {}},
    {"APPEND(file, len)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Append(f, 9); },
     OpCode::kAppendLen,
     {"number 9"}},
    {"BOF(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Bof(f); }, OpCode::kBof, {}},
    {"BUILD(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Build(f); }, OpCode::kBuildFile, {}},
    {"BUILD(key)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Build(k); },
     OpCode::kBuildKey,
     {"key PEO:KEYNAME"}},
    {"BUILD(index, components)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Build(k, "+PEO:CITY"); },
     OpCode::kBuildDyn,
     {"key PEO:KEYNAME", "text '+PEO:CITY'"}},
    {"BUILD(index, components, filter)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Build(k, "+PEO:CITY", "PEO:AGE > 3"); },
     OpCode::kBuildDynFilter,
     {"key PEO:KEYNAME", "text '+PEO:CITY'", "text 'PEO:AGE > 3'"}},
    {"CLOSE(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Close(f); }, OpCode::kClose, {}},
    {"COPY(file, name)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Copy(f, "backup"); },
     OpCode::kCopy,
     {"text 'backup'"}},
    {"CREATE(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Create(f); }, OpCode::kCreate, {}},
    {"DELETE(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Delete(f); }, OpCode::kDelete, {}},
    {"DUPLICATE(file)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Duplicate(f); },
     OpCode::kDuplicate,
     {}},
    {"EMPTY(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Empty(f); }, OpCode::kEmpty, {}},
    {"EOF(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Eof(f); }, OpCode::kEof, {}},
    {"GET(file, key)",
     [](FileDesc& f, KeyDesc&, KeyDesc& k) { Get(f, k); },
     OpCode::kGetFileKey,
     {"key PEO:KEYCITYAGE"}},
    {"GET(file, pointer)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Get(f, 77); },
     OpCode::kGetFilePtr,
     {"number 77"}},
    {"GET(key, pointer)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Get(k, 78); },
     OpCode::kGetKeyPtr,
     {"key PEO:KEYNAME", "number 78"}},
    {"HOLD(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Hold(f); }, OpCode::kHoldFile, {}},
    {"HOLD(file, seconds)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Hold(f, 4); },
     OpCode::kHoldFileSec,
     {"number 4"}},
    {"LOCK(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Lock(f); }, OpCode::kLockFile, {}},
    {"LOCK(file, seconds)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Lock(f, 3); },
     OpCode::kLockFileSec,
     {"number 3"}},
    {"NAME(file)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Name(f); },
     OpCode::kName,
     {"reply"}},
    {"NEXT(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Next(f); }, OpCode::kNext, {}},
    {"OPEN(file, mode)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Open(f, 0x42); },
     OpCode::kOpen,
     {"number 66"}},
    {"OPEN(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Open(f); }, OpCode::kOpen, {"number 34"}},
    {"PACK(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Pack(f); }, OpCode::kPack, {}},
    {"POINTER(file)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Pointer(f); },
     OpCode::kPointerFile,
     {}},
    {"POINTER(key)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { (void)Pointer(k); },
     OpCode::kPointerKey,
     {"key PEO:KEYNAME"}},
    {"FLUSH(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Flush(f); }, OpCode::kFlush, {}},
    {"PUT(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Put(f); }, OpCode::kPut, {}},
    {"PUT(file, pointer)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Put(f, 5); },
     OpCode::kPutFilePtr,
     {"number 5"}},
    {"PUT(file, pointer, len)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Put(f, 5, 20); },
     OpCode::kPutFilePtrLen,
     {"number 5", "number 20"}},
    {"GET(file, pointer, len)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Get(f, 6, 21); },
     OpCode::kGetFilePtrLen,
     {"number 6", "number 21"}},
    {"PREVIOUS(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Previous(f); }, OpCode::kPrevious, {}},
    {"RECORDS(file)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Records(f); },
     OpCode::kRecordsFile,
     {}},
    {"RECORDS(key)",
     [](FileDesc&, KeyDesc&, KeyDesc& k) { (void)Records(k); },
     OpCode::kRecordsKey,
     {"key PEO:KEYCITYAGE"}},
    {"RELEASE(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Release(f); }, OpCode::kRelease, {}},
    {"REMOVE(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Remove(f); }, OpCode::kRemove, {}},
    {"RENAME(file, name)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Rename(f, "other"); },
     OpCode::kRename,
     {"text 'other'"}},
    {"SET(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Set(f); }, OpCode::kSetFile, {}},
    {"SET(file, key)",
     [](FileDesc& f, KeyDesc& k, KeyDesc&) { Set(f, k); },
     OpCode::kSetFileKey,
     {"key PEO:KEYNAME"}},
    {"SET(file, pointer)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Set(f, 8); },
     OpCode::kSetFilePtr,
     {"number 8"}},
    {"SET(key)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Set(k); },
     OpCode::kSetKey,
     {"key PEO:KEYNAME"}},
    {"SET(key, key)",
     [](FileDesc&, KeyDesc& a, KeyDesc& b) { Set(a, b); },
     OpCode::kSetKeyKey,
     {"key PEO:KEYNAME", "key PEO:KEYCITYAGE"}},
    {"SET(key, pointer)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Set(k, 9); },
     OpCode::kSetKeyPtr,
     {"key PEO:KEYNAME", "number 9"}},
    {"SET(key, key, pointer)",
     [](FileDesc&, KeyDesc& a, KeyDesc& b) { Set(a, b, 10); },
     OpCode::kSetKeyKeyPtr,
     {"key PEO:KEYNAME", "key PEO:KEYCITYAGE", "number 10"}},
    {"SHARE(file)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Share(f); },
     OpCode::kShare,
     {"number 66"}},
    {"SKIP(file, count)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Skip(f, -2); },
     OpCode::kSkip,
     {"number -2"}},
    {"UNLOCK(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Unlock(f); }, OpCode::kUnlock, {}},
    {"BYTES(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Bytes(f); }, OpCode::kBytes, {}},
    {"STREAM(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Stream(f); }, OpCode::kStream, {}},
    {"DUPLICATE(key)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { (void)Duplicate(k); },
     OpCode::kDuplicateKey,
     {"key PEO:KEYNAME"}},
    {"WATCH(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { Watch(f); }, OpCode::kWatch, {}},
    {"SEND(file, message)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Send(f, "FULLBUILD"); },
     OpCode::kSend,
     {"text 'FULLBUILD'", "reply"}},
    {"POSITION(file)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)Position(f); },
     OpCode::kPositionFile,
     {"reply"}},
    {"POSITION(key)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { (void)Position(k); },
     OpCode::kPositionKey,
     {"key PEO:KEYNAME", "reply"}},
    {"RESET(file, position)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Reset(f, "pos"); },
     OpCode::kResetFile,
     {"text 'pos'"}},
    {"RESET(key, position)",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { Reset(k, "kp"); },
     OpCode::kResetKey,
     {"key PEO:KEYNAME", "text 'kp'"}},
    {"NOMEMO(file)", [](FileDesc& f, KeyDesc&, KeyDesc&) { NoMemo(f); }, OpCode::kNoMemo, {}},
    {"REGET(file, position)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { Reget(f, "rp"); },
     OpCode::kRegetFile,
     {"text 'rp'"}},
    {"REGET(key, position)",
     [](FileDesc&, KeyDesc&, KeyDesc& k) { Reget(k, "rk"); },
     OpCode::kRegetKey,
     {"key PEO:KEYCITYAGE", "text 'rk'"}},
    {"NULL(field)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)IsNull(f, 2); },
     OpCode::kNull,
     {"number 2"}},
    {"SETNULL(field)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { SetNull(f, 3); },
     OpCode::kSetNull,
     {"number 3"}},
    {"SETNONULL(field)",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { SetNoNull(f, 4); },
     OpCode::kSetNoNull,
     {"number 4"}},
    {"file property assignment",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { SetProperty(f, 0x7A00, "on"); },
     OpCode::kSetProperty,
     {"number 31232", "text 'on'"}},
    {"file property read",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)GetProperty(f, 0x7A01); },
     OpCode::kGetProperty,
     {"number 31233", "reply"}},
    {"QUERY_KEY",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { (void)QueryKey(k); },
     OpCode::kQueryKey,
     {"key PEO:KEYNAME"}},
    {"QUERY_VIEW",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)QueryView(f); },
     OpCode::kQueryView,
     {}},
    {"BLOB write",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { PutBlob(f, 1, "xy"); },
     OpCode::kBlobYield,
     {"number 1", "text 'xy'"}},
    {"BLOB read",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)GetBlob(f, 2); },
     OpCode::kBlobTake,
     {"number 2", "reply"}},
    {"BLOB size",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)BlobSize(f, 1); },
     OpCode::kBlobSize,
     {"number 1"}},
    {"BLOB property read",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { (void)GetBlobProperty(f, 1, 7); },
     OpCode::kBlobGetProp,
     {"number 1", "number 7", "reply"}},
    {"BLOB property assignment",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { SetBlobProperty(f, 1, 7, "v"); },
     OpCode::kBlobSetProp,
     {"number 1", "number 7", "text 'v'"}},
    {"CLEAR", [](FileDesc& f, KeyDesc&, KeyDesc&) { Clear(f, -1); }, OpCode::kClear, {"number -1"}},
    {"build event",
     [](FileDesc& f, KeyDesc&, KeyDesc&) { BuildEvent(f); },
     OpCode::kBuildEvent,
     {}},
    {"key property assignment",
     [](FileDesc&, KeyDesc& k, KeyDesc&) { SetProperty(k, 0x7B00, "x"); },
     OpCode::kSetPropertyKey,
     {"key PEO:KEYNAME", "number 31488", "text 'x'"}},
    {"key property read",
     [](FileDesc&, KeyDesc&, KeyDesc& k) { (void)GetProperty(k, 0x7B01); },
     OpCode::kGetPropertyKey,
     {"key PEO:KEYCITYAGE", "number 31489", "reply"}},
};

// FailWith stores the code in *error and returns 0, the no-result value. Two different codes are
// tried, so a fixed stored value would be caught.
TEST(DriverHelpersTest, FailWithRecordsTheCodeAndGivesNoResult) {
  for (const int code : {kErrorRecordNotAvailable, kErrorFileAlreadyOpen}) {
    int error = kErrorNone;
    EXPECT_EQ(FailWith(&error, code), 0);
    EXPECT_EQ(error, code);
  }
}

// Each row starts from no recorded calls and last_call_failed false. Otherwise a failure left by
// the previous row would make Eof and Bof answer without reaching the driver, and the row would
// see zero calls.
TEST_F(StatementsTest, EveryFileStatementReachesTheDriverWithItsCodeAndArguments) {
  for (const StatementCase& c : kFileStatements) {
    SCOPED_TRACE(c.statement);
    driver_.calls.clear();
    file_->statements.last_call_failed = false;
    c.run(*file_, key1(), key2());
    // The statement must reach the driver exactly once, neither skipping it nor calling it twice.
    ASSERT_EQ(driver_.calls.size(), 1u);
    EXPECT_EQ(driver_.calls[0].op, c.op) << OpName(driver_.calls[0].op);
    // The FILE is recorded by its label for key statements too, because they take their FILE from
    // the KEY.
    EXPECT_EQ(driver_.calls[0].file, "PEOPLE");
    EXPECT_EQ(driver_.calls[0].args, c.args);
  }
}

// The memory driver refuses SEND on a file that is not open and posts 37, so the text result is
// "".
TEST_F(StatementsTest, ResultsComeBackFromTheDriverAndAreEmptyAfterAnError) {
  EXPECT_EQ(Send(*file_, "FLAGS"), "") << "the memory driver needs an open file";
  EXPECT_EQ(ErrorCode(), 37);
  Create(*file_);
  Open(*file_);
  // scripted_result makes the driver answer 41 to counting calls, so Records(key) and Bytes return
  // it and Duplicate reads it as true.
  driver_.scripted_result = 41;
  EXPECT_EQ(Records(key1()), 41);
  EXPECT_EQ(Bytes(*file_), 41);
  EXPECT_TRUE(Duplicate(key2()));
  EXPECT_EQ(Send(*file_, "FLAGS"), "echo:FLAGS");
  EXPECT_EQ(ErrorCode(), 0);
  // fail_next makes the next call fail with 43, so NumberOrZero turns the result into 0.
  driver_.fail_next = 43;
  EXPECT_EQ(Records(key1()), 0);
  EXPECT_EQ(ErrorCode(), 43);
}

// OPEN before CREATE fails with 2, "File Not Found". The error state also records the FILE and its
// name, "people".
TEST_F(StatementsTest, ErrorsArePostedForTheFileAndClearedByTheNextStatement) {
  Open(*file_);  // never created
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_EQ(ErrorText(), "File Not Found");
  EXPECT_EQ(CurrentErrorState().file, file_.get());
  EXPECT_EQ(CurrentErrorState().file_name, "people");
  // A successful statement clears both the code and the recorded FILE.
  Create(*file_);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(CurrentErrorState().file, nullptr);
}

// After two ADDs, SET and NEXT, the file is on the first of its two records, so it is at the start
// but not at the end.
TEST_F(StatementsTest, EofAndBofAreTrueAfterAnErrorWithoutAskingTheDriver) {
  Create(*file_);
  Open(*file_);
  Add(*file_);
  Add(*file_);
  Set(*file_);
  Next(*file_);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(Eof(*file_));
  EXPECT_TRUE(Bof(*file_));
  // Pointer 99 does not exist, so GET fails with 35 and the FILE is left marked as having failed.
  Get(*file_, 99);  // no such record
  ASSERT_EQ(ErrorCode(), 35);
  // The calls are cleared so the next checks prove that Eof and Bof did not dispatch. The code
  // stays 35 because no new statement cleared it.
  driver_.calls.clear();
  EXPECT_TRUE(Eof(*file_));
  EXPECT_TRUE(Bof(*file_));
  EXPECT_TRUE(driver_.calls.empty());
  EXPECT_EQ(ErrorCode(), 35) << "EOF and BOF leave the error of the failed operation";
  // The memory driver moves to the second and last record, so the file is now at the end and no
  // longer at the start.
  Next(*file_);  // a successful operation ends the error condition
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(Eof(*file_));
  EXPECT_FALSE(Bof(*file_));
}

// Each name is copied over the start of the record buffer and added. Only the first byte of each
// record is checked later.
TEST_F(StatementsTest, RecordsTravelThroughTheBufferInBothDirections) {
  Create(*file_);
  Open(*file_);
  for (const char* name : {"ann", "bob", "cy"}) {
    std::copy(name, name + std::char_traits<char>::length(name), file_->record.begin());
    Add(*file_);
  }
  EXPECT_EQ(Records(*file_), 3);
  Set(*file_);
  std::string seen;
  // NEXT walks forward from SET until the driver posts 33 past the last record, appending a, b and
  // c.
  for (Next(*file_); ErrorCode() == 0; Next(*file_)) seen += char(file_->record[0]);
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(seen, "abc");
  // PREVIOUS then walks back from past the end, appending c, b and a, which gives "abccba".
  for (Previous(*file_); ErrorCode() == 0; Previous(*file_)) seen += char(file_->record[0]);
  EXPECT_EQ(seen, "abccba");

  // GET 2 loads "bob", and its position is saved as text. SET and NEXT then move to "ann", and
  // NEXT after RESET lands on "bob" again, at pointer 2.
  Get(*file_, 2);
  const std::string position = Position(*file_);
  Set(*file_);
  Next(*file_);
  Reset(*file_, position);
  Next(*file_);
  EXPECT_EQ(file_->record[0], 'b');
  EXPECT_EQ(Pointer(*file_), 2);
}

// An unknown driver name posts 80 with driver text that names it. Eof is true afterwards because
// that call failed.
TEST_F(StatementsTest, AnUnknownDriverOrAKeyWithoutFileFailsWithoutACall) {
  auto orphan = testing::MakePeopleFile("NO SUCH DRIVER");
  Open(*orphan);
  EXPECT_EQ(ErrorCode(), 80);
  EXPECT_EQ(CurrentErrorState().driver_text, "No file driver named 'NO SUCH DRIVER'");
  EXPECT_TRUE(Eof(*orphan));

  // A KEY with no FILE fails with 47 before any dispatch, so the memory driver records no call.
  KeyDesc loose;
  loose.label = "LOOSE";
  Set(loose);
  EXPECT_EQ(ErrorCode(), 47);
  EXPECT_TRUE(driver_.calls.empty());
}

// Every spelling, full name or short name in any case, reaches the memory driver; each Close
// records exactly one call.
TEST_F(StatementsTest, DriversAreFoundByNameOrLibraryShortNameWithoutRegardToCase) {
  for (const char* name : {"MEMORY", "memory", "MEM", "Mem"}) {
    auto file = testing::MakePeopleFile(name);
    Close(*file);
    EXPECT_EQ(driver_.calls.size(), 1u) << name;
    driver_.calls.clear();
  }
  // Neither a name with extra characters nor the empty name finds a driver.
  EXPECT_EQ(FindDriver("V5MEM"), nullptr);
  EXPECT_EQ(FindDriver(""), nullptr);
}

// PLAIN lists only OPEN among the operations it names.
TEST_F(StatementsTest, QueriesADriverDoesNotListAreAnsweredByTheRuntime) {
  MemoryDriver plain;
  testing::RegisterMemoryDriver(plain, "PLAIN", {std::uint8_t(OpCode::kOpen)});
  auto file = testing::MakePeopleFile("PLAIN");
  driver_.scripted_result = 5;
  // QUERY_VIEW gives nullptr and QUERY_KEY gives 0 for the unlisted driver. CLEAR blanks the
  // record here, and none of these calls reaches PLAIN or posts an error.
  EXPECT_EQ(QueryView(*file), nullptr);
  EXPECT_EQ(QueryKey(file->keys[0]), 0);
  std::fill(file->record.begin(), file->record.end(), 'x');
  Clear(*file);
  EXPECT_TRUE(plain.calls.empty());
  EXPECT_EQ(ErrorCode(), 0);
  // With direction 0 the first 16 bytes, filled with 'x' before, are now spaces.
  EXPECT_EQ(std::string(file->record.begin(), file->record.begin() + 16), std::string(16, ' '));
  // Operations the driver does not list still reach it; it answers for itself.
  Next(*file);
  // NEXT is not listed either, yet it is still dispatched, so exactly one call is recorded.
  EXPECT_EQ(plain.calls.size(), 1u);
}

TEST_F(StatementsTest, ClearSetsEveryFieldToItsBlankLowestOrHighestValue) {
  struct Expectation {
    int direction;
    std::vector<std::uint8_t> name_bytes;
    std::vector<std::uint8_t> age_bytes;
  };
  // Direction 0 gives a blank name and a zero age. Direction 1 gives a name of 0xFF bytes and FF
  // FF FF 7F, the largest signed 32-bit value stored low byte first. Direction -1 gives zero bytes
  // and 00 00 00 80, the smallest.
  const Expectation cases[] = {
      {0, std::vector<std::uint8_t>(10, ' '), {0, 0, 0, 0}},
      {1, std::vector<std::uint8_t>(10, 0xFF), {0xFF, 0xFF, 0xFF, 0x7F}},
      {-1, std::vector<std::uint8_t>(10, 0), {0, 0, 0, 0x80}},
  };
  for (const Expectation& c : cases) {
    // The record is filled with 'q' first, so every expected byte must have been written by Clear.
    std::fill(file_->record.begin(), file_->record.end(), 'q');
    Clear(*file_, c.direction);
    // Field 1 is the 10-byte name and field 3 the 4-byte age, matching the expected lengths above.
    auto name = file_->FieldBytes(1);
    auto age = file_->FieldBytes(3);
    EXPECT_EQ(std::vector<std::uint8_t>(name.begin(), name.end()), c.name_bytes) << c.direction;
    EXPECT_EQ(std::vector<std::uint8_t>(age.begin(), age.end()), c.age_bytes) << c.direction;
  }
}

}  // namespace
}  // namespace ordilan
