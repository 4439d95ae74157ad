/*
 * Runs ProcessManager over the data-file fixture, with ordering by the company key. The percent
 * variable is bound to the progress bar of a progress window, and the company field serves as the
 * key value for the step manager. Each test adds records, calls StartProcess, then Reset, then
 * loops on NextRecord and collects the percentages, progress text, counters or read order. A
 * scripted child view checks depth-first child reading, and an answered query checks ApplyQuery.
 */
#include "report/process_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "framework/browse/query_by_example.h"
#include "framework/browse/step_string.h"
#include "runtime/decimal.h"
#include "report/testing_report_fixture.h"

namespace ordilan::testing {
namespace {

class ProcessManagerTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    percent_ref_ = MakeValueRef(TypeCode::kByte, &percent_, 1);
    // Views the record buffer at the company field, so it shows whichever record the view read
    // last.
    company_ref_ = MakeValueRef(TypeCode::kString, file_.FieldBytes(kCompany).data(), 20);
    window_ = runtime_.OpenDefinition(ProgressWindowDefinition(),
                                      WindowBindings().Bind(kProgressBar, percent_ref_.get()));
  }
  void TearDown() override {
    // Covers tests that stop before their own Kill.
    process_.Kill();
    DataFileTest::TearDown();
  }

  void StartProcess(StepString* step = nullptr) {
    // Set to a nonzero value so that the check after Init proves Init resets it.
    percent_ = 77;  // Init starts the variable at 0
    // The key field is passed only together with a step manager.
    ASSERT_EQ(process_.Init(view_, relations_, kProgressText, step ? company_ref_.get() : nullptr,
                            step, &percent_),
              kLevelBenign);
    EXPECT_EQ(percent_, 0);
    process_.AddOrdering(&Key(kKeyCompany));
    process_.ShowProgressIn(runtime_, window_);
  }

  std::string ProgressText() const { return runtime_.ShownText(window_, kProgressText); }

  std::uint8_t percent_ = 0;
  std::unique_ptr<ValueRef> percent_ref_;
  std::unique_ptr<ValueRef> company_ref_;
  WindowId window_ = 0;
  ProcessManager process_;
};

TEST_F(ProcessManagerTest, PercentageOfRecordsNeverAboveAHundred) {
  // With 0, Reset counts the four records. With 3, the fourth record gives 4 * 100 / 3 = 133,
  // which is held at 100; the first gives 33.
  const struct {
    std::int32_t expected_records;  // 0: counted by Reset
    std::vector<int> percents;
  } cases[] = {
      {0, {25, 50, 75, 100}},
      {3, {33, 66, 100, 100}},  // decimal arithmetic, the fraction dropped
      {2, {50, 100, 100, 100}},
  };
  for (const char* company : {"Alpha", "Bravo", "Charlie", "Delta"}) AddRecord(company);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected_records);
    StartProcess();
    // Set before Reset, which counts the records only when this is 0.
    process_.RECORDSTOPROCESS = c.expected_records;
    process_.Reset();
    EXPECT_EQ(process_.RECORDSTOPROCESS, c.expected_records == 0 ? 4 : c.expected_records);
    EXPECT_EQ(process_.FILESIZE, 0);
    std::vector<int> seen;
    while (process_.NextRecord() == kLevelBenign) {
      seen.push_back(percent_);
      EXPECT_EQ(ProgressText(), std::to_string(percent_) + "% Complete");
    }
    EXPECT_EQ(seen, c.percents);
    EXPECT_EQ(process_.RECORDSPROCESSED, 4);
    // Killed in the loop so that StartProcess runs Init afresh for the next case.
    process_.Kill();
    EXPECT_EQ(process_.PERCENTILE, nullptr);
  }
}

TEST_F(ProcessManagerTest, TheDisplayChangesOnlyWithThePercentage) {
  for (const char* company : {"Alpha", "Bravo", "Charlie"}) AddRecord(company);
  StartProcess();
  // One expected record makes the first record 100%; the second record leaves the percentage
  // unchanged, so nothing is shown again.
  process_.RECORDSTOPROCESS = 1;
  process_.Reset();
  ASSERT_EQ(process_.NextRecord(), kLevelBenign);
  EXPECT_EQ(ProgressText(), "100% Complete");
  runtime_.SetText(window_, kProgressText, "left alone");
  ASSERT_EQ(process_.NextRecord(), kLevelBenign);  // still 100: nothing is shown again
  EXPECT_EQ(ProgressText(), "left alone");
  EXPECT_EQ(percent_, 100);
}

