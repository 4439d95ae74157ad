// BUILD of keys: the repair path and the full path (FULLBUILD), duplicates, cancelling, BUILD
// events through the storage hook, and PACK.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "storage/build_events.h"
#include "storage/file_properties.h"
#include "storage/fwf/driver_ops.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/testing_driver.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/fault_file.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

using testing::AddPeople;
using testing::DriverStateOf;
using testing::NamesInOrder;
using testing::PersonName;
using testing::SetPerson;

// These records are added by SetUp. first_record and the expected name lists rely on this count.
constexpr int kPeople = 40;
constexpr std::uint8_t kNameKey = 0;  // duplicates allowed, NOCASE; key 1 (city, -age) is unique

// Restores a process-wide switch or hook at the end of a test.
struct BuildSettingsGuard {
  // The switches and hooks are process-wide. Without this guard, a test that stops early at an
  // ASSERT would leave FULLBUILD or a hook set for the tests after it.
  ~BuildSettingsGuard() {
    SetFullBuild(false);
    SetBuildEventPoster(nullptr);
    SetBuildProgress(nullptr);
  }
};

class FwfBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    file_ = testing::PeopleFile(dir_.File("people"));
    // The file is opened read-write with others denied, and kPeople records are added, so every
    // test starts with both keys sound.
    testing::CreateAndOpen(*file_, kReadWrite | kDenyAll);
    AddPeople(*file_, 0, kPeople);
  }
  // The crash test puts a fault-injecting file system on the driver, and this puts the default one
  // back for later tests.
  void TearDown() override { TheFwfDriver().set_file_system(os::DefaultFileSystem()); }

  FwfFileState& state() { return DriverStateOf(*file_); }
  PageStore& store() { return *state().store; }

  // The entry of record `record` in `key`: its header and whole bytes.
  std::string EntryOf(std::uint8_t key, std::uint32_t record) {
    // Walks the key's entries in order and returns only the header of the entry that leads to
    // `record`, which is what Erase takes.
    const std::string prefix = TablePrefix(state().table.number, key);
    std::string entry;
    std::uint16_t header_length = 0;
    Status status = store().Seek(prefix, SeekMode::kAtOrAfter, &entry, &header_length);
    while (status.ok() && entry.compare(0, prefix.size(), prefix) == 0) {
      if (KeyEntryRecord(entry) == record) return entry.substr(0, header_length);
      status =
          store().Seek(entry.substr(0, header_length), SeekMode::kAfter, &entry, &header_length);
    }
    // An empty header makes the caller's Erase fail, so its ASSERT stops the test as well.
    ADD_FAILURE() << "no entry of record " << record;
    return {};
  }

  // Writes a name-key entry for `record` with any value.
  void PutNameEntry(const std::string& value, std::uint32_t record) {
    std::uint16_t header_length = 0;
    const std::string entry =
        KeyEntry(state().table.number, kNameKey, value, record, true, &header_length);
    // Upsert overwrites any entry with the same header instead of failing on it.
    ASSERT_TRUE(store().Put(entry, header_length, PutMode::kUpsert).ok());
  }

  void SetNameCounter(std::uint32_t count) {
    // Writes the key's counter record directly, with 0 in the second counter field.
    const std::string header = CountersHeader(state().table.number, kNameKey);
    ASSERT_TRUE(store()
                    .Put(header + EncodeCounters({count, 0}),
                         static_cast<std::uint16_t>(header.size()), PutMode::kUpsert)
                    .ok());
  }

  // Both keys read every record in order, and their counters agree.
  void ExpectSoundKeys(const std::string& where) {
    // The names come back in key order, and the walk ends with 33 posted by the read past the last
    // entry.
    std::vector<std::string> names;
    for (int i = 0; i < kPeople; ++i) names.push_back(PersonName(i));
    EXPECT_EQ(NamesInOrder(file_->keys[0]), names) << where;
    EXPECT_EQ(ErrorCode(), 33) << where;
    // Key 1 sorts by city, then by descending age, which reads the people in the reverse order.
    std::reverse(names.begin(), names.end());  // city key: descending age
    EXPECT_EQ(NamesInOrder(file_->keys[1]), names) << where;
    EXPECT_EQ(ErrorCode(), 33) << where;
    EXPECT_EQ(Records(file_->keys[0]), kPeople) << where;
    EXPECT_EQ(Records(file_->keys[1]), kPeople) << where;
  }

  // Record numbers are issued one after another. With 40 as the last issued number, the first
  // person is record 1. This holds only while the last kPeople numbers issued are the SetUp
  // records.
  std::uint32_t first_record() { return state().store->last_issued_number() - kPeople + 1; }

 public:
  // Damage done to the name key behind the driver's back.
  void DamageStray() { PutNameEntry("GHOST", 0x00FFFFFF); }
  // Removes the entry of the sixth person (p005), whose name the crash test expects to be missing.
  void DamageMissing() { ASSERT_TRUE(store().Erase(EntryOf(kNameKey, first_record() + 5)).ok()); }
  void DamageWrongValue() {
    const std::uint32_t record = first_record() + 7;
    ASSERT_TRUE(store().Erase(EntryOf(kNameKey, record)).ok());
    // "AAAA" sorts before every person, so the key leads to the eighth record under a value the
    // record does not hold.
    PutNameEntry("AAAA      ", record);
  }
  // The counter claims 7 entries where there are 40.
  void DamageCounter() { SetNameCounter(7); }

 protected:
  BuildSettingsGuard settings_;
  os::TempDir dir_;
  std::unique_ptr<FileDesc> file_;
};

