// Planning an import from CSV text (header, problems by line, cutting) and adding the planned
// records all or nothing, a failing or crashing disk included.
#include "app/csv_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/testing_app_fixture.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/os/fault_file.h"

namespace ordilan {
namespace {

using Kind = CsvProblem::Kind;

// Plans text against the program's own data layout, as an import would.
CsvImportPlan Plan(const std::string& text) {
  std::istringstream in(text);
  return ReadCsvImport(in, DataRecordLayout());
}

// The planned record's fields in declaration order, "|"-joined, trailing blanks removed.
std::string Fields(const std::vector<std::uint8_t>& record) {
  // The separator goes before every field except the one at offset 0, so the expected strings
  // start with that field.
  std::string joined;
  for (const FieldDesc& field : DataRecordLayout().fields) {
    std::string value(reinterpret_cast<const char*>(record.data() + field.offset), field.size);
    value.erase(value.find_last_not_of(' ') + 1);
    if (field.offset > 0) joined += "|";
    joined += value;
  }
  return joined;
}

TEST(CsvImportPlanTest, HeaderNamesFieldsInAnyOrderAndCaseAndUnknownColumnsAreSkipped) {
  // The header mixes case, puts blanks around Company, adds an unknown notes column and has
  // leading bytes before refurl. The last row quotes a comma, doubled quotes and a line break.
  const CsvImportPlan plan = Plan(
      "\xEF\xBB\xBFrefurl, Company ,notes,PASSWORD\r\n"
      "http://a.example,Acme,ignored,s3cret\r\n"
      "\n"  // a blank line adds nothing
      "\"http://b.example/?a=1,b=2\",\"Caf\xC3\xA9 \"\"Noir\"\"\",x,\"two\nlines\"\n");
  EXPECT_TRUE(plan.problems.empty());
  EXPECT_EQ(plan.columns, (std::vector<std::string>{"REFURL", "COMPANY", "PASSWORD"}));
  EXPECT_EQ(plan.skipped, std::vector<std::string>{"notes"});
  ASSERT_EQ(plan.records.size(), 2u);
  // Values land in layout order (COMPANY, RATES, USERID, PASSWORD, REFURL, RECEIVEDCHECK),
  // whatever the file's column order. Fields the header does not name stay empty.
  EXPECT_EQ(Fields(plan.records[0]), "Acme|||s3cret|http://a.example|");
  EXPECT_EQ(Fields(plan.records[1]), "Caf\xE9 \"Noir\"|||two\nlines|http://b.example/?a=1,b=2|");
  EXPECT_EQ(plan.record_lines, (std::vector<int>{2, 4}));
}

TEST(CsvImportPlanTest, ProblemsAreListedByLineAndOnlyCutValuesMayBeAccepted) {
  const std::string kHeader = "COMPANY,RATES\n";
  struct Case {
    std::string text;
    std::vector<std::pair<Kind, int>> problems;  // kind, line
    std::size_t records;
    bool can_import;
  };
  const Case cases[] = {
      {kHeader + "Acme,1\nA company name well over twenty,2\n", {{Kind::kTooLong, 3}}, 2, true},
      {kHeader + "Acme,1\nBad \xE2\x82\xAC ok,2\nSnow \xE2\x98\x83,3\n",  // a euro sign fits
       {{Kind::kNotWindows1252, 4}},
       2,
       false},
      {kHeader + "Acme\nBright,2,extra\nCalm,3\n",
       {{Kind::kMalformed, 2}, {Kind::kMalformed, 3}},
       1,
       false},
      {kHeader + "Acme,1\n\"never closed,2\n", {{Kind::kMalformed, 3}}, 1, false},
      {kHeader + "Acme,1\nBad \xFF byte,2\n", {{Kind::kNotWindows1252, 3}}, 1, false},
      {"", {{Kind::kHeader, 1}}, 0, false},
      {"NAME,AGE\nAcme,1\n", {{Kind::kHeader, 1}}, 0, false},
      {"COMPANY,company\nAcme,Acme\n", {{Kind::kHeader, 1}}, 0, false},
  };
  for (const Case& each : cases) {
    const CsvImportPlan plan = Plan(each.text);
    std::vector<std::pair<Kind, int>> problems;
    // Only kind and line are compared, not the message text.
    for (const CsvProblem& problem : plan.problems) problems.emplace_back(problem.kind, problem.line);
    EXPECT_EQ(problems, each.problems) << each.text;
    EXPECT_EQ(plan.records.size(), each.records) << each.text;
    EXPECT_EQ(plan.CanImport(), each.can_import) << each.text;
  }
}

TEST(CsvImportPlanTest, AnOverlongValueIsCutToItsFieldAndTheProblemNamesNoValue) {
  const CsvImportPlan plan = Plan("PASSWORD,COMPANY\nabcdefghijklmnopqrstuvwxyz,Acme\n");
  ASSERT_EQ(plan.records.size(), 1u);
  // PASSWORD is the fourth field, and its 20 bytes keep "a" through "t".
  EXPECT_EQ(Fields(plan.records[0]), "Acme|||abcdefghijklmnopqrst||");
  ASSERT_EQ(plan.problems.size(), 1u);
  // The message gives the column and both lengths, but none of the value's characters.
  EXPECT_EQ(plan.problems[0].text, "PASSWORD has 26 characters; the field holds 20");
  EXPECT_TRUE(plan.HasCutValues());
}

TEST(CsvImportPlanTest, WhatIsWrittenReadsBackTheSame) {
  const RecordLayout& layout = DataRecordLayout();
  const std::vector<std::string> values[] = {
      {"Comma, Inc.", "5%", "a\"b", "p,w\"\"", "http://x.example/?q=\"1\"", "yes"},
      {"Line\r\nbreak", "\xE9t\xE9", "\xFC\xDF\xF1", "", "", "two\nlines"},
      {"", "", "", "", "", ""},
  };
  // Writes a header and three rows, plans them back, and expects the very same buffers with no
  // problems.
  std::string text = CsvHeaderRow(layout);
  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& fields : values) {
    // Starts all spaces, the padding that planning gives string fields, so trailing blanks compare
    // equal.
    std::vector<std::uint8_t> record(layout.size, ' ');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Values are copied as raw Windows-1252 bytes. CsvRecordRow converts them to UTF-8, and
      // planning converts them back.
      std::copy(fields[i].begin(), fields[i].end(), record.begin() + layout.fields[i].offset);
    }
    text += CsvRecordRow(layout, record);
    records.push_back(record);
  }
  // 50 characters: the six unprefixed names in layout order and five commas (7+5+6+8+6+13+5).
  EXPECT_EQ(text.substr(0, 50), "COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK");
  const CsvImportPlan plan = Plan(text);
  EXPECT_TRUE(plan.problems.empty());
  EXPECT_EQ(plan.records, records);
}

