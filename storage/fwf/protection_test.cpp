// Password protection: the key block, unlocking, and the rewrite that turns protection on, changes
// the password or turns it off, whole or not at all.
#include "storage/fwf/protection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "runtime/error_codes.h"
#include "storage/fwf/file_keys.h"
#include "storage/fwf/page_file.h"
#include "storage/fwf/testing_driver.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/fault_file.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

using ordilan::testing::ReadWholeFile;
using ordilan::testing::WriteWholeFile;

// Cheap parameters: the tests are about the file, not the cost of guessing.
constexpr KdfParameters kTestKdf{10, 1, 1};

std::string NameValue(int i) {
  std::string digits = std::to_string(1000 + i).substr(1);
  return "Nm" + digits + "Kqz";
}
std::string CityValue(int i) { return "T" + std::to_string(1000 + i).substr(1) + "vw"; }

class FwfProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    ForgetFileKeys();
    path_ = dir_.File("people.FWF");
    auto file = testing::PeopleFile(dir_.File("people"));
    testing::CreateAndOpen(*file);
    FileDesc* files[] = {file.get()};
    Logout(1, files);
    for (int i = 0; i < kPeople; ++i) {
      testing::SetPerson(*file, NameValue(i), CityValue(i), 1000 + i);
      Add(*file);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    }
    Commit();
    Close(*file);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    plain_ = ReadWholeFile(path_);
  }

  void TearDown() override { ForgetFileKeys(); }

  // The error OPEN posts for the file, and the people it then holds (-1 when it did not open).
  std::pair<int, std::int32_t> OpenAndCount() {
    auto file = testing::PeopleFile(dir_.File("people"));
    Open(*file, kReadOnly | kDenyNone);
    const int error = ErrorCode();
    if (error != 0) return {error, -1};
    const std::int32_t records = Records(*file);
    Close(*file);
    return {0, records};
  }

  // The FWF image of the file at `path` (decrypted with a remembered key), or "" when it does
  // not open.
  static std::string ImageOf(const std::string& path) {
    std::unique_ptr<os::File> file;
    if (!os::DefaultFileSystem()
             ->Open(path, os::Access::kRead, os::Sharing::kDenyNone, os::Disposition::kOpenExisting,
                    &file)
             .ok()) {
      return "";
    }
    PageFile pages(std::move(file), path, "");
    std::uint64_t size = 0;
    if (!pages.Attach().ok() || !pages.Size(&size).ok()) return "";
    std::string image(size, '\0');
    std::size_t got = 0;
    if (!pages.Read(0, reinterpret_cast<std::uint8_t*>(image.data()), size, &got).ok()) return "";
    image.resize(got);
    return image;
  }

  static constexpr int kPeople = 300;
  os::TempDir dir_;
  std::string path_;
  std::string plain_;  // the unprotected file as written
};

TEST_F(FwfProtectionTest, ProtectionIsTurnedOnUsedAcrossRunsChangedAndRemoved) {
  os::FileSystem* fs = os::DefaultFileSystem();
  const struct {
    std::optional<std::string_view> current;
    std::optional<std::string_view> next;
  } steps[] = {{std::nullopt, "first secret"},
               {"first secret", "second secret"},
               {"second secret", std::nullopt}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.next.value_or("(none)"));
    ASSERT_TRUE(ChangeFileProtection(fs, path_, step.current, step.next, kTestKdf).ok());
    EXPECT_EQ(OpenAndCount(), std::make_pair(0, kPeople));  // the new key is remembered
    ForgetFileKeys();                                       // a new run
    ProtectionInfo info;
    ASSERT_TRUE(ReadProtection(fs, path_, &info).ok());
    EXPECT_EQ(info.is_protected, step.next.has_value());
    if (step.next) {
      EXPECT_EQ(info.kdf, kTestKdf);
      EXPECT_EQ(OpenAndCount().first, kErrorWrongPassword);
      ASSERT_TRUE(UnlockFile(fs, path_, *step.next).ok());
    }
    EXPECT_EQ(OpenAndCount(), std::make_pair(0, kPeople));
    EXPECT_EQ(ImageOf(path_), plain_);
  }
  EXPECT_EQ(ReadWholeFile(path_), plain_);  // unprotected again: the very same bytes
}