TEST_F(FwfBuildTest, BothPathsRepairEveryKindOfDamage) {
  const struct {
    const char* name;
    void (FwfBuildTest::*damage)();
  } damages[] = {
      {"stray entry of a missing record", &FwfBuildTest::DamageStray},
      {"missing entry", &FwfBuildTest::DamageMissing},
      {"entry with a wrong value", &FwfBuildTest::DamageWrongValue},
      {"wrong counter", &FwfBuildTest::DamageCounter},
  };
  // Each damage is done again before each path and committed, then built twice: once by the key
  // alone and once by the whole file, the second run on an already sound key.
  for (const auto& damage : damages) {
    for (bool full : {false, true}) {
      const std::string where = std::string(damage.name) + (full ? ", full" : ", repair");
      (this->*damage.damage)();
      ASSERT_TRUE(store().Commit().ok());
      SetFullBuild(full);
      for (bool whole_file : {false, true}) {
        if (whole_file) {
          Build(*file_);
        } else {
          Build(file_->keys[0]);
        }
        ASSERT_EQ(ErrorCode(), 0) << where << ": " << ErrorText();
        ExpectSoundKeys(where);
      }
    }
  }
}

TEST_F(FwfBuildTest, TheRepairPathLeavesASoundKeyAloneAndTheFullPathRewritesIt) {
  const std::uint32_t before = store().header().change_count;
  Build(file_->keys[0]);
  ASSERT_EQ(ErrorCode(), 0);
  // The repair path compares before it writes. A sound key gives no Put, so nothing is committed
  // and the change count stays.
  EXPECT_EQ(store().header().change_count, before);  // nothing to write, no commit
  // The FULLBUILD send sets the process-wide switch that BuildSettingsGuard clears afterwards.
  EXPECT_EQ(Send(*file_, "FULLBUILD=ON"), "ON");
  Build(file_->keys[0]);
  ASSERT_EQ(ErrorCode(), 0);
  // The full path drops and reinserts every entry even when the key was sound.
  EXPECT_GT(store().header().change_count, before);
  ExpectSoundKeys("after the full build");
}

TEST_F(FwfBuildTest, ADuplicateInAUniqueKeyGives40AndChangesNothing) {
  // A second p000 record slipped in without its entries (as an interrupted import might leave).
  SetPerson(*file_, "zzz", "C", 0);  // city and age of p000
  std::uint32_t record = 0;
  ASSERT_TRUE(store().IssueNumber(&record).ok());
  const std::string header = DataHeader(state().table.number, record);
  // The record is put straight into the store under a freshly issued number, with no key entries.
  ASSERT_TRUE(store()
                  .Put(header + std::string(file_->record.begin(), file_->record.end()),
                       static_cast<std::uint16_t>(header.size()), PutMode::kInsert)
                  .ok());
  ASSERT_TRUE(store().Commit().ok());
  for (bool full : {false, true}) {
    SetFullBuild(full);
    const std::uint32_t before = store().header().change_count;
    Build(file_->keys[1]);
    EXPECT_EQ(ErrorCode(), 40) << full;
    // On both paths the 40 leaves nothing committed, and the key's counter still reads 40.
    EXPECT_EQ(store().header().change_count, before) << full;
    EXPECT_EQ(Records(file_->keys[1]), kPeople);
  }
}

