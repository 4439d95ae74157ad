// The FWF driver between real processes: holds, table locks, watches, readers beside a committing
// writer, and multi-file commits that die between their steps. Children report through their
// exit code; parent and child take turns through pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "runtime/error_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/fwf/testing_files.h"
#include "storage/fwf/transaction.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::Child;
using testing::CityOf;
using testing::PeopleFile;
using testing::SetPerson;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class FwfProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    auto file = People();
    Create(*file);
    ASSERT_EQ(ErrorCode(), 0);
    Open(*file, kReadWrite | kDenyNone);
    for (int i = 0; i < 3; ++i) {
      SetPerson(*file, "person" + std::to_string(i), "C0", i);
      Add(*file);
      ASSERT_EQ(ErrorCode(), 0);
    }
    Close(*file);
  }

  std::unique_ptr<FileDesc> People(const std::string& name = "people") {
    return PeopleFile(dir_.File(name));
  }
  std::unique_ptr<FileDesc> OpenShared(const std::string& name = "people") {
    auto file = People(name);
    Open(*file, kReadWrite | kDenyNone);
    return file;
  }

  os::TempDir dir_;
};

TEST_F(FwfProcessTest, HoldsOfDifferentRecordsCoexistAndASecondHoldFailsAtOnce) {
  Child child([&](Child& self) {
    auto file = OpenShared();
    Hold(*file);
    Get(*file, 1 + 1);  // record numbers start after the table number
    if (ErrorCode() != 0) return 1;
    self.Ready();
    self.AwaitGo();
    return 0;
  });
  ASSERT_TRUE(child.AwaitReady());
  auto file = OpenShared();
  Hold(*file);
  Get(*file, 3);
  EXPECT_EQ(ErrorCode(), 0);  // another record: no conflict
  const auto start = std::chrono::steady_clock::now();
  Hold(*file);
  Get(*file, 2);
  EXPECT_EQ(ErrorCode(), 43);
  EXPECT_LT(SecondsSince(start), 1.0);
  Get(*file, 2);  // without HOLD the record can be read
  EXPECT_EQ(ErrorCode(), 0);
  child.Go();
  EXPECT_EQ(child.Wait(), 0);
  Hold(*file);
  Get(*file, 2);  // the holder is gone
  EXPECT_EQ(ErrorCode(), 0);
  Release(*file);
}

