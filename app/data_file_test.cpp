// The `data` declaration on the real FWF driver: what the table stores and how its keys order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // data_ is the process-wide declaration, so each test points it at its own temporary folder
    // and clears the buffer first.
    data_.name = dir_.File("data");
    ClearRecord(data_.layout, data_.record);
  }
  // Closing and unnaming here keep one test's open file from reaching the next test through the
  // shared declaration.
  void TearDown() override {
    Close(data_);
    data_.name.clear();
  }

  void AddRecord(const std::string& company, const std::string& rates) {
    ClearRecord(data_.layout, data_.record);
    data_.FieldValue(kDatCompany)->SetText(company);
    data_.FieldValue(kDatRates)->SetText(rates);
    Add(data_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }

  // Trims the fields' space padding; an all-space field gives npos + 1 = 0 and so an empty string.
  std::string Text(int field) {
    std::string text = data_.FieldValue(field)->GetText();
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  testing::TempDir dir_;
  FileDesc& data_ = DataDeclaration();
};

TEST_F(DataFileTest, TwoRecordsWithTheSameCompanyAreBothKeptAndKeysIgnoreCase) {
  Create(data_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Open(data_, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  AddRecord("beta", "1");
  AddRecord("Alpha", "2");
  AddRecord("alpha", "3");
  AddRecord("Alpha", "4");
  // Four adds with two equal companies must give four records both in the file and in the company
  // key, since the key is DUP.
  EXPECT_EQ(Records(data_), 4);
  EXPECT_EQ(Records(DataKeyDesc(kDatKeyCompany)), 4);

  Set(DataKeyDesc(kDatKeyCompany));
  std::vector<std::string> companies;
  std::string rates;
  // Reads in key order until Next sets a nonzero code; the test then requires that code to be 33.
  for (Next(data_); ErrorCode() == 0; Next(data_)) {
    companies.push_back(Text(kDatCompany));
    rates += Text(kDatRates);
  }
  EXPECT_EQ(ErrorCode(), 33);
  // "alpha" and "Alpha" are equal in a NOCASE key, so duplicates keep their order of addition.
  EXPECT_EQ(companies, (std::vector<std::string>{"Alpha", "alpha", "Alpha", "beta"}));
  // The rates follow the key order: Alpha 2, alpha 3, Alpha 4, beta 1.
  EXPECT_EQ(rates, "2341");
}

TEST_F(DataFileTest, AValueLongerThanItsFieldIsCutOnStorage) {
  Create(data_);
  Open(data_);
  ClearRecord(data_.layout, data_.record);
  data_.FieldValue(kDatUserId)->SetText("ABCDEFGHIJKLMNOPQRSTU");  // 21 characters
  Add(data_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  ClearRecord(data_.layout, data_.record);
  Set(data_);
  Next(data_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Text(kDatUserId), "ABCDEFGHIJKLMNOPQRST");
  // Byte 60 is the first byte of DAT:PASSWORD, so the 21st character did not spill past USERID's
  // 20 bytes.
  EXPECT_EQ(data_.record[60], ' ') << "the next field is untouched";
}

TEST_F(DataFileTest, TheFirstOpenCreatesAMissingFileEmpty) {
  // The table on disk takes the FWF suffix, and the test starts from a folder where it does not
  // exist.
  ASSERT_FALSE(std::filesystem::exists(dir_.File("data.FWF")));
  Open(data_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Records(data_), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("data.FWF")));
}

}  // namespace
}  // namespace ordilan