TEST_F(FwfBuildTest, ACancelledBuildGives93AndLeavesTheKeyAsItWas) {
  // This brings the file to 600 records. Building one key walks 600 records, so progress comes at
  // 256 and 512, and the hook answers false at 512.
  AddPeople(*file_, kPeople, 600);  // progress is reported every 256 records
  DamageCounter();
  ASSERT_TRUE(store().Commit().ok());
  std::vector<std::uint32_t> reported;
  SetBuildProgress([&](FileDesc& file, std::uint32_t done, std::uint32_t total) {
    EXPECT_EQ(&file, file_.get());
    EXPECT_EQ(total, 600u);
    reported.push_back(done);
    return done < 512;
  });
  FileDesc* files[] = {file_.get()};
  for (bool in_transaction : {false, true}) {
    for (bool full : {false, true}) {
      const std::string where = std::string(full ? "full" : "repair") +
                                (in_transaction ? ", inside a transaction" : "");
      reported.clear();
      SetFullBuild(full);
      // Logout starts a transaction on the file, so the cancel is also checked inside one.
      if (in_transaction) Logout(1, files);
      Build(file_->keys[0]);
      EXPECT_EQ(ErrorCode(), 93) << where;
      // Nothing of the key changed, so a COMMIT of the rest of the transaction is harmless.
      if (in_transaction) Commit();
      EXPECT_EQ(reported, (std::vector<std::uint32_t>{256, 512})) << where;
      // Walking the data records comes before any write to the key, so the cancel leaves the
      // damaged counter of 7 and all 600 entries.
      EXPECT_EQ(Records(file_->keys[0]), 7) << where;  // the damaged counter stayed
      EXPECT_EQ(NamesInOrder(file_->keys[0]).size(), 600u) << where;
    }
  }
  SetBuildProgress(nullptr);
  Build(file_->keys[0]);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(file_->keys[0]), 600);
}

TEST_F(FwfBuildTest, BuildEventsDeferBuildsUntilTheRuntimeAnswers) {
  std::vector<FileDesc*> posted;
  SetBuildEventPoster([&](FileDesc& file) {
    posted.push_back(&file);
    return true;
  });
  std::vector<bool> building;  // as each progress report saw it
  SetBuildProgress([&](FileDesc& file, std::uint32_t, std::uint32_t) {
    building.push_back(DriverStateOf(file).building);
    return true;
  });
  // With BUILD events on and a poster that answers true, BUILD and PACK are remembered and only
  // run at BuildEvent.
  SetProperty(*file_, kPropBuildByEvents, "1");
  ASSERT_EQ(ErrorCode(), 0);
  AddPeople(*file_, kPeople, 300);
  DamageCounter();
  ASSERT_TRUE(store().Commit().ok());

  Build(file_->keys[0]);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(posted, std::vector<FileDesc*>{file_.get()});
  EXPECT_EQ(Records(file_->keys[0]), 7);  // not built yet
  EXPECT_EQ(GetProperty(*file_, kPropBuildPending), "1");
  Pack(*file_);
  // A PACK while a BUILD is still remembered gets 92 and is not posted.
  EXPECT_EQ(ErrorCode(), 92);  // one remembered build at a time
  EXPECT_EQ(posted.size(), 1u);

  EXPECT_TRUE(building.empty());
  BuildEvent(*file_);
  EXPECT_EQ(ErrorCode(), 0);
  // With 300 records, progress is reported once, at 256, and the building flag is set while the
  // event runs the build.
  EXPECT_EQ(building, std::vector<bool>{true});
  EXPECT_EQ(Records(file_->keys[0]), 300);
  EXPECT_EQ(GetProperty(*file_, kPropBuildPending), "0");
  EXPECT_EQ(GetProperty(*file_, kPropBuilding), "0");
  BuildEvent(*file_);  // nothing remembered: nothing to do
  EXPECT_EQ(ErrorCode(), 0);

  // PACK through its event ends with the file cut to its data end.
  Pack(*file_);
  ASSERT_EQ(posted.size(), 2u);
  BuildEvent(*file_);
  EXPECT_EQ(ErrorCode(), 0);
  // After PACK runs through its event, the disk file ends exactly at the store's data end.
  EXPECT_EQ(static_cast<std::uintmax_t>(Bytes(*file_)),
            std::filesystem::file_size(dir_.File("people.FWF")));

  // Without a window to post to, BUILD runs at once.
  SetBuildEventPoster([](FileDesc&) { return false; });
  DamageCounter();
  ASSERT_TRUE(store().Commit().ok());
  building.clear();
  Build(file_->keys[0]);
  EXPECT_EQ(Records(file_->keys[0]), 300);
  EXPECT_EQ(GetProperty(*file_, kPropBuildPending), "0");
  EXPECT_EQ(building, std::vector<bool>{false});
}