class AddAllOrNothingTest : public testing::AppTest {
 protected:
  std::vector<std::vector<std::uint8_t>> Planned() {
    // Three records with only COMPANY and RATES filled, matching the last three entries of kAfter.
    const CsvImportPlan plan = Plan("COMPANY,RATES\nBright,2\nCalm,3\nDawn,4\n");
    EXPECT_TRUE(plan.problems.empty());
    return plan.records;
  }
  // Reopens `data` through `fs`.
  void Reopen(os::FileSystem* fs) {
    (void)DataRelations.Close();
    // The file system is swapped between Close and Open, so the reopened file works through fs.
    fwf::TheFwfDriver().set_file_system(fs);
    ASSERT_EQ(DataRelations.Open(), kLevelBenign);
  }
  // After the records went in: a fresh file with the one record of before.
  void StartAgainFromTheOldFile() {
    (void)DataRelations.Close();
    // With data.FWF removed, the file is opened afresh and given back the one record kBefore
    // expects.
    std::filesystem::remove("data.FWF");
    ASSERT_EQ(DataRelations.Open(), kLevelBenign);
    Store({"Acme", "1"});
  }
  void TearDown() override {
    // faults lives in the test body, so the driver is pointed back at the default file system
    // before the next test.
    fwf::TheFwfDriver().set_file_system(os::DefaultFileSystem());
    AppTest::TearDown();
  }
  const std::vector<std::string> kBefore{"Acme|1||||"};
  const std::vector<std::string> kAfter{"Acme|1||||", "Bright|2||||", "Calm|3||||", "Dawn|4||||"};
};

