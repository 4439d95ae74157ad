// Read batches and waits between real processes: a reader that reads in batches (one reader slot kept from
// read to read) must not keep a writer in another process from committing, must see each commit
// whole, and must see the newest commit once its next batch starts. A batch over two files must
// not wait in a cycle with a writer that changes both in one transaction, nor with one that holds
// a record the batch waits for. A LOCK that waits for the table holds no access lock meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/fwf/testing_files.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::Child;
using testing::CityOf;
using testing::NameOf;
using testing::PeopleFile;
using testing::SetPerson;
using testing::SetText;

constexpr int kPeople = 1500;
constexpr int kGenerations = 12;

std::string Generation(int generation) {
  char text[8];
  std::snprintf(text, sizeof text, "G%04d", generation);
  return text;
}

std::string PersonName(int number) {
  char text[12];
  std::snprintf(text, sizeof text, "p%05d", number);
  return text;
}

// What a reader found wrong, as its exit code.
enum ReaderFault {
  kReaderOk = 0,
  kOpenFailed = 1,
  kReadFailed = 2,      // a read posted something other than the end of the pass
  kWrongCount = 3,      // a pass saw too many or too few records: a torn tree
  kOutOfOrder = 4,      // names not ascending along the key
  kWentBack = 5,        // an older generation after a newer one: a stale page after a commit
  kMissedLastCommit = 6,  // the pass after the writer finished did not see its last commit
};

class ReadBatchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    // Two sides waiting for each other would otherwise wait for ever: with a limit, such a wait
    // ends in an error (5) that fails the test instead of hanging it. Children inherit it.
    SetRecoverSeconds(20);
    for (const char* name : {"people", "others"}) {
      std::vector<std::string> names;
      for (int i = 0; i < kPeople; ++i) names.push_back(PersonName(i));
      ASSERT_EQ(testing::CreatePeople(dir_.File(name), names), 0);
      // Every record of generation 0.
      ASSERT_EQ(Rewrite(name, 0), 0);
    }
  }

  void TearDown() override { SetRecoverSeconds(0); }

  std::unique_ptr<FileDesc> File(const char* name) { return PeopleFile(dir_.File(name)); }

  // "people" and "others", both opened with `mode`; ErrorCode() tells whether both opened.
  struct Both {
    std::unique_ptr<FileDesc> people, others;
    std::vector<FileDesc*> files() const { return {people.get(), others.get()}; }
  };
  Both OpenBoth(std::int32_t mode) {
    Both both{File("people"), File("others")};
    Open(*both.people, mode);
    if (ErrorCode() == 0) Open(*both.others, mode);
    return both;
  }

  // Gives every record of `name` the city of `generation`, in one transaction.
  int Rewrite(const char* name, int generation) {
    auto file = File(name);
    Open(*file, kReadWrite | kDenyNone);
    if (ErrorCode() != 0) return ErrorCode();
    FileDesc* files[] = {file.get()};
    Logout(1, files);
    const int error = RewriteOpen(*file, generation);
    if (error != 0) {
      Rollback();
      return error;
    }
    Commit();
    return ErrorCode();
  }

  static int RewriteOpen(FileDesc& file, int generation) {
    SetPerson(file, "", "", 0);
    Set(file.keys[0]);
    for (Next(file); ErrorCode() == 0; Next(file)) {
      SetText(file, 2, Generation(generation));
      Put(file);
      if (ErrorCode() != 0) return ErrorCode();
    }
    return ErrorCode() == 33 ? 0 : ErrorCode();
  }

  // One pass over `file` by name in a read batch: every record, in order, of one generation or
  // a later one than the pass saw before. *newest is raised to the newest generation seen.
  static ReaderFault Pass(FileDesc& file, int* newest) {
    ReadBatch batch(file);
    SetPerson(file, "", "", 0);
    Set(file.keys[0]);
    int count = 0;
    std::string previous;
    for (Next(file); ErrorCode() == 0; Next(file)) {
      const std::string name = NameOf(file);
      if (!previous.empty() && !(previous < name)) return kOutOfOrder;
      previous = name;
      const int generation = std::atoi(CityOf(file).c_str() + 1);
      if (generation < *newest) return kWentBack;
      *newest = generation;
      ++count;
    }
    if (ErrorCode() != 33) return kReadFailed;
    return count == kPeople ? kReaderOk : kWrongCount;
  }

  bool Stopped() const { return access(dir_.File("stop").c_str(), F_OK) == 0; }
  void Stop() {
    std::FILE* stop = std::fopen(dir_.File("stop").c_str(), "w");
    ASSERT_NE(stop, nullptr);
    std::fclose(stop);
  }

  os::TempDir dir_;
};