TEST_F(FwfProtectionTest, TheProtectedFileHoldsNoneOfTheRecordValues) {
  ASSERT_TRUE(
      ChangeFileProtection(os::DefaultFileSystem(), path_, std::nullopt, "pw", kTestKdf).ok());
  const std::string bytes = ReadWholeFile(path_);
  int found_plain = 0;
  for (int i = 0; i < kPeople; ++i) {
    std::string upper_name = NameValue(i);
    for (char& c : upper_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& value : {NameValue(i), upper_name, CityValue(i)}) {
      EXPECT_EQ(bytes.find(value), std::string::npos) << value;
    }
    // The search itself finds them where they are stored whole (keys share their prefixes).
    found_plain += plain_.find(NameValue(i)) != std::string::npos;
    found_plain += plain_.find(CityValue(i)) != std::string::npos;
  }
  EXPECT_EQ(found_plain, 2 * kPeople);
  EXPECT_EQ(bytes.find("fErN\0", 0, 4), 0u);  // only the key block's magic is in the clear
  EXPECT_EQ(bytes.find("fErN", 4), std::string::npos);
}

TEST_F(FwfProtectionTest, AWrongPasswordChangesNothingAndIsNoCorruption) {
  CorruptionRecorder corruption;
  os::FileSystem* fs = os::DefaultFileSystem();
  ASSERT_TRUE(ChangeFileProtection(fs, path_, std::nullopt, "right", kTestKdf).ok());
  ForgetFileKeys();
  const std::string protected_bytes = ReadWholeFile(path_);
  const struct {
    const char* what;
    std::function<Status()> attempt;
  } attempts[] = {
      {"unlock", [&] { return UnlockFile(fs, path_, "wrong"); }},
      {"unlock empty", [&] { return UnlockFile(fs, path_, ""); }},
      {"change", [&] { return ChangeFileProtection(fs, path_, "wrong", "new", kTestKdf); }},
      {"remove", [&] { return ChangeFileProtection(fs, path_, "Right", std::nullopt); }},
      {"no password", [&] { return ChangeFileProtection(fs, path_, std::nullopt, "new"); }},
  };
  for (const auto& attempt : attempts) {
    EXPECT_TRUE(attempt.attempt().Is(StatusKind::kWrongPassword)) << attempt.what;
    EXPECT_EQ(OpenAndCount().first, kErrorWrongPassword) << attempt.what;
  }
  EXPECT_EQ(ReadWholeFile(path_), protected_bytes);
  EXPECT_EQ(corruption.last(), 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find("~protect"), std::string::npos);
  }
}

// Damage to the key block is damage, whatever field it hits, and never asks for a password.
TEST_F(FwfProtectionTest, ADamagedKeyBlockIsCorruption) {
  os::FileSystem* fs = os::DefaultFileSystem();
  ASSERT_TRUE(ChangeFileProtection(fs, path_, std::nullopt, "pw", kTestKdf).ok());
  const std::string good = ReadWholeFile(path_);
  for (std::size_t offset : {8u, 10u, 12u, 14u, 20u, 60u, 100u}) {
    std::string bytes = good;
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x40);
    WriteWholeFile(path_, bytes);
    CorruptionRecorder corruption;
    ProtectionInfo info;
    EXPECT_TRUE(ReadProtection(fs, path_, &info).Is(StatusKind::kCorrupt)) << offset;
    EXPECT_TRUE(UnlockFile(fs, path_, "pw").Is(StatusKind::kCorrupt)) << offset;
    EXPECT_EQ(OpenAndCount().first, 90) << offset;
    EXPECT_EQ(corruption.last(), kCheckKeyBlock) << offset;
  }
}

// A dynamic index holds key values of the records: its private store is encrypted as well.
TEST_F(FwfProtectionTest, ADynamicIndexOfAProtectedFileIsEncryptedToo) {
  ASSERT_TRUE(
      ChangeFileProtection(os::DefaultFileSystem(), path_, std::nullopt, "pw", kTestKdf).ok());
  auto file = testing::PeopleFile(dir_.File("people"));
  file->AddKey("PEO:DYN", "PEO:Dyn", kKeyDynamic, {});
  Open(*file, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Build(file->keys[2], "-peo:age");
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const std::vector<std::string> names = testing::NamesInOrder(file->keys[2]);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kPeople));
  EXPECT_EQ(names.front(), NameValue(kPeople - 1));
  EXPECT_TRUE(testing::DriverStateOf(*file).dynamic[2].store->is_protected());
  Close(*file);
}

