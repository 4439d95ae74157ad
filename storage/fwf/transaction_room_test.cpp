// What one transaction may hold in memory (changed pages counted by their memory), and the shadow
// area a large commit leaves beyond the data end: cut off after the commit, safely under a crash.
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

class TransactionRoomTest : public ::testing::Test {
 protected:
  std::unique_ptr<PageStore> Open(StoreOptions options = {}) {
    options.disposition = os::Disposition::kOpenOrCreate;
    std::unique_ptr<PageStore> store;
    Status status = PageStore::Open(&fs_, path_, options, &store);
    EXPECT_TRUE(status.ok()) << status.ToString();
    return store;
  }

  std::uint64_t FileSize() { return ReadFileBytes(path_).size(); }

  // Records "record NNNNNNN" with `filler` bytes after the header.
  static void Put(PageStore& store, int number, char filler, StoreModel* model) {
    const std::string header = "record " + std::to_string(1000000 + number);
    const std::string record = header + std::string(300, filler);
    ASSERT_TRUE(
        store.Put(record, static_cast<std::uint16_t>(header.size()), PutMode::kUpsert).ok());
    (*model)[header] = record;
  }

  void ExpectContents(const StoreModel& model) {
    auto store = Open();
    ASSERT_TRUE(store);
    StoreModel actual;
    ASSERT_TRUE(ReadAll(*store, &actual).ok());
    EXPECT_EQ(actual, model);
    std::uint64_t records = 0;
    ASSERT_TRUE(store->CheckTree(&records).ok());
  }

  CorruptionRecorder corruption_;
  os::TempDir dir_;
  std::string path_ = dir_.File("room.FWF");
  os::FaultFileSystem fs_{os::DefaultFileSystem(), /*sync_base=*/false};
};

TEST_F(TransactionRoomTest, TheChangedPagesMemoryEndsATransactionBeforeTheirNumberDoes) {
  StoreOptions options;
  // Room for an operation's headroom and about 2 MiB more; the page count is no limit here.
  options.max_dirty_bytes = 256 * 2 * kMaxPageSize + (std::size_t{2} << 20);
  auto store = Open(options);
  StoreModel model;
  int added = 0;
  Status room;
  while ((room = store->HasRoomForChanges()).ok() && added < 200000) {
    Put(*store, added++, 'x', &model);
  }
  EXPECT_EQ(room.kind(), StatusKind::kIo);
  EXPECT_EQ(room.number(), ENOMEM);
  // Refused near the bound: the count may lag the pages by a sixteenth, not by the whole bound.
  EXPECT_GT(store->DirtyBytes(), std::size_t{3} << 19);
  EXPECT_LE(store->DirtyBytes(), options.max_dirty_bytes);
  EXPECT_GT(added, 3000);
  ASSERT_TRUE(store->Commit().ok());
  EXPECT_TRUE(store->HasRoomForChanges().ok());  // committed pages leave the transaction's account
  EXPECT_LT(store->DirtyBytes(), std::size_t{64} << 10);
  store.reset();
  ExpectContents(model);
}

TEST_F(TransactionRoomTest, ALargeCommitsShadowAreaIsCutOffAndTheFileStaysWhole) {
  StoreModel model;
  {
    auto store = Open();
    for (int i = 0; i < 4000; ++i) Put(*store, i, 'a', &model);
    ASSERT_TRUE(store->Commit().ok());
  }
  const std::uint64_t data_size = FileSize();
  StoreOptions options;
  options.shadow_tail_kept = 0;
  auto store = Open(options);
  for (int i = 0; i < 4000; ++i) Put(*store, i, 'b', &model);  // every page changes in place
  ASSERT_TRUE(store->Commit().ok());
  const std::uint64_t after_commit = FileSize();
  ASSERT_GT(after_commit, store->DataEnd() + data_size / 2) << "the shadow area is left behind";
  ASSERT_TRUE(store->ReleaseShadowTail().ok());
  EXPECT_EQ(FileSize(), store->DataEnd());
  store.reset();
  ExpectContents(model);

  // A small tail, under the default, is kept for the next commit to reuse.
  store = Open();
  Put(*store, 7, 'c', &model);
  ASSERT_TRUE(store->Commit().ok());
  const std::uint64_t small_tail = FileSize();
  ASSERT_TRUE(store->ReleaseShadowTail().ok());
  EXPECT_EQ(FileSize(), small_tail);
  store.reset();
  ExpectContents(model);
}

TEST_F(TransactionRoomTest, ACrashWhileTheShadowAreaIsCutKeepsTheCommittedState) {
  StoreModel model;
  {
    auto store = Open();
    for (int i = 0; i < 2000; ++i) Put(*store, i, 'a', &model);
    ASSERT_TRUE(store->Commit().ok());
  }
  StoreOptions options;
  options.shadow_tail_kept = 0;
  int cuts_kept = 0;
  for (std::uint32_t seed = 0; seed < 8; ++seed) {
    const auto mode = seed == 0 ? os::FaultFileSystem::RestartMode::kDropUnflushed
                                : os::FaultFileSystem::RestartMode::kKeepRandomSubset;
    {
      auto store = Open(options);
      for (int i = 0; i < 2000; i += 2) Put(*store, i, static_cast<char>('b' + seed), &model);
      ASSERT_TRUE(store->Commit().ok());  // flushed whole
      const std::uint64_t before_cut = FileSize();
      ASSERT_GT(before_cut, store->DataEnd());
      // The cut goes through unflushed; the machine stops at the next commit's first write.
      fs_.ArmCrash(2);
      ASSERT_TRUE(store->ReleaseShadowTail().ok());
      StoreModel lost = model;
      for (int i = 1; i < 2000; i += 2) Put(*store, i, 'z', &lost);
      EXPECT_FALSE(store->Commit().ok());
      ASSERT_TRUE(fs_.crashed());
      ASSERT_TRUE(fs_.Restart(mode, seed));
      if (FileSize() < before_cut) ++cuts_kept;
    }
    ExpectContents(model);
    EXPECT_EQ(corruption_.last(), 0);
  }
  EXPECT_GT(cuts_kept, 0);  // some restarts kept the unflushed cut
}

}  // namespace
}  // namespace ordilan::fwf
