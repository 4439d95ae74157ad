/*
 * Tests the fault-injecting file system on a real temporary file. It covers crash rollback,
 * transient and persistent failures, the random-subset restart, the undoing of kCreateAlways, and
 * rename durability. The fixture opens one path through the wrapper, which sits over the default
 * file system, and reads it back through the wrapper.
 */
#include "storage/os/fault_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "storage/os/testing_temp_dir.h"

namespace ordilan::os {
namespace {

class FaultFileTest : public ::testing::Test {
 protected:
  // Opens without creating a counted operation, so the tests' operation numbers count only their
  // own writes.
  std::unique_ptr<File> Open() {
    std::unique_ptr<File> file;
    EXPECT_TRUE(
        fs_.Open(path_, Access::kReadWrite, Sharing::kDenyNone, Disposition::kOpenOrCreate, &file)
            .ok());
    return file;
  }

  // Reopens the file after Restart, since handles from before a crash stay dead.
  std::string Contents() {
    auto file = Open();
    std::uint64_t size = 0;
    EXPECT_TRUE(file->Size(&size).ok());
    std::string bytes(size, '\0');
    std::size_t got = 0;
    EXPECT_TRUE(file->ReadAt(0, bytes.data(), bytes.size(), &got).ok());
    return bytes;
  }

  TempDir dir_;
  FaultFileSystem fs_{DefaultFileSystem()};
  std::string path_ = dir_.File("f.bin");
};

TEST_F(FaultFileTest, CrashDropsWhatWasNotFlushed) {
  auto file = Open();
  ASSERT_TRUE(file->WriteAt(0, "AAAA", 4).ok());
  ASSERT_TRUE(file->Flush().ok());
  // After the flush, unflushed_ is empty, and counting restarts at zero. The write becomes
  // operation 1, the truncate 2, and the flush 3, which crashes.
  fs_.ArmCrash(3);
  ASSERT_TRUE(file->WriteAt(2, "BBBB", 4).ok());  // 1: lost, never flushed
  ASSERT_TRUE(file->Truncate(1).ok());            // 2: lost as well
  EXPECT_EQ(file->Flush().error, EIO);            // 3: the crash
  EXPECT_TRUE(fs_.crashed());
  char byte;
  std::size_t got;
  EXPECT_EQ(file->ReadAt(0, &byte, 1, &got).error, EIO);  // the machine is down
  ASSERT_TRUE(fs_.Restart(FaultFileSystem::RestartMode::kDropUnflushed));
  EXPECT_EQ(file->WriteAt(0, "x", 1).error, EIO);  // opens from before the crash stay dead
  EXPECT_EQ(Contents(), "AAAA");
}

TEST_F(FaultFileTest, FailuresAreTransientOrPersistent) {
  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent);
    auto file = Open();
    // Operation 1 succeeds and operation 2 fails. The flush is operation 3: a transient failure
    // lets it pass, while a persistent one fails it too. The failed write reaches no file, and
    // reads stay unaffected.
    fs_.ArmFailure(2, persistent);
    EXPECT_TRUE(file->WriteAt(0, "a", 1).ok());
    EXPECT_EQ(file->WriteAt(1, "b", 1).error, EIO);
    EXPECT_EQ(file->Flush().ok(), !persistent);
    char byte;
    std::size_t got;
    EXPECT_TRUE(file->ReadAt(0, &byte, 1, &got).ok());  // reads keep working
    EXPECT_EQ(fs_.operations(), 3);
    fs_.Disarm();
  }
}