TEST_F(FwfProtectionTest, OnlyFwfFilesAreRewritten) {
  const std::string scrambled = "scrambled with an owner: no FWF header in sight";
  WriteWholeFile(path_, scrambled + std::string(512, 'x'));
  EXPECT_TRUE(ChangeFileProtection(os::DefaultFileSystem(), path_, std::nullopt, "pw", kTestKdf)
                  .Is(StatusKind::kNotFwf));
  EXPECT_EQ(ReadWholeFile(path_).substr(0, scrambled.size()), scrambled);
}

// A crash at any write, flush or rename of a rewrite, or just after it, leaves under the name the
// old file or the whole new one; what the rewrite reported done survives.
TEST_F(FwfProtectionTest, ACrashAtAnyPointLeavesTheOldFileOrTheNewOneWhole) {
  CorruptionRecorder corruption;
  os::FaultFileSystem fs(os::DefaultFileSystem(), /*sync_base=*/false);
  ASSERT_TRUE(ChangeFileProtection(&fs, path_, std::nullopt, "old", kTestKdf).ok());
  const std::string protected_bytes = ReadWholeFile(path_);
  const struct {
    const char* what;
    const std::string* start;
    std::optional<std::string_view> current;
    std::optional<std::string_view> next;
  } directions[] = {
      {"protect", &plain_, std::nullopt, "new"},
      {"change", &protected_bytes, "old", "new"},
      {"remove", &protected_bytes, "old", std::nullopt},
  };
  for (const auto& direction : directions) {
    for (auto mode : {os::FaultFileSystem::RestartMode::kDropUnflushed,
                      os::FaultFileSystem::RestartMode::kKeepRandomSubset}) {
      WriteWholeFile(path_, *direction.start);
      fs.Disarm();
      ASSERT_TRUE(
          ChangeFileProtection(&fs, path_, direction.current, direction.next, kTestKdf).ok());
      const int operations = fs.operations();
      ASSERT_GE(operations, 4) << direction.what;  // writes, the flush, the rename, the directory
      for (int point = 1; point <= operations + 1; ++point) {
        SCOPED_TRACE(::testing::Message() << direction.what << " crash at " << point);
        ForgetFileKeys();
        WriteWholeFile(path_, *direction.start);
        fs.ArmCrash(point);
        const Status status =
            ChangeFileProtection(&fs, path_, direction.current, direction.next, kTestKdf);
        EXPECT_EQ(status.ok(), point > operations);
        ASSERT_TRUE(fs.Restart(mode, static_cast<std::uint32_t>(point)));
        ForgetFileKeys();
        const std::string found = ReadWholeFile(path_);
        if (found == *direction.start && point <= operations) continue;  // the old file
        if (direction.next) {
          ASSERT_TRUE(UnlockFile(&fs, path_, *direction.next).ok());
        }
        EXPECT_EQ(ImageOf(path_), plain_);  // the new file, whole
      }
    }
  }
  EXPECT_EQ(corruption.last(), 0);
}

// A refused write, flush or rename (a full disk) at any point fails the rewrite and leaves the old
// file byte for byte; after a single refusal the new file is taken away as well.
TEST_F(FwfProtectionTest, AFailureAtAnyPointLeavesTheOldFile) {
  os::FaultFileSystem fs(os::DefaultFileSystem(), /*sync_base=*/false);
  ASSERT_TRUE(ChangeFileProtection(&fs, path_, std::nullopt, "old", kTestKdf).ok());
  const std::string protected_bytes = ReadWholeFile(path_);
  fs.Disarm();
  ASSERT_TRUE(ChangeFileProtection(&fs, path_, "old", "new", kTestKdf).ok());
  const int operations = fs.operations();
  for (bool persistent : {false, true}) {
    // The last operation flushes the directory after the rename: the new file stands by then.
    for (int point = 1; point < operations; ++point) {
      SCOPED_TRACE(::testing::Message() << "failure at " << point << " " << persistent);
      WriteWholeFile(path_, protected_bytes);
      fs.ArmFailure(point, persistent);
      EXPECT_FALSE(ChangeFileProtection(&fs, path_, "old", "new", kTestKdf).ok());
      fs.Disarm();
      EXPECT_EQ(ReadWholeFile(path_), protected_bytes);
      if (persistent) continue;  // removing the new file failed too
      for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().filename().string().find("~protect"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace ordilan::fwf