TEST_F(ProcessManagerTest, ProgressByBytesWhenTheFileCountsNoRecords) {
  // An empty file: Reset takes the file's size for the bytes to read.
  StartProcess();
  process_.Reset();
  EXPECT_EQ(process_.RECORDSTOPROCESS, 0);
  // The empty file counts no records, so Reset takes its size.
  EXPECT_EQ(process_.FILESIZE, Bytes(file_));
  EXPECT_GT(process_.FILESIZE, 0);
  EXPECT_EQ(process_.NextRecord(), kLevelNotify);
  process_.Kill();

  // Four records of 150 bytes read against a size of 600 bytes.
  for (const char* company : {"Alpha", "Bravo", "Charlie", "Delta"}) AddRecord(company);
  StartProcess();
  process_.Reset();
  // Overwritten after Reset. Each record adds its 150-byte buffer, so the percentages run 150 /
  // 600 = 25% up to 600 / 600 = 100%.
  process_.FILESIZE = 600;
  std::vector<int> seen;
  std::vector<std::int32_t> bytes;
  while (process_.NextRecord() == kLevelBenign) {
    seen.push_back(percent_);
    bytes.push_back(process_.BYTESREAD);
  }
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(bytes, (std::vector<std::int32_t>{150, 300, 450, 600}));
}

TEST_F(ProcessManagerTest, StepManagerMeasuresProgressByKeyValue) {
  const char* companies[] = {"Alpha",  "Bravo", "Charlie", "Delta", "Echo",
                             "Kilo",   "Mike",  "Sierra",  "Tango", "Zulu"};
  for (const char* company : companies) AddRecord(company);
  StepString step;
  step.Init(kStepLetters | kStepDigits, kStepRunTimeTable);
  StartProcess(&step);
  // Filled before Reset so the check below shows that reading the first and the last record for
  // the bounds restores the buffer.
  SetTextField(file_, kCompany, "untouched");
  process_.Reset();
  EXPECT_EQ(GetTextField(file_, kCompany), "untouched");  // reading the bounds kept the buffer
  std::vector<int> seen;
  while (process_.NextRecord() == kLevelBenign) seen.push_back(percent_);
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // The fifth record is "Echo"; its percentage must match what the step manager gives for "ECHO".
  EXPECT_EQ(seen[4], step.PercentFor("ECHO"));
  process_.Kill();
  // Kill kills the step manager along with the process.
  EXPECT_EQ(step.SORTCHARS, nullptr);  // the step manager was killed with the process
}

TEST(PercentOfTest, EqualsTheDecimalQuotientCutToAWholeNumber) {
  // Records against the expected count, and bytes against the file size, as the runtime's decimal
  // arithmetic works them out.
  const std::int32_t wholes[] = {1, 3, 7, 97, 100, 150, 641, 1000, 99991, 1 << 20, 2147483647};
  for (const std::int32_t whole : wholes) {
    // Parts range from 0 up to past the whole, and the largest int32, so quotients above 100 are
    // checked too.
    for (const std::int64_t raw : {std::int64_t{0}, std::int64_t{1}, std::int64_t{whole} / 3,
                                   std::int64_t{whole} / 2, std::int64_t{whole} - 1,
                                   std::int64_t{whole}, std::int64_t{whole} + 1,
                                   std::int64_t{whole} * 3 / 2, std::int64_t{2147483647}}) {
      // Parts beyond the int32 range are held at its maximum.
      const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(raw, 2147483647));
      // Both decimal orders must agree with the integer quotient: for 1 of 3, 1 / 3 * 100 gives
      // 33.33… and 100 / 3 gives 33.33…, both cut to 33.
      const std::int64_t by_records = Decimal::FromInt64(part)
                                          .Divide(Decimal::FromInt64(whole))
                                          .Multiply(Decimal::FromInt64(100))
                                          .ToInt64();
      const std::int64_t by_bytes = Decimal::FromInt64(part)
                                        .Multiply(Decimal::FromInt64(100))
                                        .Divide(Decimal::FromInt64(whole))
                                        .ToInt64();
      EXPECT_EQ(PercentOf(part, whole), by_records) << part << " / " << whole;
      EXPECT_EQ(PercentOf(part, whole), by_bytes) << part << " / " << whole;
    }
  }
}

