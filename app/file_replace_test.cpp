// Replacing a file's content: an error or a crash at any write leaves the old content or the
// whole new one, and never a temporary beside it after an error.
#include "app/file_replace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/testing_temp_dir.h"
#include "storage/os/fault_file.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

const std::string kOld = "COMPANY\r\nold\r\n";
// Bigger than one write, so that a crash can fall between the pieces.
const std::string kNew = "COMPANY\r\n" + std::string(3 << 20, 'n') + "\r\n";

std::size_t FilesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReplaceFileContentsTest, WritesANewFileAndReplacesAnOldOne) {
  testing::TempDir dir;
  for (const bool existed : {false, true}) {
    const std::string path = dir.File(existed ? "old.csv" : "new.csv");
    if (existed) WriteWholeFile(path, kOld);
    EXPECT_EQ(ReplaceFileContents(*os::DefaultFileSystem(), path, kNew), "");
    EXPECT_TRUE(ReadWholeFile(path) == kNew);
  }
  EXPECT_EQ(FilesIn(dir.path()), 2u);
}

TEST(ReplaceFileContentsTest, AFailureAtAnyWriteLeavesNoPartAndNoTemporary) {
  testing::TempDir dir;
  const std::string path = dir.File("out.csv");
  WriteWholeFile(path, kOld);
  os::FaultFileSystem faults(os::DefaultFileSystem());
  for (int point = 1;; ++point) {
    faults.ArmFailure(point, /*persistent=*/false);
    const std::string why = ReplaceFileContents(faults, path, kNew);
    const bool failed = faults.operations() >= point;
    faults.Disarm();
    if (!failed) {
      EXPECT_EQ(why, "");
      EXPECT_TRUE(ReadWholeFile(path) == kNew);
      break;
    }
    EXPECT_NE(why, "") << "failure at write " << point;
    // A refused folder flush comes after the rename: the new content is whole but not durable.
    const std::string now = ReadWholeFile(path);
    EXPECT_TRUE(now == kOld || now == kNew) << "failure at write " << point << ": " << now.size();
    EXPECT_EQ(FilesIn(dir.path()), 1u) << "failure at write " << point;
    WriteWholeFile(path, kOld);
  }
}

TEST(ReplaceFileContentsTest, ACrashAtAnyWriteLeavesTheOldOrTheWholeNewContent) {
  testing::TempDir dir;
  const std::string path = dir.File("out.csv");
  os::FaultFileSystem faults(os::DefaultFileSystem(), /*sync_base=*/false);
  for (int point = 1;; ++point) {
    WriteWholeFile(path, kOld);
    faults.ArmCrash(point);
    (void)ReplaceFileContents(faults, path, kNew);
    const bool crashed = faults.crashed();
    ASSERT_TRUE(faults.Restart(os::FaultFileSystem::RestartMode::kDropUnflushed));
    const std::string now = ReadWholeFile(path);
    // Sizes only on failure: the new content is megabytes long.
    EXPECT_TRUE(now == kOld || now == kNew) << "crash at write " << point << ": " << now.size();
    if (!crashed) {
      EXPECT_TRUE(now == kNew) << now.size();
      break;
    }
  }
}

}  // namespace
}  // namespace ordilan
