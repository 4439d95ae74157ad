// Crash safety of the commit: for random workloads over several commits, a crash is injected at
// every write and every flush of each commit in turn (and of the recovery that follows), the
// "disk" keeps only what was flushed (or, in a second pass, a random subset of the unflushed
// writes in order), and the reopened file must hold the last committed or the new state in full.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "storage/fwf/page_store.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/fault_file.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class CommitCrashTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  std::unique_ptr<PageStore> Open() {
    StoreOptions options;
    options.disposition = os::Disposition::kOpenOrCreate;
    options.cache_pages = 8;
    std::unique_ptr<PageStore> store;
    Status status = PageStore::Open(&fs_, path_, options, &store);
    EXPECT_TRUE(status.ok()) << status.ToString();
    return store;
  }

  // The reopened file must equal one of the two states, in full, with a sound tree.
  void ExpectOneOf(const StoreModel& before, const StoreModel& after, const std::string& where) {
    auto store = Open();
    ASSERT_TRUE(store) << where;
    EXPECT_FALSE(store->header().CommitInFlight()) << where;
    StoreModel actual;
    Status read = ReadAll(*store, &actual);
    ASSERT_TRUE(read.ok()) << where << ": " << read.ToString() << " corruption "
                           << corruption_.last();
    EXPECT_TRUE(actual == before || actual == after)
        << where << ": " << actual.size() << " records, expected " << before.size() << " or "
        << after.size();
    std::uint64_t records = 0;
    ASSERT_TRUE(store->CheckTree(&records).ok()) << where;
  }

  // Crashes the recovery of the in-flight file now on disk at each of its write operations.
  void CrashRecovery(const StoreModel& before, const StoreModel& after, const std::string& where) {
    const std::string in_flight = ReadFileBytes(path_);
    for (int point = 1;; ++point) {
      WriteFileBytes(path_, in_flight);
      fs_.ArmCrash(point);
      {
        StoreOptions options;
        std::unique_ptr<PageStore> store;
        if (PageStore::Open(&fs_, path_, options, &store).ok() && !fs_.crashed()) {
          fs_.Disarm();
          break;  // the recovery finished before this point
        }
      }
      ASSERT_TRUE(fs_.Restart(os::FaultFileSystem::RestartMode::kDropUnflushed));
      ExpectOneOf(before, after, where + ", recovery crash " + std::to_string(point));
    }
    WriteFileBytes(path_, in_flight);
  }

  CorruptionRecorder corruption_;
  os::TempDir dir_;
  std::string path_ = dir_.File("crash.FWF");
  os::FaultFileSystem fs_{os::DefaultFileSystem(), /*sync_base=*/false};
};

TEST_P(CommitCrashTest, EveryWriteAndFlushOfACommit) {
  const std::uint32_t seed = GetParam();
  std::mt19937 random(seed);
  StoreModel committed;
  int crash_points = 0;
  int recoveries = 0;
  for (int commit = 0; commit < 4; ++commit) {
    const std::string snapshot = ReadFileBytes(path_);
    StoreModel next = committed;
    const auto plan = PlanChanges(next, random, commit == 0 ? 250 : 120, 200);
    // A clean run counts the commit's write operations.
    int operations = 0;
    {
      auto store = Open();
      ASSERT_TRUE(ApplyChanges(*store, plan).ok());
      fs_.Disarm();
      ASSERT_TRUE(store->Commit().ok());
      operations = fs_.operations();
    }
    const std::string committed_bytes = ReadFileBytes(path_);
    ASSERT_GT(operations, 4);
    for (int point = 1; point <= operations; ++point) {
      for (auto mode : {os::FaultFileSystem::RestartMode::kDropUnflushed,
                        os::FaultFileSystem::RestartMode::kKeepRandomSubset}) {
        const std::string where =
            "seed " + std::to_string(seed) + " commit " + std::to_string(commit) + " crash at " +
            std::to_string(point) +
            (mode == os::FaultFileSystem::RestartMode::kDropUnflushed ? " (unflushed dropped)"
                                                                      : " (random subset kept)");
        WriteFileBytes(path_, snapshot);
        {
          auto store = Open();
          ASSERT_TRUE(ApplyChanges(*store, plan).ok());
          fs_.ArmCrash(point);
          EXPECT_FALSE(store->Commit().ok()) << where;
        }
        ASSERT_TRUE(fs_.Restart(mode, seed * 1000 + point));
        ++crash_points;
        // Look at the raw header: an interrupted commit also gets its recovery crashed.
        const std::string after_crash = ReadFileBytes(path_);
        if (after_crash.size() >= 14 &&
            std::string_view(after_crash).substr(6, 4) !=
                std::string_view(after_crash).substr(10, 4) &&
            mode == os::FaultFileSystem::RestartMode::kDropUnflushed) {
          ++recoveries;
          CrashRecovery(committed, next, where);
        }
        ExpectOneOf(committed, next, where);
        if (HasFatalFailure()) return;
      }
    }
    WriteFileBytes(path_, committed_bytes);
    committed = next;
  }
  EXPECT_EQ(corruption_.last(), 0);
  EXPECT_GT(crash_points, 40);
  EXPECT_GT(recoveries, 0);  // some crashes did fall between the phases
}

INSTANTIATE_TEST_SUITE_P(Workloads, CommitCrashTest, ::testing::Values(1u, 2u));

TEST(FailedWriteTest, AFailedCommitLeavesTheCommittedStateAndCanBeRetried) {
  CorruptionRecorder corruption;
  os::TempDir dir;
  const std::string path = dir.File("fail.FWF");
  os::FaultFileSystem fs(os::DefaultFileSystem(), false);
  StoreOptions options;
  options.disposition = os::Disposition::kOpenOrCreate;
  std::unique_ptr<PageStore> store;
  ASSERT_TRUE(PageStore::Open(&fs, path, options, &store).ok());
  ASSERT_TRUE(store->Put("first", 5, PutMode::kInsert).ok());
  ASSERT_TRUE(store->Commit().ok());
  ASSERT_TRUE(store->Put("second", 6, PutMode::kInsert).ok());
  fs.ArmFailure(2, /*persistent=*/false);
  Status failed = store->Commit();
  EXPECT_TRUE(failed.Is(StatusKind::kIo));
  EXPECT_EQ(failed.number(), EIO);
  // The caller gives up on the transaction: the file stays as committed.
  ASSERT_TRUE(store->Rollback().ok());
  StoreModel actual;
  ASSERT_TRUE(ReadAll(*store, &actual).ok());
  EXPECT_EQ(actual, (StoreModel{{"first", "first"}}));
  ASSERT_TRUE(store->Put("second", 6, PutMode::kInsert).ok());
  ASSERT_TRUE(store->Commit().ok());
  store.reset();
  ASSERT_TRUE(PageStore::Open(&fs, path, options, &store).ok());
  ASSERT_TRUE(ReadAll(*store, &actual).ok());
  EXPECT_EQ(actual.size(), 2u);
}

}  // namespace
}  // namespace ordilan::fwf
