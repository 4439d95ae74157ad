// The FWF driver's change stamp (FileDriver::StampOf) and record adoption (AdoptRecord): a stamp
// is known only while what it says is held (the access lock, or an exclusive open), every change
// by any open or process moves it, and a record is adopted only under a stamp that still holds.
// A paused read batch (ReadBatchPause) holds no access lock: a writer in another process commits
// meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/fwf/testing_files.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::Child;
using testing::CityOf;
using testing::PeopleFile;
using testing::SetText;

class ChangeStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    ASSERT_EQ(testing::CreatePeople(dir_.File("people"), {"ann", "bob", "cy"}), 0);
    file_ = Opened(kReadWrite | kDenyNone);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    Set(*file_);
    for (Next(*file_); ErrorCode() == 0; Next(*file_)) pointers_.push_back(Pointer(*file_));
    ASSERT_EQ(pointers_.size(), 3u);
  }
  void TearDown() override {
    SetRecoverSeconds(0);
    Close(*file_);
  }

  std::unique_ptr<FileDesc> Opened(std::int32_t mode) {
    auto file = PeopleFile(dir_.File("people"));
    Open(*file, mode);
    return file;
  }

  // Gives record `pointer` the city `city` through an open of its own.
  int ChangeCity(std::int32_t pointer, const std::string& city) {
    auto other = Opened(kReadWrite | kDenyNone);
    if (ErrorCode() != 0) return ErrorCode();
    Get(*other, pointer);
    if (ErrorCode() == 0) {
      SetText(*other, 2, city);
      Put(*other);
    }
    const int error = ErrorCode();
    Close(*other);
    return error;
  }

  // Reads the second record in a read batch and stamps what the read saw.
  ChangeStamp StampAfterRead() {
    const ReadBatch batch(*file_);
    Get(*file_, pointers_[1]);
    EXPECT_EQ(ErrorCode(), 0) << ErrorText();
    return StampOf(*file_);
  }

  os::TempDir dir_;
  std::unique_ptr<FileDesc> file_;
  std::vector<std::int32_t> pointers_;  // of the three records, in record order
};

TEST_F(ChangeStampTest, AStampIsKnownOnlyWhileTheAccessLockIsHeldOrTheFileIsExclusive) {
  Get(*file_, pointers_[0]);  // outside a batch the lock goes with the read
  EXPECT_FALSE(StampOf(*file_).known);
  EXPECT_TRUE(StampAfterRead().known);
  Close(*file_);
  file_ = Opened(kReadWrite | kDenyAll);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_TRUE(StampOf(*file_).known);
}

TEST_F(ChangeStampTest, EveryChangeMovesTheStampAndNothingElseDoes) {
  const ChangeStamp first = StampAfterRead();
  EXPECT_TRUE(StampAfterRead().Matches(first)) << "reading changes nothing";
  const struct {
    const char* change;
    std::function<int()> make;
  } changes[] = {
      {"another open commits", [&] { return ChangeCity(pointers_[0], "Rome"); }},
      {"another process commits",
       [&] {
         Child child([&](Child&) { return ChangeCity(pointers_[2], "Lima"); });
         return child.Wait();
       }},
      {"this FILE writes",
       [&] {
         Get(*file_, pointers_[0]);
         SetText(*file_, 2, "Nice");
         Put(*file_);
         return ErrorCode();
       }},
  };
  ChangeStamp before = first;
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    ASSERT_EQ(change.make(), 0) << ErrorText();
    const ChangeStamp after = StampAfterRead();
    EXPECT_FALSE(after.Matches(before));
    before = after;
  }
}

TEST_F(ChangeStampTest, ARecordIsAdoptedOnlyUnderTheStampItWasReadWith) {
  FileDriver& driver = *DriverOf(*file_);
  const std::int32_t first = pointers_[0];
  const std::int32_t second = pointers_[1];
  const ChangeStamp seen = StampAfterRead();
  Get(*file_, first);
  EXPECT_TRUE(driver.AdoptRecord(*file_, second, seen));
  EXPECT_EQ(Pointer(*file_), second);
  EXPECT_FALSE(driver.AdoptRecord(*file_, second, ChangeStamp::Unknown()));
  ASSERT_EQ(ChangeCity(second, "Oslo"), 0) << ErrorText();
  Get(*file_, first);
  EXPECT_FALSE(driver.AdoptRecord(*file_, second, seen));
  EXPECT_EQ(Pointer(*file_), first);
  const ChangeStamp now = StampAfterRead();
  Hold(*file_);  // a hold to take stays with a read
  EXPECT_FALSE(driver.AdoptRecord(*file_, second, now));
}

TEST_F(ChangeStampTest, APausedReadBatchLetsAWriterInAnotherProcessCommit) {
  // A writer that cannot get in gives up with an error after a second instead of waiting.
  SetRecoverSeconds(1);
  // Started before the batch: a child forked inside it would inherit (and let go of) its lock.
  Child writer([&](Child& self) {
    self.AwaitGo();
    return ChangeCity(pointers_[1], "Kiev");
  });
  const ReadBatch batch(*file_);
  Get(*file_, pointers_[1]);  // the batch keeps the reader slot from here
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  {
    const ReadBatchPause pause;
    writer.Go();
    EXPECT_EQ(writer.Wait(), 0);
  }
  Get(*file_, pointers_[1]);
  EXPECT_EQ(CityOf(*file_), "Kiev");
}

}  // namespace
}  // namespace ordilan::fwf
