// The profile write path under crashes and I/O errors: a child process dies at each step of a
// write in turn (in the middle of a write call as well), and every step fails in turn in-process.
// Afterwards the file must hold the old text or the new one, whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "runtime/profile.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// The POSIX steps, with a fault at the n-th step (counting from 1): the process ends there, or
// the step fails with EIO.
class FaultySteps : public FileReplaceSteps {
 public:
  enum class Fault { kCrash, kFail };
  FaultySteps(int fault_at, Fault fault) : fault_at_(fault_at), fault_(fault) {}

  int CreateExclusive(const std::string& path, mode_t mode, bool keep_mode) override {
    return Reached() ? -1 : FileReplaceSteps::CreateExclusive(path, mode, keep_mode);
  }
  bool Write(int fd, const char* data, std::size_t size) override {
    if (step_ + 1 == fault_at_ && fault_ == Fault::kCrash) {
      // Die with half of this piece written.
      (void)FileReplaceSteps::Write(fd, data, size / 2);
    }
    return !Reached() && FileReplaceSteps::Write(fd, data, size);
  }
  bool Sync(int fd) override { return !Reached() && FileReplaceSteps::Sync(fd); }
  bool Close(int fd) override {
    if (Reached()) {
      FileReplaceSteps::Close(fd);
      return false;
    }
    return FileReplaceSteps::Close(fd);
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Reached() && FileReplaceSteps::Rename(from, to);
  }
  bool SyncDirectory(const std::string& directory) override {
    return !Reached() && FileReplaceSteps::SyncDirectory(directory);
  }
  int steps() const { return step_; }

 private:
  bool Reached() {
    if (++step_ != fault_at_) return false;
    if (fault_ == Fault::kCrash) _exit(kCrashed);
    errno = EIO;
    return true;
  }

 public:
  static constexpr int kCrashed = 42;

 private:
  int step_ = 0;
  const int fault_at_;
  const Fault fault_;
};

class ProfileCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text = "; keep me\n[Settings]\n";
    for (int i = 0; i < 100; ++i) {
      text += "Key" + std::to_string(i) + "=" + std::string(500, static_cast<char>('a' + i % 26)) +
              "\n";
    }
    WriteWholeFile(Ini(), text);
    old_text_ = text;
    // The text a completed write leaves, made on a copy.
    const std::string copy = dir_.File("copy.ini");
    WriteWholeFile(copy, text);
    FaultySteps counting(0, FaultySteps::Fault::kFail);  // step 0 never comes
    ASSERT_TRUE(WriteProfileString(copy, "settings", "key50", "changed", counting));
    steps_of_a_write_ = counting.steps();
    new_text_ = ReadWholeFile(copy);
    std::filesystem::remove(copy);
    ASSERT_NE(old_text_, new_text_);
  }

  std::string Ini() const { return dir_.File("settings.ini"); }

  // Files in the directory other than the profile itself.
  int StrayFiles() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      count += entry.path() != Ini() ? 1 : 0;
    }
    return count;
  }

  testing::TempDir dir_;
  std::string old_text_;
  std::string new_text_;
  int steps_of_a_write_ = 0;
};

TEST_F(ProfileCrashTest, CrashAtAnyStepLeavesOldOrNewFileWhole) {
  int crashes_with_old = 0;
  int crashes_with_new = 0;
  for (int crash_at = 1;; ++crash_at) {
    ASSERT_LT(crash_at, 1000) << "the write never completed";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultySteps steps(crash_at, FaultySteps::Fault::kCrash);
      _exit(WriteProfileString(Ini(), "settings", "key50", "changed", steps) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string text = ReadWholeFile(Ini());
    if (WEXITSTATUS(status) != FaultySteps::kCrashed) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      EXPECT_TRUE(text == new_text_);
      EXPECT_EQ(crash_at, steps_of_a_write_ + 1);
      break;
    }
    ASSERT_TRUE(text == old_text_ || text == new_text_) << "crash at step " << crash_at;
    (text == old_text_ ? crashes_with_old : crashes_with_new)++;
    WriteWholeFile(Ini(), old_text_);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path() != Ini()) std::filesystem::remove(entry.path());
    }
  }
  // Create, 13 pieces, sync, close and rename happen before the rename is done; the directory
  // sync after it.
  EXPECT_EQ(crashes_with_old, steps_of_a_write_ - 1);
  EXPECT_GE(crashes_with_old, 16);
  EXPECT_EQ(crashes_with_new, 1);
}

TEST_F(ProfileCrashTest, FailedStepLeavesOldFileAndNoTemporary) {
  ASSERT_GT(steps_of_a_write_, 16);
  for (int fail_at = 1; fail_at <= steps_of_a_write_; ++fail_at) {
    FaultySteps steps(fail_at, FaultySteps::Fault::kFail);
    EXPECT_FALSE(WriteProfileString(Ini(), "settings", "key50", "changed", steps))
        << "step " << fail_at;
    const std::string text = ReadWholeFile(Ini());
    // Only the directory sync comes after the rename.
    const std::string& expected = fail_at < steps_of_a_write_ ? old_text_ : new_text_;
    EXPECT_TRUE(text == expected) << "step " << fail_at;
    EXPECT_EQ(StrayFiles(), 0) << "step " << fail_at;
    WriteWholeFile(Ini(), old_text_);
  }
}

}  // namespace
}  // namespace ordilan
