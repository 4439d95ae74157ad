// Readers and writers of one FWF file in separate processes: a reader opening or reading while a
// writer commits batch after batch sees a committed state every time, never an error; a writer
// meeting a reader that stopped while holding its lock gives up after the "Recover=" wait.
#include <gtest/gtest.h>

#include "runtime/error_state.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/fwf/testing_files.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::Child;
using testing::PeopleFile;
using testing::SetPerson;

constexpr int kBatch = 25;
constexpr int kBatches = 60;

class SharingProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    auto file = People();
    Create(*file);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
  std::unique_ptr<FileDesc> People() { return PeopleFile(dir_.File("people")); }

  // Opens the file afresh, counts its records both ways and checks they are a whole number of
  // batches. 0 when all is well, else a number telling what went wrong.
  int ReadOnce(int* records) {
    auto file = People();
    Open(*file, kReadOnly | kDenyNone);
    if (ErrorCode() != 0) return 100 + ErrorCode();
    *records = Records(*file);
    if (ErrorCode() != 0) return 200 + ErrorCode();
    int scanned = 0;
    Set(*file);
    for (Next(*file); ErrorCode() == 0; Next(*file)) ++scanned;
    if (ErrorCode() != 33) return 300 + ErrorCode();
    Close(*file);
    // The count and the scan are separate operations: a commit may fall between them.
    if (*records % kBatch != 0 || scanned % kBatch != 0 || scanned < *records) return 400;
    return 0;
  }

  os::TempDir dir_;
};

TEST_F(SharingProcessTest, ReadersOpeningBesideABatchedWriterSeeCommittedStatesOnly) {
  int damage = 0;
  CorruptionHandler previous = SetCorruptionHandler([&](int, std::string_view) { ++damage; });
  Child writer([&](Child& self) {
    auto file = People();
    Open(*file, kReadWrite | kDenyNone);
    if (ErrorCode() != 0) return 1;
    FileDesc* files[] = {file.get()};
    self.Ready();
    for (int batch = 0; batch < kBatches; ++batch) {
      Logout(1, files);
      for (int i = 0; i < kBatch; ++i) {
        const int n = batch * kBatch + i;
        SetPerson(*file, "person " + std::to_string(n) + std::string(20, 'x'),
                  "city " + std::to_string(n % 97), n);
        Add(*file);
        if (ErrorCode() != 0) return 2;
      }
      Commit();
      if (ErrorCode() != 0) return 3;
    }
    return 0;
  });
  ASSERT_TRUE(writer.AwaitReady());
  Child reader([&](Child&) {
    int records = 0;
    for (int reads = 0; reads < 100000 && records < kBatch * kBatches; ++reads) {
      if (const int failure = ReadOnce(&records)) return failure;
    }
    return 0;
  });
  int records = 0, reads = 0;
  while (writer.Running()) {
    ++reads;
    ASSERT_EQ(ReadOnce(&records), 0) << "read " << reads << " after " << records << " records";
  }
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_EQ(reader.Wait(), 0);
  ASSERT_EQ(ReadOnce(&records), 0);
  EXPECT_EQ(records, kBatch * kBatches);
  EXPECT_EQ(damage, 0);
  EXPECT_GE(reads, 1);  // one read may span the whole import: its operations interleave with it
  SetCorruptionHandler(std::move(previous));
}

TEST_F(SharingProcessTest, AWriterGivesUpOnAStoppedReaderAfterTheRecoverWait) {
  Child reader([&](Child& self) {
    FwfFileState state;
    StoreOptions options;
    options.access = os::Access::kRead;
    options.header_under_lock = true;
    if (!PageStore::Open(os::DefaultFileSystem(), dir_.File("people.FWF"), options, &state.store)
             .ok() ||
        !state.LockReader().ok() || !state.store->Refresh().ok()) {
      return 1;
    }
    self.Ready();
    raise(SIGSTOP);  // stopped in the middle of its read, its reader slot held
    return 0;
  });
  ASSERT_TRUE(reader.AwaitReady());
  auto file = People();
  Open(*file, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Send(*file, "Recover=1"), "1");
  SetPerson(*file, "late", "C1", 1);
  Add(*file);
  EXPECT_EQ(ErrorCode(), 5);
  kill(reader.pid(), SIGKILL);
  reader.Wait();
  Add(*file);  // the reader is gone
  EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Records(*file), 1);
  Close(*file);
  Send(*file, "Recover=0");
}

}  // namespace
}  // namespace ordilan::fwf
