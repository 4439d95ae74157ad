// The FWF driver between real processes: holds, table locks, watches, readers beside a committing
// writer, and multi-file commits that die between their steps. Children report through their
// exit code; parent and child take turns through pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <utility>

#include "runtime/error_state.h"
#include "storage/fwf/format.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/table.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/fwf/testing_files.h"
#include "storage/os/fault_file.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::Child;
using testing::CityOf;
using testing::CreatePeople;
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

// True when the file's header shows a commit that was under way: the next open must repair it.
bool CommitInFlight(const std::string& name) {
  FwfFileName split;
  if (!SplitFileName(name, os::DefaultFileSystem(), &split)) return false;
  std::ifstream in(split.path, std::ios::binary);
  std::uint8_t bytes[kHeaderSize] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
  FileHeader header;
  return DecodeHeader(bytes, &header).ok() && header.CommitInFlight();
}

// A child commits one new record in each of two files together, and the process stops at the
// n-th write of that COMMIT (the write fails and so does everything after it, as when the process
// dies there), for every n until the COMMIT runs through. Whatever the point, the next open shows
// both files rolled back or both complete: rolled back while the control file holds the
// transaction, complete from the moment it no longer does, and never the one after the other.
TEST(FwfTwoFileCommitTest, AProcessStoppedAtAnyWriteOfTheCommitLeavesBothFilesAlike) {
  TheFwfDriver();
  bool completed = false;
  bool repaired_back = false;     // a file left mid-commit and rolled back by the next open
  bool repaired_forward = false;  // a file left mid-commit and completed by the next open
  for (int stop_at = 1;; ++stop_at) {
    ASSERT_LT(stop_at, 1000) << "the COMMIT never ran through";
    os::TempDir dir;
    const std::string first = dir.File("people");
    const std::string second = dir.File("second");
    ASSERT_EQ(CreatePeople(first, {"person0", "person1", "person2"}), 0);
    Child child([&](Child&) {
      os::FaultFileSystem disk(os::DefaultFileSystem(), /*sync_base=*/false);
      TheFwfDriver().set_file_system(&disk);
      auto a = PeopleFile(first);
      Open(*a, kReadWrite | kDenyNone);
      auto b = PeopleFile(second);
      b->attributes |= kFileCreate;
      Open(*b, kReadWrite | kDenyNone);
      FileDesc* files[] = {a.get(), b.get()};
      Logout(1, files);
      SetPerson(*a, "new", "N", 1);
      Add(*a);
      SetPerson(*b, "new", "N", 1);
      Add(*b);
      if (ErrorCode() != 0) return 2;
      disk.ArmCrash(stop_at);
      Commit();
      if (disk.crashed()) return 1;
      return ErrorCode() == 0 ? 0 : 3;
    });
    const int outcome = child.Wait();
    ASSERT_TRUE(outcome == 0 || outcome == 1) << "stopped at write " << stop_at << ": " << outcome;
    const bool in_flight = CommitInFlight(first) || CommitInFlight(second);
    auto a = PeopleFile(first);
    Open(*a, kReadWrite | kDenyNone);
    ASSERT_EQ(ErrorCode(), 0) << "stopped at write " << stop_at;
    auto b = PeopleFile(second);
    Open(*b, kReadWrite | kDenyNone);
    ASSERT_EQ(ErrorCode(), 0) << "stopped at write " << stop_at;
    const std::pair<std::int32_t, std::int32_t> counts{Records(*a), Records(*b)};
    if (counts == std::pair<std::int32_t, std::int32_t>{4, 1}) {
      completed = true;
      repaired_forward = repaired_forward || in_flight;
    } else {
      ASSERT_EQ(counts, (std::pair<std::int32_t, std::int32_t>{3, 0}))
          << "stopped at write " << stop_at;
      EXPECT_FALSE(completed) << "rolled back at write " << stop_at << " after a later point";
      repaired_back = repaired_back || in_flight;
    }
    Close(*a);
    Close(*b);
    if (outcome == 0) break;  // the COMMIT ran through before this point
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(repaired_back);
  EXPECT_TRUE(repaired_forward);
}

}  // namespace
}  // namespace ordilan::fwf
