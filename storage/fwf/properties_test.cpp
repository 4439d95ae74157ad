// Property operations of the FWF driver on FILEs, KEYs and BLOB memos.
#include <gtest/gtest.h>

#include "storage/file_properties.h"
#include "storage/fwf/driver_ops.h"
#include "storage/fwf/testing_driver.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

using testing::AddPeople;

// SetUp appends a dynamic key on component 2 as the third key and a binary BLOB memo as memo 0, so
// keys[2] and memo 0 in the tests are these.
class FwfPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    file_ = testing::PeopleFile(dir_.File("people") + "\\!Friends");
    file_->AddKey("PEO:DYN", "PEO:Dyn", kKeyDynamic, {2});
    MemoDesc photo;
    photo.name = "PEO:PHOTO";
    photo.attributes = kMemoBlob | kMemoBinary;
    file_->AddMemo(photo);
  }
  // Full build is driver-wide state that one test switches on, so it is switched off here to keep
  // it from leaking into later tests.
  void TearDown() override { SetFullBuild(false); }

  os::TempDir dir_;
  std::unique_ptr<FileDesc> file_;
};

TEST_F(FwfPropertiesTest, FilePropertiesOpenAndClosed) {
  // Closed: what needs no table answers, the rest is 37.
  EXPECT_EQ(GetProperty(*file_, kPropFileDriver), "FERNWOOD");
  EXPECT_EQ(GetProperty(*file_, kPropFileLabel), "PEOPLE");
  GetProperty(*file_, kPropFileRecords);
  EXPECT_EQ(ErrorCode(), 37);
  // A closed FILE can be renamed; the same assignment while open fails with 52 below.
  SetProperty(*file_, kPropFileName, dir_.File("renamed"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(file_->name, dir_.File("renamed"));
  SetProperty(*file_, kPropFullBuild, "on");
  EXPECT_EQ(Send(*file_, "FULLBUILD"), "ON");

  testing::CreateAndOpen(*file_);
  AddPeople(*file_, 0, 3);
  // Full build reads "1" here because the assignment made while the FILE was closed carries over
  // to the open FILE.
  const struct {
    std::int32_t property;
    const char* value;
  } reads[] = {
      {kPropFileRecords, "3"},  {kPropTableName, "UNNAMED"}, {kPropBuildByEvents, "0"},
      {kPropBuildPending, "0"}, {kPropBuilding, "0"},        {kPropFullBuild, "1"},
  };
  for (const auto& read : reads) {
    EXPECT_EQ(GetProperty(*file_, read.property), read.value) << std::hex << read.property;
    EXPECT_EQ(ErrorCode(), 0);
  }
  const struct {
    std::int32_t property;
    const char* value;
    int error;
  } assignments[] = {
      {kPropFileName, "x", 52},        // not while open
      {kPropFileRecords, "9", 5},      // read only
      {kPropRecover, "soon", 78},      // not a number
      {0x1234, "1", 80},               // no such property
      {kPropBuildByEvents, "yes", 0},  // a switch
  };
  // The expected codes are 52 for the rename, 5 for the read-only count, 78 for "soon", 80 for the
  // unknown number and 0 for the switch, which turns build-by-events on.
  for (const auto& assignment : assignments) {
    SetProperty(*file_, assignment.property, assignment.value);
    EXPECT_EQ(ErrorCode(), assignment.error) << std::hex << assignment.property;
  }
  EXPECT_EQ(GetProperty(*file_, kPropBuildByEvents), "1");
  Close(*file_);
}

TEST_F(FwfPropertiesTest, KeyProperties) {
  testing::CreateAndOpen(*file_);
  AddPeople(*file_, 0, 4);
  KeyDesc& name = file_->keys[0];
  KeyDesc& index = file_->keys[2];
  EXPECT_EQ(GetProperty(name, kPropKeyLabel), "PEO:KEYNAME");
  EXPECT_EQ(GetProperty(name, kPropKeyComponents), "+PEO:NAME");
  // The components text lists the key's components in order, each with its sign, separated by
  // commas.
  EXPECT_EQ(GetProperty(file_->keys[1], kPropKeyComponents), "+PEO:CITY,-PEO:AGE");
  EXPECT_EQ(GetProperty(name, kPropKeyNoCase), "1");
  EXPECT_EQ(GetProperty(file_->keys[1], kPropKeyDuplicates), "0");
  EXPECT_EQ(GetProperty(name, kPropKeyRecords), "4");
  EXPECT_EQ(GetProperty(index, kPropKeyDynamic), "1");
  EXPECT_EQ(GetProperty(index, kPropKeyDuplicates), "1");
  EXPECT_EQ(GetProperty(index, kPropKeyComponents), "+PEO:CITY");
  // A dynamic key counts no records until Build runs; the filter then keeps 2 of the 4 records.
  EXPECT_EQ(GetProperty(index, kPropKeyRecords), "0");
  Build(index, "", "PEO:AGE > 1");
  EXPECT_EQ(GetProperty(index, kPropKeyRecords), "2");
  EXPECT_EQ(GetProperty(index, kPropKeyFilter), "PEO:AGE > 1");
  SetProperty(name, kPropKeyLabel, "X");
  EXPECT_EQ(ErrorCode(), 5);
  GetProperty(name, 0x1234);
  EXPECT_EQ(ErrorCode(), 80);
  Close(*file_);
  // The label still reads after Close because it comes from the KeyDesc, but the record count
  // needs the table and answers 37.
  EXPECT_EQ(GetProperty(name, kPropKeyLabel), "PEO:KEYNAME");
  GetProperty(name, kPropKeyRecords);
  EXPECT_EQ(ErrorCode(), 37);
}

TEST_F(FwfPropertiesTest, BlobPropertiesAndASizeThatIsWrittenByPut) {
  testing::CreateAndOpen(*file_);
  testing::SetPerson(*file_, "blob", "B", 1);
  PutBlob(*file_, 0, "0123456789");
  Add(*file_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const std::int32_t record = Pointer(*file_);
  EXPECT_EQ(GetBlobProperty(*file_, 0, kPropBlobName), "PEO:PHOTO");
  EXPECT_EQ(GetBlobProperty(*file_, 0, kPropBlobBinary), "1");
  EXPECT_EQ(GetBlobProperty(*file_, 0, kPropBlobSize), "10");
  // Shrinking to 4 changes only the state, and the Put that follows stores the cut BLOB. Clearing
  // the buffer before the Get shows that the "0123" read back comes from the record.
  SetBlobProperty(*file_, 0, kPropBlobSize, "4");
  ASSERT_EQ(ErrorCode(), 0);
  Put(*file_);
  PutBlob(*file_, 0, "");
  Get(*file_, record);
  EXPECT_EQ(GetBlob(*file_, 0), "0123");
  // Growing takes effect in the buffer at once, padded with zero bytes, without a Put.
  SetBlobProperty(*file_, 0, kPropBlobSize, "6");
  EXPECT_EQ(GetBlob(*file_, 0), std::string("0123\0\0", 6));
  // More than the segment numbers can count is refused, not cut.
  PutBlob(*file_, 0, std::string(kMaxBlobLength + 1, 'x'));
  EXPECT_EQ(ErrorCode(), 47);
  EXPECT_EQ(BlobSize(*file_, 0), 6);

  const struct {
    int memo;
    std::int32_t property;
    const char* value;
    int error;
  } bad[] = {
      {1, kPropBlobSize, "1", 78},   // no such memo
      {-1, kPropBlobSize, "1", 78},  // no such memo
      {0, kPropBlobSize, "-3", 78},  // not a size
      {0, kPropBlobSize, "99999999999", 78},
      {0, kPropBlobName, "X", 5},  // read only
      {0, 0x1234, "1", 80},
  };
  // Each row pairs a memo, a property and a value with the error its assignment must post: 78 for
  // a memo that does not exist or a bad size, 5 for the read-only name and 80 for an unknown
  // property.
  for (const auto& c : bad) {
    SetBlobProperty(*file_, c.memo, c.property, c.value);
    EXPECT_EQ(ErrorCode(), c.error) << c.memo << " " << std::hex << c.property;
  }
  Close(*file_);
}

}  // namespace
}  // namespace ordilan::fwf
