/*
 * Checks that each view statement reaches the view entry with the expected operation code and
 * argument descriptions, and how that entry is chosen. The fixture registers a memory driver and
 * makes a PEOPLE file on it as the view's primary. It installs a RecordingViewEntry as the view
 * engine, and the table of cases runs each statement against that fixture and compares the single
 * logged call. Other tests cover how the entry is picked (the primary driver's QUERY_VIEW answer,
 * reset by CLOSE), failure without engine or primary, zero counts after an error, and the order in
 * which a view lists its files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"
#include "storage/testing_declarations.h"
#include "storage/testing_memory_driver.h"

namespace ordilan {
namespace {

// A VIEW entry that logs what reaches it.
class RecordingViewEntry : public ViewDriver {
 public:
  // One call as the entry saw it: the operation code and each argument rendered by
  // testing::DescribeArg, so the cases compare plain strings.
  struct LoggedCall {
    OpCode op;
    std::vector<std::string> args;
  };
  // Logs every call and answers with `result`, which lets a test choose what Records and
  // CountRecords return.
  std::int32_t Call(OpCode op, ViewDesc&, DriverArgs args) override {
    LoggedCall logged{op, {}};
    for (const DriverArg& arg : args.all()) logged.args.push_back(testing::DescribeArg(arg));
    calls.push_back(std::move(logged));
    return result;
  }
  std::vector<LoggedCall> calls;
  // Returned by every Call; 0 unless a test sets it.
  std::int32_t result = 0;
};

class ViewStatementsTest : public ::testing::Test {
 protected:
  // Registers the memory driver, makes the view's primary file on it and installs the recorder as
  // the view engine; ClearError leaves no error from earlier tests for the ErrorCode checks.
  void SetUp() override {
    testing::RegisterMemoryDriver(driver_);
    file_ = testing::MakePeopleFile("MEMORY");
    view_.primary = file_.get();
    SetViewEngine(&engine_);
    ClearError();
  }
  // Uninstalls the engine so nothing later reaches a recorder that is destroyed with this fixture.
  void TearDown() override { SetViewEngine(nullptr); }

  testing::MemoryDriver driver_;
  std::unique_ptr<FileDesc> file_;
  ViewDesc view_;
  RecordingViewEntry engine_;
};

// One row: a label for SCOPED_TRACE, a callable that issues the statement, and the code and
// argument strings the entry must log.
struct ViewCase {
  const char* statement;
  void (*run)(ViewDesc& view, FileDesc& file);
  OpCode op;
  std::vector<std::string> args;
};

// Each row expects exactly one call at the entry. A plain SET sends number 0. POSITION and the
// property read pass a reply slot. A property assignment sends the property number, index 0 and
// the text.
const ViewCase kViewStatements[] = {
    {"OPEN(view)", [](ViewDesc& v, FileDesc&) { Open(v); }, OpCode::kOpen, {"number 34"}},
    {"SET(view)", [](ViewDesc& v, FileDesc&) { Set(v); }, OpCode::kSetView, {"number 0"}},
    {"SET(view, n)", [](ViewDesc& v, FileDesc&) { Set(v, 2); }, OpCode::kSetView, {"number 2"}},
    {"RESET(view, file)",
     [](ViewDesc& v, FileDesc& f) { Reset(v, f); },
     OpCode::kResetViewFile,
     {"file PEOPLE"}},
    {"NEXT(view)", [](ViewDesc& v, FileDesc&) { Next(v); }, OpCode::kNext, {}},
    {"PREVIOUS(view)", [](ViewDesc& v, FileDesc&) { Previous(v); }, OpCode::kPrevious, {}},
    {"POSITION(view)",
     [](ViewDesc& v, FileDesc&) { (void)Position(v); },
     OpCode::kPositionFile,
     {"reply"}},
    {"RESET(view, position)",
     [](ViewDesc& v, FileDesc&) { Reset(v, "p"); },
     OpCode::kResetFile,
     {"text 'p'"}},
    {"REGET(view, position)",
     [](ViewDesc& v, FileDesc&) { Reget(v, "q"); },
     OpCode::kRegetFile,
     {"text 'q'"}},
    {"GET(view, pointer)",
     [](ViewDesc& v, FileDesc&) { Get(v, 3); },
     OpCode::kGetFilePtr,
     {"number 3"}},
    {"RECORDS(view)", [](ViewDesc& v, FileDesc&) { (void)Records(v); }, OpCode::kRecordsFile, {}},
    {"SKIP(view, n)", [](ViewDesc& v, FileDesc&) { Skip(v, 4); }, OpCode::kSkip, {"number 4"}},
    {"DELETE(view)", [](ViewDesc& v, FileDesc&) { Delete(v); }, OpCode::kDelete, {}},
    {"PUT(view)", [](ViewDesc& v, FileDesc&) { Put(v); }, OpCode::kPut, {}},
    {"HOLD(view)", [](ViewDesc& v, FileDesc&) { Hold(v); }, OpCode::kHoldFile, {}},
    {"HOLD(view, seconds)",
     [](ViewDesc& v, FileDesc&) { Hold(v, 2); },
     OpCode::kHoldFileSec,
     {"number 2"}},
    {"RELEASE(view)", [](ViewDesc& v, FileDesc&) { Release(v); }, OpCode::kRelease, {}},
    {"WATCH(view)", [](ViewDesc& v, FileDesc&) { Watch(v); }, OpCode::kWatch, {}},
    {"FLUSH(view)", [](ViewDesc& v, FileDesc&) { Flush(v); }, OpCode::kFlush, {}},
    {"view property assignment",
     [](ViewDesc& v, FileDesc&) { SetProperty(v, 0x7CB8, "PEO:AGE > 1"); },
     OpCode::kSetProperty,
     {"number 31928", "number 0", "text 'PEO:AGE > 1'"}},
    {"view property read with index",
     [](ViewDesc& v, FileDesc&) { (void)GetProperty(v, 0x7CE6, 2); },
     OpCode::kGetProperty,
     {"number 31974", "number 2", "reply"}},
    {"BUFFER(view, ...)",
     [](ViewDesc& v, FileDesc&) { Buffer(v, 20, 2, 0, 60); },
     OpCode::kBuffer,
     {"number 20", "number 2", "number 0", "number 60"}},
    {"view build event", [](ViewDesc& v, FileDesc&) { BuildEvent(v); }, OpCode::kBuildEvent, {}},
    {"record count of a view",
     [](ViewDesc& v, FileDesc&) { (void)CountRecords(v, 100); },
     OpCode::kCountRecords,
     {"number 100"}},
    {"in-view state on", [](ViewDesc& v, FileDesc&) { SetInView(v, true); }, OpCode::kInView, {}},
    {"in-view state off",
     [](ViewDesc& v, FileDesc&) { SetInView(v, false); },
     OpCode::kEndView,
     {}},
    {"CLOSE(view)", [](ViewDesc& v, FileDesc&) { Close(v); }, OpCode::kClose, {}},
};

// The log is cleared before each case so the size check sees only that statement's call;
// SCOPED_TRACE names the failing row.
TEST_F(ViewStatementsTest, EveryViewStatementReachesTheViewEntryWithItsCodeAndArguments) {
  for (const ViewCase& c : kViewStatements) {
    SCOPED_TRACE(c.statement);
    engine_.calls.clear();
    c.run(view_, *file_);
    ASSERT_EQ(engine_.calls.size(), 1u);
    EXPECT_EQ(engine_.calls[0].op, c.op) << OpName(engine_.calls[0].op);
    EXPECT_EQ(engine_.calls[0].args, c.args);
  }
}

// The fixture's driver answers QUERY_VIEW with 0, so the engine becomes the entry, and NEXT must
// not ask again. CLOSE clears the entry, so the next OPEN asks the driver a second time, now gets
// the driver's own entry, and that entry receives the OPEN.
TEST_F(ViewStatementsTest, FirstCallAsksThePrimaryDriverThenCloseStartsOver) {
  Open(view_);
  ASSERT_EQ(driver_.calls.size(), 1u);
  EXPECT_EQ(driver_.calls[0].op, OpCode::kQueryView);
  EXPECT_EQ(view_.entry, &engine_) << "QUERY_VIEW answered 0: the engine serves";
  Next(view_);
  EXPECT_EQ(driver_.calls.size(), 1u) << "asked once per first call";
  Close(view_);
  EXPECT_EQ(view_.entry, nullptr);

  RecordingViewEntry own;
  driver_.own_view_entry = &own;
  Open(view_);
  EXPECT_EQ(driver_.calls.size(), 2u);
  EXPECT_EQ(view_.entry, &own);
  ASSERT_EQ(own.calls.size(), 1u);
  EXPECT_EQ(own.calls[0].op, OpCode::kOpen);
}

// Without an engine, OPEN posts 80 and leaves no entry; a default ViewDesc with no primary posts
// 47 on its first statement.
TEST_F(ViewStatementsTest, AViewWithoutEngineOrPrimaryFileFails) {
  SetViewEngine(nullptr);
  Open(view_);
  EXPECT_EQ(ErrorCode(), 80);
  EXPECT_EQ(view_.entry, nullptr);
  ViewDesc empty;
  Next(empty);
  EXPECT_EQ(ErrorCode(), 47);
}

// While the entry answers, counts return its result. After the entry is cleared, the next Records
// must query the driver again, that query fails with 36, and the count comes back 0.
TEST_F(ViewStatementsTest, CountsAreZeroAfterAnError) {
  engine_.result = 12;
  EXPECT_EQ(Records(view_), 12);
  EXPECT_EQ(CountRecords(view_, 50), 12);
  view_.entry = nullptr;
  driver_.fail_next = 36;  // the first call's QUERY_VIEW fails
  EXPECT_EQ(Records(view_), 0);
  EXPECT_EQ(ErrorCode(), 36);
}

// b's nested join c comes before b's sibling d, giving a, b, c, d.
TEST(ViewDescTest, FilesListsThePrimaryThenJoinsDepthFirst) {
  FileDesc a, b, c, d;
  ViewDesc view;
  view.primary = &a;
  JoinDesc join_b;
  join_b.file = &b;
  JoinDesc join_c;
  join_c.file = &c;
  join_b.joins.push_back(join_c);
  JoinDesc join_d;
  join_d.file = &d;
  view.joins = {join_b, join_d};
  EXPECT_EQ(view.Files(), (std::vector<FileDesc*>{&a, &b, &c, &d}));
}

}  // namespace
}  // namespace ordilan