TEST_F(ReadBatchProcessTest, AWriterCommitsWhileAReaderScansInBatchesAndTheReaderSeesEachCommit) {
  Child reader([&](Child& self) {
    auto file = File("people");
    Open(*file, kReadOnly | kDenyNone);
    if (ErrorCode() != 0) return static_cast<int>(kOpenFailed);
    int newest = 0;
    bool ready = false;
    for (;;) {
      // Read whether the writer is done before the pass: that pass must then see its last commit.
      const bool last = Stopped();
      if (const ReaderFault fault = Pass(*file, &newest)) return static_cast<int>(fault);
      if (!ready) self.Ready();
      ready = true;
      if (last) return static_cast<int>(newest == kGenerations ? kReaderOk : kMissedLastCommit);
    }
  });
  ASSERT_TRUE(reader.AwaitReady());
  for (int generation = 1; generation <= kGenerations; ++generation) {
    ASSERT_EQ(Rewrite("people", generation), 0) << "generation " << generation;
  }
  Stop();
  EXPECT_EQ(reader.Wait(), kReaderOk);
}

TEST_F(ReadBatchProcessTest, ABatchOverTwoFilesAndATransactionOverBothDoNotWaitForEachOther) {
  // The reader alternates between the files inside one batch, as a VIEW with a join does; the
  // writer changes both in each transaction, the second file first.
  Child reader([&](Child& self) {
    const Both both = OpenBoth(kReadOnly | kDenyNone);
    FileDesc* people = both.people.get();
    FileDesc* others = both.others.get();
    if (ErrorCode() != 0) return static_cast<int>(kOpenFailed);
    bool ready = false;
    for (;;) {
      const bool last = Stopped();
      ReadBatch batch(both.files());
      Set(*people);
      Set(*others);
      for (int i = 0; i < kPeople; ++i) {
        Next(*people);
        if (ErrorCode() != 0) return static_cast<int>(kReadFailed);
        Next(*others);
        if (ErrorCode() != 0) return static_cast<int>(kReadFailed);
      }
      if (!ready) self.Ready();
      ready = true;
      if (last) return static_cast<int>(kReaderOk);
    }
  });
  ASSERT_TRUE(reader.AwaitReady());
  const Both both = OpenBoth(kReadWrite | kDenyNone);
  FileDesc* people = both.people.get();
  FileDesc* others = both.others.get();
  ASSERT_EQ(ErrorCode(), 0);
  FileDesc* files[] = {others, people};
  for (int generation = 1; generation <= kGenerations / 3; ++generation) {
    Logout(1, files);
    ASSERT_EQ(RewriteOpen(*others, generation), 0);
    ASSERT_EQ(RewriteOpen(*people, generation), 0);
    Commit();
    ASSERT_EQ(ErrorCode(), 0) << "generation " << generation;
  }
  Stop();
  EXPECT_EQ(reader.Wait(), kReaderOk);
}

TEST_F(ReadBatchProcessTest, ANextWaitingForAHeldRecordLetsGoOfTheOtherFilesOfItsBatch) {
  // Another station holds the first record of "others" and then wants to change "people", on
  // which our batch keeps a reader slot while our NEXT waits for that very record.
  Child holder([&](Child& self) {
    const Both both = OpenBoth(kReadWrite | kDenyNone);
    FileDesc* people = both.people.get();
    FileDesc* others = both.others.get();
    if (ErrorCode() != 0) return 1;
    SetPerson(*others, "", "", 0);
    Set(others->keys[0]);
    Hold(*others);
    Next(*others);
    if (ErrorCode() != 0) return 2;
    self.Ready();
    self.AwaitGo();
    Set(people->keys[0]);
    Next(*people);
    SetText(*people, 2, Generation(1));
    Put(*people);  // waits until our side lets go of "people"
    if (ErrorCode() != 0) return 3;
    Release(*others);
    return 0;
  });
  ASSERT_TRUE(holder.AwaitReady());
  const Both both = OpenBoth(kReadOnly | kDenyNone);
  FileDesc* people = both.people.get();
  FileDesc* others = both.others.get();
  ASSERT_EQ(ErrorCode(), 0);
  ReadBatch batch(both.files());
  Set(*people);
  Next(*people);  // the batch keeps its reader slot on "people"
  ASSERT_EQ(ErrorCode(), 0);
  holder.Go();
  SetPerson(*others, "", "", 0);
  Set(others->keys[0]);
  Hold(*others);
  Next(*others);  // waits for the holder, which waits to write "people"
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(NameOf(*others), PersonName(0));
  EXPECT_EQ(holder.Wait(), 0);
}

TEST_F(ReadBatchProcessTest, ALockThatWaitsForTheTableHoldsNoAccessLockMeanwhile) {
  // The table's LOCK holder changes the table before it unlocks; our LOCK waits for it meanwhile.
  Child locker([&](Child& self) {
    auto people = File("people");
    Open(*people, kReadWrite | kDenyNone);
    Lock(*people);
    if (ErrorCode() != 0) return 1;
    self.Ready();
    self.AwaitGo();
    usleep(100 * 1000);  // our LOCK is waiting by then (were it not, nothing would be shown)
    Set(people->keys[0]);
    Next(*people);
    SetText(*people, 2, Generation(1));
    Put(*people);  // needs every reader slot: ours too, were it held while LOCK waits
    if (ErrorCode() != 0) return 2;
    Unlock(*people);
    return 0;
  });
  ASSERT_TRUE(locker.AwaitReady());
  auto people = File("people");
  Open(*people, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0);
  locker.Go();
  Lock(*people, 60);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(locker.Wait(), 0);
}

}  // namespace
}  // namespace ordilan::fwf
