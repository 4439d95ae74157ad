// COPY: a whole, durable copy under the new name or none at all; errors for bad targets.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/fwf/testing_driver.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/fault_file.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

using ordilan::testing::ReadWholeFile;
using ordilan::testing::WriteWholeFile;
using testing::AddPeople;

class FwfCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    file_ = testing::PeopleFile(dir_.File("people"));
    testing::CreateAndOpen(*file_);
    AddPeople(*file_, 0, 30);
  }

  void TearDown() override { TheFwfDriver().set_file_system(os::DefaultFileSystem()); }

  // The records of the FWF file at `name`, opened through the driver.
  std::int32_t RecordsIn(const std::string& name) {
    auto copy = testing::PeopleFile(name);
    Open(*copy, kReadOnly | kDenyNone);
    if (ErrorCode() != 0) return -1;
    const std::int32_t records = Records(*copy);
    Close(*copy);
    return records;
  }

  os::TempDir dir_;
  std::unique_ptr<FileDesc> file_;
};

TEST_F(FwfCopyTest, CopiesAnOpenOrAClosedFileWhole) {
  Copy(*file_, dir_.File("open-copy"));
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(ReadWholeFile(dir_.File("open-copy.FWF")), ReadWholeFile(dir_.File("people.FWF")));
  AddPeople(*file_, 30, 35);
  Close(*file_);
  Copy(*file_, dir_.File("open-copy"));  // over an existing file
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(RecordsIn(dir_.File("open-copy")), 35);
  EXPECT_EQ(RecordsIn(dir_.File("people")), 35);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find("~copy"), std::string::npos)
        << entry.path();  // no temporary file left behind
  }
}

TEST_F(FwfCopyTest, BadTargetsAndSourcesGiveErrors) {
  std::filesystem::create_directory(dir_.File("folder.FWF"));
  auto holder = testing::PeopleFile(dir_.File("held"));
  testing::CreateAndOpen(*holder);
  const struct {
    std::string target;
    int error;
  } cases[] = {
      {"", 45},
      {dir_.File("missing/copy"), 3},
      {dir_.File("folder"), 45},
      {dir_.File("held"), 5},    // open elsewhere
      {dir_.File("people"), 5},  // the source itself
  };
  for (const auto& c : cases) {
    Copy(*file_, c.target);
    EXPECT_EQ(ErrorCode(), c.error) << c.target;
  }
  EXPECT_EQ(Records(*holder), 0);  // untouched
  Close(*holder);
  auto missing = testing::PeopleFile(dir_.File("nothing"));
  Copy(*missing, dir_.File("copy"));
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("copy.FWF")));
}

// A crash at any write, flush or rename of a COPY, or just after it, leaves under the target name
// the old file or the whole copy, never a part.
TEST_F(FwfCopyTest, ACrashAtAnyPointNeverLeavesHalfACopy) {
  CorruptionRecorder corruption;
  Close(*file_);
  const std::string source = ReadWholeFile(dir_.File("people.FWF"));
  const std::string target = dir_.File("target.FWF");
  const std::string old_target = "an older file under the target name";
  os::FaultFileSystem fs(os::DefaultFileSystem(), /*sync_base=*/false);
  TheFwfDriver().set_file_system(&fs);
  Copy(*file_, dir_.File("target"));
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const int operations = fs.operations();
  ASSERT_GE(operations, 3);  // at least a write, the flush and the rename
  for (bool target_existed : {false, true}) {
    // The last point falls after the COPY returned: what it reported done must survive.
    for (int point = 1; point <= operations + 1; ++point) {
      std::filesystem::remove(target);
      if (target_existed) WriteWholeFile(target, old_target);
      fs.ArmCrash(point);
      Copy(*file_, dir_.File("target"));
      EXPECT_EQ(ErrorCode() == 0, point > operations) << point;
      ASSERT_TRUE(fs.Restart(os::FaultFileSystem::RestartMode::kDropUnflushed));
      const bool exists = std::filesystem::exists(target);
      const std::string found = exists ? ReadWholeFile(target) : std::string();
      if (point > operations) {
        EXPECT_EQ(found, source);
      } else if (target_existed) {
        EXPECT_TRUE(found == old_target || found == source) << "crash at " << point;
      } else {
        EXPECT_TRUE(!exists || found == source) << "crash at " << point;
      }
    }
  }
  EXPECT_EQ(corruption.last(), 0);
}

}  // namespace
}  // namespace ordilan::fwf
