/*
 * Exercises the POSIX FileSystem returned by DefaultFileSystem against a real file in a temporary
 * directory: positioned reads and writes, open dispositions and access checks, sharing modes kept
 * with locks on the high sharing bytes, byte-range locks between two opens of one process, renames
 * that keep permissions, and the mapped head with CopyFromView. Every test works on the one path
 * `path_`, so a test that reopens it sees what earlier steps wrote unless it empties the file
 * first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "storage/os/file.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::os {
namespace {

class PosixFileTest : public ::testing::Test {
 protected:
  // Records a non-fatal failure with the errno when Open fails and returns whatever Open left in
  // `file`, which the POSIX Open resets to null before trying.
  std::unique_ptr<File> OpenOrDie(Access access, Sharing sharing = Sharing::kDenyNone,
                                  Disposition disposition = Disposition::kOpenOrCreate) {
    std::unique_ptr<File> file;
    IoStatus status = fs_->Open(path_, access, sharing, disposition, &file);
    EXPECT_TRUE(status.ok()) << status.error;
    return file;
  }

  // Declared before `path_` so that it is built first; `path_` is initialised from it.
  TempDir dir_;
  FileSystem* fs_ = DefaultFileSystem();
  std::string path_ = dir_.File("a.bin");
};

TEST_F(PosixFileTest, WritesReadsTruncatesAtOffsets) {
  auto file = OpenOrDie(Access::kReadWrite);
  ASSERT_TRUE(file->WriteAt(10, "hello", 5).ok());
  std::uint64_t size = 0;
  ASSERT_TRUE(file->Size(&size).ok());
  // 10 bytes of offset plus 5 written gives 15.
  EXPECT_EQ(size, 15u);

  char buffer[32] = {};
  std::size_t got = 0;
  ASSERT_TRUE(file->ReadAt(8, buffer, sizeof buffer, &got).ok());
  EXPECT_EQ(got, 7u);  // a read past the end returns what exists
  // Bytes 8 and 9 lie in the gap before offset 10, which the file system fills with zeros.
  EXPECT_EQ(std::string(buffer, got), std::string("\0\0hello", 7));

  // Shrinks 15 bytes to 12, keeping only "he" of the word.
  ASSERT_TRUE(file->Truncate(12).ok());
  ASSERT_TRUE(file->Flush().ok());
  ASSERT_TRUE(file->Size(&size).ok());
  EXPECT_EQ(size, 12u);
}

TEST_F(PosixFileTest, DispositionsAndAccessAreEnforced) {
  std::unique_ptr<File> file;
  EXPECT_EQ(
      fs_->Open(path_, Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting, &file).error,
      ENOENT);
  file = OpenOrDie(Access::kReadWrite, Sharing::kDenyNone, Disposition::kCreateNew);
  ASSERT_TRUE(file->WriteAt(0, "abc", 3).ok());
  file.reset();
  EXPECT_EQ(
      fs_->Open(path_, Access::kRead, Sharing::kDenyNone, Disposition::kCreateNew, &file).error,
      EEXIST);

  file = OpenOrDie(Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting);
  // The descriptor may still be read-write; EBADF comes from the Access check in PosixFile, not
  // from the kernel.
  EXPECT_EQ(file->WriteAt(0, "x", 1).error, EBADF);
  file = OpenOrDie(Access::kWrite);
  char byte;
  std::size_t got;
  EXPECT_EQ(file->ReadAt(0, &byte, 1, &got).error, EBADF);
  file.reset();

  file = OpenOrDie(Access::kReadWrite, Sharing::kDenyNone, Disposition::kCreateAlways);
  // Starts at 1 so that the check below fails unless Size really reports 0 for the emptied "abc"
  // file.
  std::uint64_t size = 1;
  ASSERT_TRUE(file->Size(&size).ok());
  EXPECT_EQ(size, 0u);

  // A directory is refused with EISDIR instead of being opened as a file.
  EXPECT_EQ(
      fs_->Open(dir_.path(), Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting, &file)
          .error,
      EISDIR);
}

TEST_F(PosixFileTest, SharingModesConflictBetweenOpens) {
  struct Case {
    Access first_access;
    Sharing first_sharing;
    Access second_access;
    Sharing second_sharing;
    bool second_opens;
  };
  // Worked case 2: the first open holds all four sharing bytes, the second takes the has-read
  // byte, finds the deny-read byte held and reports kSharingViolation. Worked case 9: both take
  // has-read and deny-write as shared locks, which do not conflict, and neither deny-read nor
  // has-write is held, so the second opens.
  const Case cases[] = {
      {Access::kReadWrite, Sharing::kDenyNone, Access::kReadWrite, Sharing::kDenyNone, true},
      {Access::kReadWrite, Sharing::kDenyAll, Access::kRead, Sharing::kDenyNone, false},
      {Access::kRead, Sharing::kDenyNone, Access::kRead, Sharing::kDenyAll, false},
      {Access::kRead, Sharing::kDenyWrite, Access::kRead, Sharing::kDenyNone, true},
      {Access::kRead, Sharing::kDenyWrite, Access::kReadWrite, Sharing::kDenyNone, false},
      {Access::kReadWrite, Sharing::kDenyNone, Access::kRead, Sharing::kDenyWrite, false},
      {Access::kWrite, Sharing::kDenyRead, Access::kWrite, Sharing::kDenyNone, true},
      {Access::kWrite, Sharing::kDenyRead, Access::kRead, Sharing::kDenyNone, false},
      {Access::kRead, Sharing::kDenyWrite, Access::kRead, Sharing::kDenyWrite, true},
  };
  for (const Case& c : cases) {
    // Tags failures with the index of the case in `cases`.
    SCOPED_TRACE(&c - cases);
    auto first = OpenOrDie(c.first_access, c.first_sharing);
    std::unique_ptr<File> second;
    IoStatus status =
        fs_->Open(path_, c.second_access, c.second_sharing, Disposition::kOpenOrCreate, &second);
    EXPECT_EQ(status.ok(), c.second_opens);
    if (!c.second_opens) {
      EXPECT_EQ(status.error, kSharingViolation);
    }
    second.reset();
    first.reset();
    // Once the first open is gone, nothing stands in the way.
    auto again = OpenOrDie(c.second_access, c.second_sharing);
  }
}

TEST_F(PosixFileTest, RefusedCreateAlwaysLeavesContents) {
  // Denying write means any later open that asks to write is refused during its sharing check.
  auto owner = OpenOrDie(Access::kReadWrite, Sharing::kDenyWrite);
  ASSERT_TRUE(owner->WriteAt(0, "keep", 4).ok());
  std::unique_ptr<File> other;
  // The refusal comes from ApplySharing, before Empty runs, so the owner's four bytes survive.
  EXPECT_FALSE(
      fs_->Open(path_, Access::kReadWrite, Sharing::kDenyNone, Disposition::kCreateAlways, &other)
          .ok());
  std::uint64_t size = 0;
  ASSERT_TRUE(owner->Size(&size).ok());
  EXPECT_EQ(size, 4u);
}

TEST_F(PosixFileTest, LocksConflictBetweenTwoOpensOfOneProcess) {
  auto a = OpenOrDie(Access::kReadWrite);
  auto b = OpenOrDie(Access::kRead);
  // Locks at 2^31 need no data there and lie far below the sharing bytes at 2^62.
  const std::uint64_t base = std::uint64_t{1} << 31;
  ASSERT_TRUE(a->Lock(base + 5, 1, false).ok());
  EXPECT_EQ(b->Lock(base + 5, 1, false).error, kLockBusy);
  // [base, base + 1023) covers base + 5, which `a` holds.
  EXPECT_EQ(b->Lock(base, 1023, false).error, kLockBusy);  // overlapping range
  EXPECT_TRUE(b->Lock(base + 6, 1, false).ok());           // neighbouring byte is free
  ASSERT_TRUE(a->Unlock(base + 5, 1).ok());
  EXPECT_TRUE(b->Lock(base + 5, 1, false).ok());
  b.reset();  // closing releases every lock of the open
  // Succeeds only because closing `b` released its locks on base + 5 and base + 6.
  EXPECT_TRUE(a->Lock(base, 1023, false).ok());
}

TEST_F(PosixFileTest, WaitingLockBlocksUntilReleased) {
  auto a = OpenOrDie(Access::kReadWrite);
  auto b = OpenOrDie(Access::kReadWrite);
  ASSERT_TRUE(a->Lock(100, 1, false).ok());
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    EXPECT_TRUE(b->Lock(100, 1, true).ok());
    acquired = true;
  });
  // Gives the waiter time to reach the blocking call; a false flag after it shows the lock is
  // still waited on, not taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired.load());
  ASSERT_TRUE(a->Unlock(100, 1).ok());
  waiter.join();
  EXPECT_TRUE(acquired.load());
}

TEST_F(PosixFileTest, DeletesAndRenames) {
  OpenOrDie(Access::kReadWrite).reset();
  const std::string renamed = dir_.File("b.bin");
  // Besides renaming, DurableRename flushes the directory that holds the new name.
  ASSERT_TRUE(DurableRename(fs_, path_, renamed).ok());
  EXPECT_FALSE(fs_->Exists(path_));
  EXPECT_TRUE(fs_->Exists(renamed));
  EXPECT_TRUE(fs_->IsDirectory(dir_.path()));
  EXPECT_FALSE(fs_->IsDirectory(renamed));
  ASSERT_TRUE(fs_->Delete(renamed).ok());
  EXPECT_EQ(fs_->Delete(renamed).error, ENOENT);
  EXPECT_EQ(fs_->FlushDirectory(dir_.File("missing")).error, ENOENT);
  // The name was deleted just above, so opening it as a directory fails with ENOENT.
  EXPECT_EQ(fs_->FlushDirectory(renamed).error, ENOENT);
}

TEST_F(PosixFileTest, ARenameOverAFileKeepsItsPermissions) {
  OpenOrDie(Access::kReadWrite).reset();
  ::chmod(path_.c_str(), 0600);
  const std::string replacement = dir_.File("new.bin");
  std::unique_ptr<File> created;
  ASSERT_TRUE(fs_->Open(replacement, Access::kReadWrite, Sharing::kDenyAll,
                        Disposition::kCreateNew, &created)
                  .ok());
  created.reset();
  ::chmod(replacement.c_str(), 0644);
  // Rename copies the 0600 bits of the replaced file onto the replacement before renaming,
  // overriding its 0644.
  ASSERT_TRUE(fs_->Rename(replacement, path_).ok());
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
}


// The mapped head of a file shows what another open writes there at once; a file shorter than
// the head, or an open that may not read, gives none (the caller then reads).
TEST_F(PosixFileTest, TheMappedHeadShowsAnotherOpensWritesAndIsRefusedWhereItCannotServe) {
  auto writer = OpenOrDie(Access::kReadWrite);
  ASSERT_TRUE(writer->WriteAt(0, "short", 5).ok());
  auto reader = OpenOrDie(Access::kRead);
  // The refused call maps nothing, so the later call below can still map once the file is long
  // enough.
  EXPECT_EQ(reader->MapHead(512), nullptr);  // the file is shorter than the head

  const std::string head(600, 'a');
  ASSERT_TRUE(writer->WriteAt(0, head.data(), head.size()).ok());
  const std::uint8_t* view = reader->MapHead(512);
  if (view == nullptr) GTEST_SKIP() << "no shared mapping on this file system";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), 512), head.substr(0, 512));
  ASSERT_TRUE(writer->WriteAt(100, "changed", 7).ok());  // no flush: the system's view is one
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view) + 100, 7), "changed");
  // The view kept from the 512-byte call is returned for any length up to 512.
  EXPECT_EQ(reader->MapHead(256), view);     // the same view serves a shorter head
  // A longer head is refused rather than remapped, since a view already exists.
  EXPECT_EQ(reader->MapHead(4096), nullptr);  // but not a longer one

  auto write_only = OpenOrDie(Access::kWrite);
  EXPECT_EQ(write_only->MapHead(512), nullptr);
}

// Another program may cut a mapped file below its head at any time: copying from the view then
// fails and the process goes on, and once the file is whole again the view serves again.
TEST_F(PosixFileTest, ACopyFromTheViewOfAFileCutBelowItsHeadFailsInsteadOfStoppingTheProcess) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string head(2 * page, 'h');
  // Cuts at 0, 100 and one byte short of a page leave no whole page of the view inside the file; a
  // cut at one page keeps the first page.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{100}, page - 1, page}) {
    SCOPED_TRACE(cut);
    auto writer = OpenOrDie(Access::kReadWrite);
    // Empties what the previous iteration left at `path_` before writing the two-page head again.
    ASSERT_TRUE(writer->Truncate(0).ok());
    ASSERT_TRUE(writer->WriteAt(0, head.data(), head.size()).ok());
    auto reader = OpenOrDie(Access::kRead);
    const std::uint8_t* view = reader->MapHead(head.size());
    // GTEST_SKIP ends the whole test, not just this iteration.
    if (view == nullptr) GTEST_SKIP() << "no shared mapping on this file system";
    std::string copy(head.size(), '\0');
    ASSERT_TRUE(CopyFromView(copy.data(), view, copy.size()));
    EXPECT_EQ(copy, head);

    ASSERT_TRUE(writer->Truncate(cut).ok());
    EXPECT_FALSE(CopyFromView(copy.data(), view, copy.size()));
    // Bytes still inside the file's pages copy as before.
    const std::size_t kept = cut / page * page;
    EXPECT_TRUE(CopyFromView(copy.data(), view, kept));

    // Writing the head again gives the file back its pages, and the shared mapping, still in
    // place, reads them without being remapped.
    ASSERT_TRUE(writer->WriteAt(0, head.data(), head.size()).ok());
    ASSERT_TRUE(CopyFromView(copy.data(), view, copy.size()));
    EXPECT_EQ(copy, head);
  }
}

}  // namespace
}  // namespace ordilan::os
