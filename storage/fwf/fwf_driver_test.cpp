/*
 * Drives the FWF driver end to end through the statement helpers (Create, Open, Add, Get, Set,
 * Next, Send, Logout and so on) against real files in a temporary directory, checking the error
 * code each statement posts and the data it leaves behind. Most tests build a People declaration,
 * open it with a chosen access and sharing mode, work on it and close it, and some reopen it to
 * see what was committed. Some tests act as another program by truncating or rewriting the file's
 * bytes directly. Two further checks, on the driver trace and the RECOVER wait, change the
 * environment or hold a transaction, and restore both before they end.
 */
#include "storage/fwf/fwf_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/error_state.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/table.h"
#include "storage/fwf/testing_files.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::PeopleFile;
using testing::SetPerson;

class FwfDriverTest : public ::testing::Test {
 protected:
  // Calling TheFwfDriver registers the driver before any statement looks it up by name, for
  // example FindDriver("FERNWOOD") in SendOptions.
  void SetUp() override { TheFwfDriver(); }

  // Each call returns a new FileDesc, so two calls with the same name act as two independent opens
  // of one file.
  std::unique_ptr<FileDesc> People(const std::string& name = "people") {
    return PeopleFile(dir_.File(name));
  }

  os::TempDir dir_;
};

// A "\!" separates the file name from the table name, and the table defaults to UNNAMED. ".FWF" is
// added only when the name has no extension; a leading dot, as in "./.hidden", does not count as
// one. After an existing directory, the first "\!" part is taken as the file inside it, which
// gives "sub/!x.FWF" with table T.
TEST(FwfFileNameTest, SplitsTablePartsAndAddsTheExtension) {
  os::TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  const struct {
    std::string name;
    std::string path;
    std::string table;
  } cases[] = {
      {"data", "data.FWF", "UNNAMED"},
      {"data.dat", "data.dat", "UNNAMED"},
      {"data\\!Orders", "data.FWF", "Orders"},
      {dir.File("sub") + "\\!x\\!T", dir.File("sub") + "/!x.FWF", "T"},
      {"./.hidden", "./.hidden.FWF", "UNNAMED"},
  };
  for (const auto& c : cases) {
    FwfFileName out;
    ASSERT_TRUE(SplitFileName(c.name, os::DefaultFileSystem(), &out)) << c.name;
    EXPECT_EQ(out.path, c.path) << c.name;
    EXPECT_EQ(out.table, c.table) << c.name;
  }
  FwfFileName out;
  // Both an empty name and a name that has only a table part are refused.
  EXPECT_FALSE(SplitFileName("", os::DefaultFileSystem(), &out));
  EXPECT_FALSE(SplitFileName("\\!T", os::DefaultFileSystem(), &out));
}