TEST_F(FaultFileTest, RandomSubsetKeepsWritesInOrder) {
  // Two overlapping unflushed writes: whatever survives, the later write wins where both stay.
  std::set<std::string> seen;
  for (std::uint32_t seed = 0; seed < 32; ++seed) {
    {
      auto file = Open();
      ASSERT_TRUE(file->Truncate(0).ok());
      ASSERT_TRUE(file->WriteAt(0, "....", 4).ok());
      ASSERT_TRUE(file->Flush().ok());
      // The two writes are operations 1 and 2, and the flush is operation 3, which crashes.
      // Restart keeps each write with probability 1/2, giving four outcomes. Keeping neither gives
      // "....", only the first "11..", only the second ".22.", and both "122.".
      fs_.ArmCrash(3);
      ASSERT_TRUE(file->WriteAt(0, "11", 2).ok());
      ASSERT_TRUE(file->WriteAt(1, "22", 2).ok());
      EXPECT_FALSE(file->Flush().ok());
    }
    ASSERT_TRUE(fs_.Restart(FaultFileSystem::RestartMode::kKeepRandomSubset, seed));
    seen.insert(Contents());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"....", "11..", ".22.", "122."}));
}

TEST_F(FaultFileTest, CreateAlwaysIsUndoneByACrash) {
  {
    auto file = Open();
    ASSERT_TRUE(file->WriteAt(0, "old", 3).ok());
    ASSERT_TRUE(file->Flush().ok());
  }
  // The emptying by kCreateAlways is operation 1 and the write is operation 2, which crashes.
  // Restart then undoes the emptying.
  fs_.ArmCrash(2);
  std::unique_ptr<File> file;
  ASSERT_TRUE(
      fs_.Open(path_, Access::kReadWrite, Sharing::kDenyNone, Disposition::kCreateAlways, &file)
          .ok());
  EXPECT_FALSE(file->WriteAt(0, "new", 3).ok());
  ASSERT_TRUE(fs_.Restart(FaultFileSystem::RestartMode::kDropUnflushed));
  EXPECT_EQ(Contents(), "old");
}

// A rename is durable once its directory is flushed; before that a crash brings back the old
// names, and the replaced target's old bytes.
TEST_F(FaultFileTest, RenamesLastOnlyOnceTheDirectoryIsFlushed) {
  const std::string source = dir_.File("new.bin");
  const struct {
    bool target_existed;
    bool flush_directory;
    std::string target_after;  // "" when the target is gone
    bool source_after;
  } cases[] = {
      {false, false, "", true},
      {true, false, "old", true},
      {false, true, "new", false},
      {true, true, "new", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.target_existed << c.flush_directory);
    // Removed directly on disk, bypassing the wrapper. Each case therefore starts with no target,
    // and the wrapper has nothing recorded for it.
    std::filesystem::remove(path_);
    if (c.target_existed) {
      auto file = Open();
      ASSERT_TRUE(file->WriteAt(0, "old", 3).ok());
      ASSERT_TRUE(file->Flush().ok());
    }
    {
      std::unique_ptr<File> file;
      ASSERT_TRUE(
          fs_.Open(source, Access::kReadWrite, Sharing::kDenyNone, Disposition::kCreateNew, &file)
              .ok());
      ASSERT_TRUE(file->WriteAt(0, "new", 3).ok());
      ASSERT_TRUE(file->Flush().ok());
    }
    ASSERT_TRUE(fs_.Rename(source, path_).ok());
    if (c.flush_directory) {
      ASSERT_TRUE(fs_.FlushDirectory(ParentDirectory(path_)).ok());
    }
    // The directory flush becomes operation 1 and crashes before it drops any pending rename. Only
    // a rename flushed earlier in the case survives Restart.
    fs_.ArmCrash(1);
    EXPECT_EQ(fs_.FlushDirectory(ParentDirectory(path_)).error, EIO);  // the crash
    ASSERT_TRUE(fs_.Restart(FaultFileSystem::RestartMode::kDropUnflushed));
    EXPECT_EQ(fs_.Exists(path_) ? Contents() : std::string(), c.target_after);
    EXPECT_EQ(fs_.Exists(source), c.source_after);
    std::filesystem::remove(source);
  }
}

TEST(ParentDirectoryTest, NamesTheDirectoryOfAPath) {
  const struct {
    std::string path;
    std::string directory;
  } cases[] = {{"a/b/c.FWF", "a/b"}, {"c.FWF", "."}, {"/c.FWF", "/"}, {"/x/c", "/x"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParentDirectory(c.path), c.directory) << c.path;
  }
}

}  // namespace
}  // namespace ordilan::os