TEST_F(FwfProcessTest, LockInOneProcessMakesLockInAnotherFailWith32) {
  Child child([&](Child& self) {
    auto file = OpenShared();
    Lock(*file);
    if (ErrorCode() != 0) return 1;
    self.Ready();
    self.AwaitGo();
    Unlock(*file);
    self.Ready();
    self.AwaitGo();
    return 0;
  });
  ASSERT_TRUE(child.AwaitReady());
  auto file = OpenShared();
  auto start = std::chrono::steady_clock::now();
  Lock(*file);
  EXPECT_EQ(ErrorCode(), 32);
  EXPECT_LT(SecondsSince(start), 1.0);
  start = std::chrono::steady_clock::now();
  Lock(*file, 1);
  EXPECT_EQ(ErrorCode(), 32);
  EXPECT_GE(SecondsSince(start), 0.9);
  child.Go();
  ASSERT_TRUE(child.AwaitReady());
  Lock(*file);
  EXPECT_EQ(ErrorCode(), 0);
  Unlock(*file);
  child.Go();
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(FwfProcessTest, WatchedRecordChangedElsewhereRefusesPutWith89) {
  auto file = OpenShared();
  Watch(*file);
  Get(*file, 2);
  ASSERT_EQ(ErrorCode(), 0);
  Child child([&](Child&) {
    auto other = OpenShared();
    Get(*other, 2);
    SetPerson(*other, "changed", "C9", 99);
    Put(*other);
    return ErrorCode();
  });
  ASSERT_EQ(child.Wait(), 0);
  SetPerson(*file, "mine", "C1", 5);
  Put(*file);
  EXPECT_EQ(ErrorCode(), 89);
  Get(*file, 2);
  EXPECT_EQ(CityOf(*file), "C9");  // the other station's change stands
  // Watching again after re-reading, with nobody else writing, the PUT goes through.
  Watch(*file);
  Get(*file, 2);
  SetPerson(*file, "mine", "C1", 5);
  Put(*file);
  EXPECT_EQ(ErrorCode(), 0);
  // Unwatched, a PUT over another's change is allowed (last writer wins).
  Get(*file, 3);
  Child again([&](Child&) {
    auto other = OpenShared();
    Get(*other, 3);
    SetPerson(*other, "x", "C7", 7);
    Put(*other);
    return ErrorCode();
  });
  ASSERT_EQ(again.Wait(), 0);
  SetPerson(*file, "y", "C8", 8);
  Put(*file);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(FwfProcessTest, ReadersNeverSeeHalfACommit) {
  // The writer moves all records to city "G<n>" in one transaction per n. The reader learns the
  // city from one record, then asks for another record by the unique (city, age) key: what it
  // finds must carry that city, and the record count never changes.
  Child writer([&](Child& self) {
    auto file = OpenShared();
    FileDesc* files[] = {file.get()};
    self.Ready();
    for (int generation = 1; generation <= 40; ++generation) {
      Logout(1, files);
      for (int record = 2; record <= 4; ++record) {
        Get(*file, record);
        SetPerson(*file, "person", "G" + std::to_string(generation), record);
        Put(*file);
        if (ErrorCode() != 0) return 1;
      }
      Commit();
      if (ErrorCode() != 0) return 2;
    }
    return 0;
  });
  ASSERT_TRUE(writer.AwaitReady());
  auto file = OpenShared();
  int found = 0, reads = 0;
  while (writer.Running() && reads < 5000) {
    ++reads;
    ASSERT_EQ(Records(*file), 3);
    Get(*file, 2 + reads % 3);
    ASSERT_EQ(ErrorCode(), 0);
    const std::string city = CityOf(*file);
    SetPerson(*file, "", city, 2 + (reads + 1) % 3);
    Get(*file, file->keys[1]);
    if (ErrorCode() == 0) {
      ++found;
      ASSERT_EQ(CityOf(*file), city);
    } else {
      ASSERT_EQ(ErrorCode(), 35);  // the writer committed in between
    }
  }
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_GT(found, 0);
  Get(*file, 2);
  EXPECT_EQ(CityOf(*file), "G40");
}

class TwoFileCommitDeathTest : public FwfProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(TwoFileCommitDeathTest, RecoveryFollowsTheControlFile) {
  const int stop_after = GetParam();
  Child child([&](Child&) {
    auto a = OpenShared();
    auto b = People("second");
    b->attributes |= kFileCreate;
    Open(*b, kReadWrite | kDenyNone);
    FileDesc* files[] = {a.get(), b.get()};
    Logout(1, files);
    SetPerson(*a, "new", "N", 1);
    Add(*a);
    SetPerson(*b, "new", "N", 1);
    Add(*b);
    SetCommitStopAfterStepForTesting(stop_after);
    Commit();
    return ErrorCode();  // the process ends here: no phase two, no cleanup
  });
  ASSERT_EQ(child.Wait(), 0);
  // After step 3 the control file still holds the transaction: both files roll back. After step
  // 4 it no longer does: both complete.
  const std::int32_t expected_a = stop_after == 3 ? 3 : 4;
  const std::int32_t expected_b = stop_after == 3 ? 0 : 1;
  auto a = OpenShared();
  EXPECT_EQ(Records(*a), expected_a);
  auto b = OpenShared("second");
  EXPECT_EQ(Records(*b), expected_b);
}

INSTANTIATE_TEST_SUITE_P(Steps, TwoFileCommitDeathTest, ::testing::Values(3, 4));

}  // namespace
}  // namespace ordilan::fwf