TEST_F(FwfBuildTest, APackInsideATransactionCutsTheFileWhenItCommits) {
  const std::string path = dir_.File("people.FWF");
  // Before the PACK, the file is longer than its data because the last commit's shadow area is
  // still at the end.
  ASSERT_GT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(Bytes(*file_)))
      << "the shadow area of the last commit is still at the end";
  FileDesc* files[] = {file_.get()};
  Logout(1, files);
  Pack(*file_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // The cut happens at COMMIT, not at the PACK inside the transaction.
  EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(Bytes(*file_)));
  ExpectSoundKeys("after the PACK");
}

// A crash at any write or flush of a BUILD of the file (full path, then the cut to the data end)
// leaves the damaged keys as they were or the repaired ones, never a mixture.
TEST_F(FwfBuildTest, ACrashDuringBuildLeavesTheOldOrTheRebuiltKeys) {
  CorruptionRecorder corruption;
  DamageMissing();
  DamageCounter();
  ASSERT_TRUE(store().Commit().ok());
  Close(*file_);
  const std::string path = dir_.File("people.FWF");
  // Every attempt starts again from these bytes: a missing p005 entry and a counter of 7.
  const std::string damaged = ordilan::testing::ReadWholeFile(path);
  std::vector<std::string> all;
  for (int i = 0; i < kPeople; ++i) all.push_back(PersonName(i));
  std::vector<std::string> without_p005 = all;
  without_p005.erase(without_p005.begin() + 5);

  // With sync_base false, the base file system is not synced by the fault layer, so a crash can
  // lose writes that were not flushed.
  os::FaultFileSystem fs(os::DefaultFileSystem(), /*sync_base=*/false);
  TheFwfDriver().set_file_system(&fs);
  SetFullBuild(true);
  auto build_with_crash_at = [&](int point) {
    ordilan::testing::WriteWholeFile(path, damaged);
    Open(*file_, kReadWrite | kDenyAll);
    EXPECT_EQ(ErrorCode(), 0) << ErrorText();
    if (point > 0) fs.ArmCrash(point);
    if (point == 0) fs.Disarm();
    Build(*file_);
    const int error = ErrorCode();
    Close(*file_);
    return error;
  };
  // A clean run with no crash counts the operations, and every one of them is then tried as a
  // crash point.
  ASSERT_EQ(build_with_crash_at(0), 0);
  const int operations = fs.operations();
  ASSERT_GT(operations, 4);
  for (int point = 1; point <= operations; ++point) {
    for (auto mode : {os::FaultFileSystem::RestartMode::kDropUnflushed,
                      os::FaultFileSystem::RestartMode::kKeepRandomSubset}) {
      const std::string where =
          "crash at " + std::to_string(point) +
          (mode == os::FaultFileSystem::RestartMode::kDropUnflushed ? " (unflushed dropped)"
                                                                    : " (random subset kept)");
      build_with_crash_at(point);
      // After the crash, the restart drops the unflushed writes or keeps a random subset of them,
      // seeded by the crash point.
      ASSERT_TRUE(fs.Restart(mode, static_cast<std::uint32_t>(point)));
      Open(*file_, kReadWrite | kDenyAll);
      ASSERT_EQ(ErrorCode(), 0) << where << ": " << ErrorText();
      const std::vector<std::string> names = NamesInOrder(file_->keys[0]);
      const std::int32_t counted = Records(file_->keys[0]);
      // Only two results are allowed: the damaged key (no p005, counter 7) or the rebuilt one (all
      // 40, counter 40).
      const bool old_keys = names == without_p005 && counted == 7;
      const bool rebuilt = names == all && counted == kPeople;
      EXPECT_TRUE(old_keys || rebuilt)
          << where << ": " << names.size() << " names, counter " << counted;
      std::uint64_t records = 0;
      EXPECT_TRUE(store().CheckTree(&records).ok()) << where;
      Close(*file_);
    }
  }
  // No corruption may have been reported during any of the reopenings.
  EXPECT_EQ(corruption.last(), 0);
}

}  // namespace
}  // namespace ordilan::fwf
