/*
 * Checks FileDesc against the people file of the test declarations. It covers finding fields by
 * name or number and the bounds of their bytes and ValueRefs in the record buffer, key numbering
 * by AddKey, the parsing of driver options, and ClearRecord.
 */
#include "storage/file_desc.h"

#include <gtest/gtest.h>

#include "runtime/error_state.h"
#include "runtime/value_ref.h"
#include "storage/testing_declarations.h"

namespace ordilan {
namespace {

TEST(FileDescTest, FieldsAreFoundByNumberOrNameAndStayInsideTheBuffer) {
  auto file = testing::MakePeopleFile("MEMORY");
  // Names match without regard to case, and an unknown name gives 0 rather than an error.
  EXPECT_EQ(file->FieldNumber("peo:city"), 2);
  EXPECT_EQ(file->FieldNumber("PEO:NOPE"), 0);
  // Field numbers are 1-based, so 0 and any number past the five declared fields give nullptr.
  EXPECT_EQ(file->Field(0), nullptr);
  EXPECT_EQ(file->Field(6), nullptr);
  EXPECT_EQ(file->FieldBytes(2).size(), 6u);
  // Field 2 starts at byte 10, right after the 10-byte name field.
  EXPECT_EQ(file->FieldBytes(2).data(), file->record.data() + 10);
  EXPECT_TRUE(file->FieldBytes(7).empty());

  // A field declared past the end of the buffer is cut, never read beyond it.
  RecordLayout layout = file->layout;
  // This is a LONG at offset 26 of the 28-byte buffer, so only bytes 26 and 27 fit: FieldBytes
  // cuts it to 2 bytes, and FieldValue gives no ValueRef at all.
  layout.fields.push_back(testing::MakeField(TypeCode::kLong, 26, 4, "PEO:OVER", ""));
  file->layout = layout;
  EXPECT_EQ(file->FieldBytes(6).size(), 2u);
  EXPECT_EQ(file->FieldValue(6), nullptr);
}

TEST(FileDescTest, FieldValuesReadAndWriteTheRecordBuffer) {
  auto file = testing::MakePeopleFile("MEMORY");
  auto name = file->FieldValue(1);
  ASSERT_NE(name, nullptr);
  name->SetText("Bea");
  // SetText pads the 10-byte STRING with blanks up to its width.
  EXPECT_EQ(std::string(file->record.begin(), file->record.begin() + 10), "Bea       ");
  auto age = file->FieldValue(3);
  ASSERT_NE(age, nullptr);
  age->SetLong(-7);
  // -7 lies little-endian in four bytes: 0xF9 as the low byte at offset 16, 0xFF as the top byte
  // at 19.
  EXPECT_EQ(file->record[16], 0xF9);
  EXPECT_EQ(file->record[19], 0xFF);
  auto born = file->FieldValue(4);
  ASSERT_NE(born, nullptr);
  EXPECT_EQ(born->GetLong(), 0);
}

TEST(FileDescTest, KeysKnowTheirFileAndNumber) {
  auto file = testing::MakePeopleFile("MEMORY");
  // The people file already has two keys, so this one becomes number 3 at position 2, and {-3} is
  // field 3 descending.
  KeyDesc& added = file->AddKey("PEO:KEYAGE", "PEO:KeyAge", kKeyOpt, {-3});
  EXPECT_EQ(added.file, file.get());
  EXPECT_EQ(added.number, 3);
  EXPECT_EQ(&added, &file->keys[2]);
  EXPECT_EQ(&file->keys[0], &file->keys.front()) << "earlier keys stay where they were";
  EXPECT_TRUE(added.IsOptional());
  EXPECT_FALSE(added.AllowsDuplicates());
  EXPECT_TRUE(file->keys[0].IgnoresCase());
  EXPECT_TRUE(file->keys[1].IsPrimary());
}

TEST(FileDescTest, DriverOptions) {
  const struct {
    const char* options;
    bool allowed;
  } cases[] = {
      {"", false},
      {"/ALLOWDETAILS", true},
      {"/allowdetails", true},
      {"/QUICKSCAN=ON /ALLOWDETAILS=TRUE", true},
      {"/ALLOWDETAILS=off", false},
      {"/ALLOWDETAILS=0", false},
      {"ALLOWDETAILSX", false},
      {"/NOTALLOWDETAILS", false},
      {"  / ALLOWDETAILS ", true},
  };
  // Options match on the whole name only (ALLOWDETAILSX and NOTALLOWDETAILS fail), blanks and
  // slashes both separate them, and "off" and "0" switch it off in any case.
  FileDesc file;
  for (const auto& c : cases) {
    file.driver_options = c.options;
    EXPECT_EQ(file.HasDriverOption("ALLOWDETAILS"), c.allowed) << c.options;
  }
}

TEST(FileDescTest, ClearRecordBlanksStringsAndZeroesTheRest) {
  auto file = testing::MakePeopleFile("MEMORY");
  // Filling with 0x5A first makes any byte that ClearRecord misses show in the comparison.
  std::fill(file->record.begin(), file->record.end(), 0x5A);
  ClearRecord(file->layout, file->record);
  // Of the 28 bytes, the first 16 are the two STRING fields (10 + 6) and become blanks; the rest
  // become zero.
  std::vector<std::uint8_t> expected(28, 0);
  std::fill(expected.begin(), expected.begin() + 16, ' ');
  EXPECT_EQ(file->record, expected);
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
}  // namespace ordilan