TEST_F(AddAllOrNothingTest, AddsEveryRecordAndLeavesTheBufferAlone) {
  Store({"Acme", "1"});
  const std::vector<std::uint8_t> buffer = DataDeclaration().record;
  const AddOutcome outcome = AddAllOrNothing(DataDeclaration(), Planned());
  EXPECT_TRUE(outcome.ok) << outcome.why;
  EXPECT_EQ(DataDeclaration().record, buffer);
  EXPECT_EQ(Stored(), kAfter);
}

TEST_F(AddAllOrNothingTest, AFailingDiskAtAnyWriteLeavesTheFileAsItWas) {
  Store({"Acme", "1"});
  os::FaultFileSystem faults(os::DefaultFileSystem());
  // Point n makes the n-th file operation fail and keep failing. The loop ends at the first point
  // the add never reaches, where it must succeed.
  for (int point = 1;; ++point) {
    Reopen(&faults);
    faults.ArmFailure(point, /*persistent=*/true);
    const AddOutcome outcome = AddAllOrNothing(DataDeclaration(), Planned());
    // Fewer operations than point means the armed failure never fired.
    const bool failed = faults.operations() >= point;
    faults.Disarm();
    // Reading back through the default file system shows what actually reached the disk.
    Reopen(os::DefaultFileSystem());
    if (!failed) {
      EXPECT_TRUE(outcome.ok) << "point " << point;
      EXPECT_EQ(Stored(), kAfter);
      break;
    }
    EXPECT_FALSE(outcome.ok) << "point " << point;
    EXPECT_FALSE(outcome.why.empty()) << "point " << point;
    // A flush refused after the commit reached the disk: the records are there, and said to be.
    ASSERT_EQ(Stored(), outcome.landed ? kAfter : kBefore) << "point " << point;
    if (outcome.landed) {
      // A landed import leaves four records, so the file is rebuilt, and every point starts again
      // from kBefore.
      StartAgainFromTheOldFile();
    }
  }
}

TEST_F(AddAllOrNothingTest, ACrashAtAnyWriteLeavesTheOldFileOrTheWholeImport) {
  Store({"Acme", "1"});
  os::FaultFileSystem faults(os::DefaultFileSystem(), /*sync_base=*/false);
  for (int point = 1;; ++point) {
    Reopen(&faults);
    faults.ArmCrash(point);
    (void)AddAllOrNothing(DataDeclaration(), Planned());
    const bool crashed = faults.crashed();
    (void)DataRelations.Close();
    // Writes that were never flushed are discarded, so only flushed data shape the reopened file.
    ASSERT_TRUE(faults.Restart(os::FaultFileSystem::RestartMode::kDropUnflushed));
    Reopen(os::DefaultFileSystem());
    const std::vector<std::string> stored = Stored();
    // Each crash point must leave either the old file or the whole import, never part of it.
    EXPECT_TRUE(stored == kBefore || stored == kAfter) << "crash at write " << point;
    if (!crashed) {
      EXPECT_EQ(stored, kAfter);
      break;
    }
    if (stored == kAfter) {
      // The commit was durable before the crash: start again from the old file.
      StartAgainFromTheOldFile();
    }
  }
}

}  // namespace
}  // namespace ordilan