TEST_F(FwfDriverTest, CreateOpenAddGetPutDelete) {
  auto file = People();
  Create(*file);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Open(*file, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  SetPerson(*file, "anna", "Rome", 30);
  Add(*file);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const std::int32_t first = Pointer(*file);
  SetPerson(*file, "bert", "Oslo", 41);
  Add(*file);
  // Add appends records, so the second record's pointer is the first one plus one.
  EXPECT_EQ(Pointer(*file), first + 1);
  EXPECT_EQ(Records(*file), 2);
  EXPECT_EQ(Records(file->keys[0]), 2);

  // The unique key (city, age descending) refuses a second Rome/30.
  SetPerson(*file, "carl", "Rome", 30);
  Add(*file);
  // Code 40 is the unique key refusing the record, and the failed Add leaves the count at 2.
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(Records(*file), 2);

  SetPerson(*file, "ANNA", "", 0);  // NOCASE key on the name
  // Only the name is in this key, so the empty city and zero age left in the buffer do not affect
  // the lookup.
  Get(*file, file->keys[0]);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(testing::CityOf(*file), "Rome");
  EXPECT_EQ(Pointer(*file), first);

  SetPerson(*file, "anna", "Lima", 31);
  Put(*file);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // Reading the record again by pointer shows that Put wrote "Lima" through to the file.
  Get(*file, first);
  EXPECT_EQ(testing::CityOf(*file), "Lima");
  Delete(*file);
  EXPECT_EQ(ErrorCode(), 0);
  Get(*file, first);
  // Once the record is deleted, a Get by its pointer posts 35, and a second Delete then posts 33.
  EXPECT_EQ(ErrorCode(), 35);
  Delete(*file);
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(Records(*file), 1);
  Close(*file);

  // What was committed is there after reopening.
  Open(*file, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(*file), 1);
  // A read-only open refuses Add with code 5.
  Add(*file);
  EXPECT_EQ(ErrorCode(), 5);
  Close(*file);
}

TEST_F(FwfDriverTest, OpenErrors) {
  auto file = People();
  Open(*file, kReadWrite | kDenyNone);
  EXPECT_EQ(ErrorCode(), 2);  // no such file (no CREATE attribute in this declaration)
  // Next on a FILE that failed to open posts 37.
  Next(*file);
  EXPECT_EQ(ErrorCode(), 37);
  Create(*file);
  ASSERT_EQ(ErrorCode(), 0);

  auto other = People();
  other->keys[1].attributes |= kKeyDup;  // a different declaration
  Open(*other);
  // A mismatch between the declaration and the stored table posts 47.
  EXPECT_EQ(ErrorCode(), 47);
  auto primary = People();
  primary->keys[0].attributes |= kKeyPrimary;  // PRIMARY does not count
  Open(*primary, kReadWrite | kDenyNone);
  EXPECT_EQ(ErrorCode(), 0);
  // Opening a FileDesc that is already open posts 52.
  Open(*primary, kReadWrite | kDenyNone);
  EXPECT_EQ(ErrorCode(), 52);
  Close(*primary);

  auto exclusive = People();
  Open(*exclusive, kReadWrite | kDenyAll);
  ASSERT_EQ(ErrorCode(), 0);
  Open(*file, kReadOnly | kDenyNone);
  EXPECT_EQ(ErrorCode(), 5);  // sharing violation
  Close(*exclusive);

  std::filesystem::path garbage = dir_.File("garbage.FWF");
  { std::ofstream(garbage) << std::string(600, 'x'); }
  auto bad = PeopleFile(garbage.string());
  Open(*bad);
  EXPECT_EQ(ErrorCode(), 36);

  auto unnamed = PeopleFile("");
  Open(*unnamed);
  // An empty file name posts 45.
  EXPECT_EQ(ErrorCode(), 45);
}

// Another program cuts an open file below its header (the header is looked at through a mapping
// where the system gives one): the next read reports an invalid data file and the process lives.
TEST_F(FwfDriverTest, AFileCutBelowItsHeaderWhileOpenIsReportedNotFatal) {
  // Both cut points lie below the header. After the cut, a Get by pointer and a fresh sequential
  // read each post 36 instead of stopping the process.
  for (const std::uint64_t cut : {0u, 100u}) {
    SCOPED_TRACE(cut);
    const std::string path = dir_.File("cut" + std::to_string(cut));
    ASSERT_EQ(testing::CreatePeople(path, {"anna", "bert"}), 0);
    auto file = PeopleFile(path);
    Open(*file, kReadOnly | kDenyNone);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    Set(*file);
    Next(*file);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    const std::int32_t first = Pointer(*file);

    std::unique_ptr<os::File> other;
    // A second handle opened with no sharing restrictions can cut the file while the driver still
    // holds it open.
    ASSERT_TRUE(os::DefaultFileSystem()
                    ->Open(path + ".FWF", os::Access::kReadWrite, os::Sharing::kDenyNone,
                           os::Disposition::kOpenExisting, &other)
                    .ok());
    ASSERT_TRUE(other->Truncate(cut).ok());
    Get(*file, first);
    EXPECT_EQ(ErrorCode(), 36);
    Set(*file);
    Next(*file);
    EXPECT_EQ(ErrorCode(), 36);
    Close(*file);
  }
}

TEST_F(FwfDriverTest, SequentialAccessInRecordAndKeyOrder) {
  auto file = People();
  // kFileCreate lets Open create the missing file, so no separate Create is needed.
  file->attributes |= kFileCreate;
  Open(*file, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const char* names[] = {"dora", "Bert", "anna", "carl"};
  for (int i = 0; i < 4; ++i) {
    SetPerson(*file, names[i], "City", 20 + i);
    Add(*file);
    ASSERT_EQ(ErrorCode(), 0);
  }
  auto read_all = [&](auto set, bool backward) {
    std::vector<std::string> seen;
    set();
    for (;;) {
      if (backward) {
        Previous(*file);
      } else {
        Next(*file);
      }
      if (ErrorCode() != 0) break;
      seen.push_back(testing::NameOf(*file));
    }
    // Every walk must end on 33, the end-of-file code, and not on some other error.
    EXPECT_EQ(ErrorCode(), 33);
    return seen;
  };
  using V = std::vector<std::string>;
  // Set on the file walks in record order, which is the order of adding, and a backward walk
  // reverses it.
  EXPECT_EQ(read_all([&] { Set(*file); }, false), (V{"dora", "Bert", "anna", "carl"}));
  EXPECT_EQ(read_all([&] { Set(*file); }, true), (V{"carl", "anna", "Bert", "dora"}));
  SetPerson(*file, "", "", 0);
  // The key on name ignores case, so "Bert" sorts between "anna" and "carl".
  EXPECT_EQ(read_all([&] { Set(file->keys[0]); }, false), (V{"anna", "Bert", "carl", "dora"}));
  SetPerson(*file, "c", "", 0);
  // Starting from "c" in the buffer skips every name that sorts before it.
  EXPECT_EQ(read_all([&] { Set(file->keys[0]); }, false), (V{"carl", "dora"}));
  // With 0 as the second argument the start does not come from the "c" still in the buffer,
  // because the backward walk returns all four names.
  EXPECT_EQ(read_all([&] { Set(file->keys[0], 0); }, true), (V{"dora", "carl", "Bert", "anna"}));

  // POSITION and RESET return to a record in key order.
  SetPerson(*file, "bert", "", 0);
  Set(file->keys[0]);
  Next(*file);
  ASSERT_EQ(testing::NameOf(*file), "Bert");
  const std::string position = Position(file->keys[0]);
  // The expected position value for this key is 4 + 10 bytes long.
  EXPECT_EQ(position.size(), 4u + 10u);
  Next(*file);
  // Reset followed by Next returns "Bert" again, even though the file had already read past it.
  Reset(file->keys[0], position);
  Next(*file);
  EXPECT_EQ(testing::NameOf(*file), "Bert");
  // Skipping 2 from "Bert" passes "carl" and lands on "dora".
  Skip(*file, 2);
  EXPECT_EQ(testing::NameOf(*file), "dora");
  Close(*file);
}

TEST_F(FwfDriverTest, MemosAreStoredInSegments) {
  auto file = People();
  MemoDesc memo;
  memo.name = "PEO:NOTES";
  memo.size = 600;
  memo.buffer.resize(600);
  file->AddMemo(memo);
  file->attributes |= kFileCreate;
  Open(*file, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const std::string text(300, 'm');
  // Only 300 of the 600 buffer bytes are filled, and the rest stay zero.
  std::copy(text.begin(), text.end(), file->memos[0].buffer.begin());
  SetPerson(*file, "memo", "X", 1);
  Add(*file);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const std::int32_t record = Pointer(*file);
  // The buffer is cleared so that the following Get has to refill it from the file.
  std::fill(file->memos[0].buffer.begin(), file->memos[0].buffer.end(), 0);
  Get(*file, record);
  // The 301st byte is compared as well, so the stored memo must end in a zero after the text.
  EXPECT_EQ(std::string(file->memos[0].buffer.begin(), file->memos[0].buffer.begin() + 301),
            text + std::string(1, '\0'));
  // After NoMemo, the next Get leaves the memo buffer untouched, so it stays zero.
  NoMemo(*file);
  std::fill(file->memos[0].buffer.begin(), file->memos[0].buffer.end(), 0);
  Get(*file, record);
  EXPECT_EQ(file->memos[0].buffer[0], 0);
  Close(*file);

  auto too_long = People("other");
  MemoDesc big;
  big.name = "PEO:BIG";
  big.size = 64001;
  too_long->AddMemo(big);
  // A 64001-byte memo in the declaration makes Create post 47.
  Create(*too_long);
  EXPECT_EQ(ErrorCode(), 47);
}

TEST_F(FwfDriverTest, SendOptions) {
  auto file = People();
  // Send works on a FILE that is not open. Without "=value" it returns the current setting, and
  // "=off" is accepted in lower case.
  EXPECT_EQ(Send(*file, "FULLBUILD"), "OFF");
  EXPECT_EQ(Send(*file, "FULLBUILD=ON"), "ON");
  EXPECT_EQ(Send(*file, "FULLBUILD"), "ON");
  Send(*file, "FULLBUILD=off");
  EXPECT_EQ(Send(*file, "TCF"), "");
  EXPECT_EQ(Send(*file, "TCF=/tmp/x.tcf"), "/tmp/x.tcf");
  // "TCF=" with nothing after it clears the name.
  EXPECT_EQ(Send(*file, "TCF="), "");
  Send(*file, "FLAGS");
  // FLAGS on a FILE that is not open posts 37.
  EXPECT_EQ(ErrorCode(), 37);
  // REGISTER returns the address of the driver registered under "FERNWOOD", written as a decimal
  // number.
  EXPECT_EQ(std::stoull(Send(*file, "REGISTER")),
            reinterpret_cast<std::uintptr_t>(FindDriver("FERNWOOD")));
  file->attributes |= kFileCreate;
  Open(*file, kReadWrite | kDenyNone);
  EXPECT_EQ(Send(*file, "FLAGS=5"), "5");
  // "PNM=" returns the table name, which is UNNAMED here because the file name has no "\!" part.
  EXPECT_EQ(Send(*file, "PNM="), "UNNAMED");
  Close(*file);
}

TEST_F(FwfDriverTest, TransactionsCommitOrRollBackEveryFile) {
  auto a = People("a");
  auto b = People("b");
  for (auto* file : {a.get(), b.get()}) {
    file->attributes |= kFileCreate;
    Open(*file, kReadWrite | kDenyNone);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
  FileDesc* files[] = {a.get(), b.get()};
  Logout(1, files);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // A second LOGOUT while a transaction is active posts 56.
  Logout(1, files);
  EXPECT_EQ(ErrorCode(), 56);
  SetPerson(*a, "in a", "A", 1);
  Add(*a);
  SetPerson(*b, "in b", "B", 1);
  Add(*b);
  // Rollback undoes the adds in both files.
  Rollback();
  EXPECT_EQ(Records(*a), 0);
  EXPECT_EQ(Records(*b), 0);
  Commit();
  // Commit with no active transaction posts 91.
  EXPECT_EQ(ErrorCode(), 91);

  Logout(1, files);
  // These Adds store whatever each record buffer still holds, since nothing is set in between.
  Add(*a);
  Add(*b);
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // Reopening each file shows that exactly one record was committed in each.
  for (auto* file : files) {
    Close(*file);
    Open(*file, kReadWrite | kDenyNone);
    EXPECT_EQ(Records(*file), 1);
    Close(*file);
  }
  // The committed transaction leaves fernwood.tcf in the test directory.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("fernwood.tcf")));
}

}  // namespace
}  // namespace ordilan::fwf

namespace ordilan::fwf {
namespace {

TEST_F(FwfDriverTest, EmptyBuildPackRenameRemove) {
  auto file = People();
  file->attributes |= kFileCreate;
  // The file is opened exclusively (kDenyAll) for Build, Pack and Empty.
  Open(*file, kReadWrite | kDenyAll);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  for (int i = 0; i < 50; ++i) {
    SetPerson(*file, "p" + std::to_string(i), "C", i);
    Add(*file);
  }
  Build(file->keys[0]);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(file->keys[0]), 50);
  Pack(*file);
  EXPECT_EQ(ErrorCode(), 0);
  // After Pack, the size the driver reports equals the file's size on disk.
  EXPECT_EQ(static_cast<std::uintmax_t>(Bytes(*file)),
            std::filesystem::file_size(dir_.File("people.FWF")));
  Empty(*file);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(*file), 0);
  EXPECT_EQ(Records(file->keys[1]), 0);
  Set(*file);
  Next(*file);
  EXPECT_EQ(ErrorCode(), 33);
  Rename(*file, dir_.File("moved"));
  // Rename while the file is open posts 52, as an already open file.
  EXPECT_EQ(ErrorCode(), 52);  // still open
  Close(*file);
  Rename(*file, dir_.File("moved"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("moved.FWF")));
  auto moved = People("moved");
  Remove(*moved);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("moved.FWF")));
  Remove(*moved);
  // Removing a file that no longer exists posts 2.
  EXPECT_EQ(ErrorCode(), 2);
}

}  // namespace
}  // namespace ordilan::fwf