// A child view made for the test: for each record of the view above it, as many records as
// `count` says, named after that record.
class ScriptedChildView : public ViewManager {
 public:
  ScriptedChildView(std::function<int()> count, std::function<std::string()> above)
      : count_(std::move(count)), above_(std::move(above)) {}
  // count and above are read at each Reset, so they see the record above as it is when this view
  // is reset.
  void Reset() override {
    read = 0;
    total_ = count_();
    prefix_ = above_();
  }
  Level Next() override {
    // Notify marks the view as exhausted, which sends the process back to the view above.
    if (read >= total_) return kLevelNotify;
    ++read;
    current = prefix_ + "." + std::to_string(read);
    return kLevelBenign;
  }
  void Kill() override { ++kills; }

  int read = 0;
  int kills = 0;
  std::string current;

 private:
  std::function<int()> count_;
  std::function<std::string()> above_;
  int total_ = 0;
  std::string prefix_;
};

TEST_F(ProcessManagerTest, ChildViewsAreReadDepthFirstUnderEachParentRecord) {
  for (const char* company : {"A", "B", "C"}) AddRecord(company);
  // The grandchild's count is the child's read index, so A.1 has one grandchild and A.2 has two.
  const std::map<std::string, int> children_of = {{"A", 2}, {"B", 0}, {"C", 1}};
  ScriptedChildView child([&] { return children_of.at(GetTextField(file_, kCompany)); },
                          [&] { return GetTextField(file_, kCompany); });
  ScriptedChildView grandchild([&] { return child.read; }, [&] { return child.current; });
  StartProcess();
  process_.AddChild(child);
  process_.AddChild(grandchild);
  process_.Reset();
  std::vector<std::string> order;
  std::vector<int> percents;
  while (process_.NextRecord() == kLevelBenign) {
    // CHILDREAD tells which view gave the record: 0 the parent, 1 the child, 2 the grandchild.
    switch (process_.CHILDREAD) {
      case 0:
        order.push_back(GetTextField(file_, kCompany));
        break;
      case 1:
        order.push_back(child.current);
        break;
      default:
        order.push_back(grandchild.current);
        break;
    }
    percents.push_back(percent_);
  }
  const std::vector<std::string> expected = {"A",     "A.1", "A.1.1", "A.2", "A.2.1",
                                             "A.2.2", "B",   "C",     "C.1", "C.1.1"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(process_.RECORDSPROCESSED, 10);
  // Only parent records move the percentage (records read, children included, against 3).
  EXPECT_EQ(percents, (std::vector<int>{33, 33, 33, 33, 33, 33, 100, 100, 100, 100}));
  process_.Kill();
  EXPECT_EQ(child.kills, 1);
  EXPECT_EQ(grandchild.kills, 1);
  EXPECT_EQ(process_.CHILDREN, nullptr);
}

// A query whose form is answered by the test.
class AnsweredQuery : public QueryByExample {
 public:
  bool Ask() override { return accept; }
  // Keeps only Bravo.
  std::string BuildFilterText() const override { return "UPPER(DAT:COMPANY) = 'BRAVO'"; }
  bool accept = false;
};

TEST_F(ProcessManagerTest, ApplyQueryFiltersTheViewWhenTheFormIsAccepted) {
  for (const char* company : {"Alpha", "Bravo", "Charlie"}) AddRecord(company);
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    AnsweredQuery query;
    query.accept = accept;
    StartProcess();
    process_.QUERY = &query;
    process_.Reset();
    process_.ApplyQuery();
    // Reset again so that the run starts from the first record with the filter in place.
    process_.Reset();
    std::vector<std::string> read;
    while (process_.NextRecord() == kLevelBenign) read.push_back(GetTextField(file_, kCompany));
    const std::vector<std::string> expected =
        accept ? std::vector<std::string>{"Bravo"}
               : std::vector<std::string>{"Alpha", "Bravo", "Charlie"};
    EXPECT_EQ(read, expected);
    process_.Kill();
  }
}

}  // namespace
}  // namespace ordilan::testing
