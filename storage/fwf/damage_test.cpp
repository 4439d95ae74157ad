// Damaged files: a walk that meets a page twice reports corruption instead of going round in
// circles, a header whose last issued number went back never lets an ADD overwrite a record, and
// a table whose definition or character tables are gone is damage, not a missing table.
#include <gtest/gtest.h>

#include "runtime/error_state.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/page_store.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/testing_files.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::CreatePeople;
using testing::NameOf;
using testing::PeopleFile;
using testing::SetPerson;

std::unique_ptr<os::File> OpenRaw(const std::string& path) {
  std::unique_ptr<os::File> file;
  EXPECT_TRUE(os::DefaultFileSystem()
                  ->Open(path, os::Access::kReadWrite, os::Sharing::kDenyNone,
                         os::Disposition::kOpenExisting, &file)
                  .ok());
  return file;
}

std::vector<std::uint8_t> ReadAt(os::File& file, std::uint64_t offset, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t got = 0;
  EXPECT_TRUE(file.ReadAt(offset, bytes.data(), size, &got).ok());
  return bytes;
}

class DamageTest : public ::testing::Test {
 protected:
  std::string Key(int i) { return "key " + std::to_string(100000 + i); }

  // A store of `count` records over several levels of pages, committed.
  void WriteStore(int count) {
    std::unique_ptr<PageStore> store;
    StoreOptions options;
    options.disposition = os::Disposition::kOpenOrCreate;
    ASSERT_TRUE(PageStore::Open(os::DefaultFileSystem(), path_, options, &store).ok());
    for (int i = 0; i < count; ++i) {
      const std::string record = Key(i) + std::string(120, 'd');
      ASSERT_TRUE(
          store->Put(record, static_cast<std::uint16_t>(Key(i).size()), PutMode::kInsert).ok());
    }
    ASSERT_TRUE(store->Commit().ok());
  }

  // Points the root's second child at its first one: that page is reached twice.
  void ShareTheFirstChild() {
    auto raw = OpenRaw(path_);
    FileHeader header;
    ASSERT_TRUE(DecodeHeader(ReadAt(*raw, 0, kHeaderSize).data(), &header).ok());
    const std::uint64_t root = PageOffset(header.root_page);
    const PageHeader page = DecodePageHeader(ReadAt(*raw, root, kPageHeaderSize).data());
    ASSERT_GT(page.level, 0);
    ASSERT_GE(page.record_count, 3);
    const std::vector<std::uint8_t> first = ReadAt(*raw, root + kPageHeaderSize, 4);
    ASSERT_TRUE(raw->WriteAt(root + kPageHeaderSize + 4, first.data(), 4).ok());
  }

  CorruptionRecorder corruption_;
  os::TempDir dir_;
  std::string path_ = dir_.File("store.FWF");
};

TEST_F(DamageTest, WalksThatMeetAPageTwiceReportCorruptionInsteadOfLooping) {
  constexpr int kRecords = 3000;
  WriteStore(kRecords);
  ShareTheFirstChild();
  std::unique_ptr<PageStore> store;
  StoreOptions options;
  options.access = os::Access::kRead;
  ASSERT_TRUE(PageStore::Open(os::DefaultFileSystem(), path_, options, &store).ok());
  // Forwards the shared page is met again below the record before: corruption. Backwards it is
  // met above its records' separator and the walk ends early, which counters then tell.
  const struct {
    SeekMode mode;
    std::string from;
    StatusKind end;
  } walks[] = {{SeekMode::kAfter, "", StatusKind::kCorrupt},
               {SeekMode::kBefore, "\xFF", StatusKind::kNotFound}};
  for (const auto& walk : walks) {
    std::string record, header = walk.from;
    std::uint16_t header_length = 0;
    int steps = 0;
    Status status;
    while ((status = store->Seek(header, walk.mode, &record, &header_length)).ok()) {
      header = record.substr(0, header_length);
      ASSERT_LE(++steps, kRecords) << "the walk goes round in circles";
    }
    EXPECT_EQ(status.kind(), walk.end);
    if (walk.end == StatusKind::kCorrupt) {
      EXPECT_EQ(status.number(), kCheckWalkOrder);
    }
  }
  std::uint64_t records = 0;
  Status checked = store->CheckTree(&records);
  EXPECT_EQ(checked.number(), kCheckWalkOrder) << checked.ToString();
  EXPECT_EQ(corruption_.last(), kCheckWalkOrder);
}

class DriverDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    ASSERT_EQ(CreatePeople(dir_.File("people"), {"ann", "bob", "cid", "dan", "eve"}), 0);
  }
  void SetLastIssued(std::uint32_t number) {
    auto raw = OpenRaw(dir_.File("people.FWF"));
    std::uint8_t bytes[4];
    Put32Big(bytes, number);
    ASSERT_TRUE(raw->WriteAt(20, bytes, 4).ok());
  }
  std::unique_ptr<FileDesc> OpenPeople() {
    auto file = PeopleFile(dir_.File("people"));
    Open(*file, kReadWrite | kDenyNone);
    EXPECT_EQ(ErrorCode(), 0) << ErrorText();
    return file;
  }

  CorruptionRecorder corruption_;
  os::TempDir dir_;
};

TEST_F(DriverDamageTest, AnAddNeverOverwritesWhenTheIssuedNumberWentBack) {
  SetLastIssued(2);  // the table is number 1, its records 2 to 6
  auto file = OpenPeople();
  SetPerson(*file, "zed", "C9", 99);
  Add(*file);
  EXPECT_EQ(ErrorCode(), 90);
  EXPECT_EQ(corruption_.last(), kCheckIssuedNumber);
  EXPECT_EQ(Records(*file), 5);
  Get(*file, 3);
  EXPECT_EQ(NameOf(*file), "bob");
  // BUILD puts the number back after the records in use, and adding works again.
  Close(*file);
  Open(*file, kReadWrite | kDenyAll);
  Build(*file);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  SetPerson(*file, "zed", "C9", 99);
  Add(*file);
  EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Records(*file), 6);
  Get(*file, 3);
  EXPECT_EQ(NameOf(*file), "bob");
}

TEST_F(DriverDamageTest, ATableMissingItsDefinitionOrCharacterTablesIsDamage) {
  for (const std::uint8_t kind : {kKindCharTables, kKindDefinition}) {
    const std::string name = dir_.File("damaged" + std::to_string(kind));
    ASSERT_EQ(CreatePeople(name, {"ann"}), 0);
    {
      std::unique_ptr<PageStore> store;
      ASSERT_TRUE(PageStore::Open(os::DefaultFileSystem(), name + ".FWF", {}, &store).ok());
      const std::string header =
          kind == kKindCharTables ? CharTablesHeader(1) : DefinitionHeader(1, 0);
      ASSERT_TRUE(store->Erase(header).ok());
      ASSERT_TRUE(store->Commit().ok());
    }
    auto file = PeopleFile(name);
    file->attributes |= kFileCreate;  // must not be taken for a missing table and made anew
    Open(*file, kReadWrite | kDenyNone);
    EXPECT_EQ(ErrorCode(), 90) << int{kind};
    EXPECT_EQ(corruption_.last(),
              kind == kKindCharTables ? kCheckCharTables : kCheckDefinitionStream);
  }
}

}  // namespace
}  // namespace ordilan::fwf