namespace ordilan::fwf {
namespace {

TEST_F(FwfDriverTest, RecoverLimitsTheWaitForAnotherOpensAccessLock) {
  auto writer = People();
  writer->attributes |= kFileCreate;
  Open(*writer, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  auto reader = People();
  Open(*reader, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Send(*reader, "Recover"), "0");  // the default: wait without limit
  EXPECT_EQ(Send(*reader, "Recover=1"), "1");
  // A value that is not a number posts 78 and leaves the setting at 1, as the next query shows.
  Send(*reader, "Recover=soon");
  EXPECT_EQ(ErrorCode(), 78);
  // The option name is matched without regard to case, as "Recover" and "RECOVER" both work.
  EXPECT_EQ(Send(*reader, "RECOVER"), "1");

  // A writer inside a transaction keeps every reader slot until it commits.
  FileDesc* files[] = {writer.get()};
  Logout(1, files);
  SetPerson(*writer, "held", "H", 1);
  Add(*writer);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const auto start = std::chrono::steady_clock::now();
  // The reader gives up with code 5 after waiting about the 1 second set by Recover=1; the check
  // allows 900 ms for timer slack.
  Records(*reader);
  EXPECT_EQ(ErrorCode(), 5);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // Once the writer commits, the reader gets through and sees the new record.
  EXPECT_EQ(Records(*reader), 1);
  EXPECT_EQ(Send(*reader, "Recover=0"), "0");
  Close(*reader);
  Close(*writer);
}

// A fatal structural check is noted in the driver trace before the program stops.
// Points the user profile at `path` while it lives.
class ProfileOverride {
 public:
  // Remembers whether ORDILAN_PROFILE was set and what it held, then points it at `path`.
  explicit ProfileOverride(const std::string& path) {
    const char* old = std::getenv("ORDILAN_PROFILE");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("ORDILAN_PROFILE", path.c_str(), 1);
  }
  // Puts the variable back as it was, or removes it, so later tests do not read this profile.
  ~ProfileOverride() {
    if (had_) {
      setenv("ORDILAN_PROFILE", saved_.c_str(), 1);
    } else {
      unsetenv("ORDILAN_PROFILE");
    }
  }
  // Copying is deleted so that only one object restores the variable.
  ProfileOverride(const ProfileOverride&) = delete;
  ProfileOverride& operator=(const ProfileOverride&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

TEST_F(FwfDriverTest, AFatalCheckIsWrittenToTheDriverTrace) {
  const std::string profile = dir_.File("profile.ini");
  const std::string log = dir_.File("FERNWOOD.LOG");
  // The profile turns tracing on and sends the trace to FERNWOOD.LOG in the test directory.
  ordilan::testing::WriteWholeFile(profile, "[VWFERNWOOD]\nProfile=1\nTraceFile=" + log + "\n");
  ProfileOverride profile_override(profile);

  auto file = People();
  file->attributes |= kFileCreate;
  Open(*file, kReadWrite | kDenyNone);
  SetPerson(*file, "anna", "Rome", 30);
  Add(*file);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Close(*file);
  // The root page's stored size no longer fits its zone.
  std::string bytes = ordilan::testing::ReadWholeFile(dir_.File("people.FWF"));
  // The root page's offset is 512 plus 256 times the 16-bit low-byte-first value in header bytes
  // 28 and 29; for example, a stored 3 gives 512 + 768 = 1280.
  const std::size_t root =
      512 + 256 * static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[28]) |
                                           static_cast<std::uint8_t>(bytes[29]) << 8);
  ASSERT_LT(root + 6, bytes.size());
  // Overwrites the two bytes at root + 4 and root + 5.
  bytes[root + 4] = '\x01';
  bytes[root + 5] = '\x3A';
  ordilan::testing::WriteWholeFile(dir_.File("people.FWF"), bytes);

  // The recorder captures the check code the open trips, which the trace line must repeat.
  CorruptionRecorder corruption;
  Open(*file, kReadWrite | kDenyNone);
  EXPECT_NE(ErrorCode(), 0);
  ASSERT_NE(corruption.last(), 0);
  const std::string trace = ordilan::testing::ReadWholeFile(log);
  // The trace line must carry that code and end in CR LF.
  EXPECT_NE(trace.find("Fernwood File Driver Error " + std::to_string(corruption.last()) + "\r\n"),
            std::string::npos)
      << trace;
  Close(*file);
}

}  // namespace
}  // namespace ordilan::fwf
