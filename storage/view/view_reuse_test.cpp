// Rows that BUFFER read ahead keep their records: delivering one later puts the record back
// without a second read while the file's change stamp says nothing changed. Whatever changed the
// file in between (this FILE, another open in this process, another process), a delivered row
// still shows the record as it is now and a deleted one is still passed over, as when every
// delivered row was read again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/dispatcher.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/view/testing_view_files.h"

namespace ordilan::view {
namespace {

using namespace ordilan::view::testing;
using fwf::testing::Child;

constexpr const char* kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
constexpr int kRows = 8;

class ViewReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheViewEngine();
    people_ = fwf::testing::PeopleFile(dir_.File("people"));
    ASSERT_TRUE(CreateAndOpen(*people_)) << ErrorText();
    for (int i = 0; i < kRows; ++i) {
      SetPerson(*people_, kNames[i], "Oslo", i);
      Add(*people_);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    }
    view_.label = "PEOPLEVIEW";
    view_.primary = people_.get();
    view_.order = "UPPER(PEO:NAME)";
  }
  void TearDown() override {
    Close(view_);
    Close(*people_);
  }

  // Opens the view with a cache of the whole file and delivers the first row: every row is read.
  void ReadAhead() {
    Open(view_);
    Buffer(view_, kRows, 0, 0, 0);
    Set(view_);
    Next(view_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    ASSERT_EQ(NameOf(*people_), "a");
  }

  // The rows after the first, as "name city", and the driver calls made on the file until the
  // last of them was delivered (the end of the view is one more read of the walk).
  std::pair<std::vector<std::string>, std::uint64_t> RestOfRows() {
    std::vector<std::string> rows;
    const std::uint64_t before = people_->statements.calls;
    std::uint64_t calls = 0;
    for (Next(view_); ErrorCode() == 0; Next(view_)) {
      rows.push_back(NameOf(*people_) + " " + CityOf(*people_));
      calls = people_->statements.calls - before;
    }
    EXPECT_EQ(ErrorCode(), 33) << ErrorText();
    return {rows, calls};
  }

  // Gives `name` the city `city` through `file`, or deletes it when `city` is empty.
  static int Change(FileDesc& file, const std::string& name, const std::string& city) {
    SetPerson(file, name, "", 0);
    Get(file, file.keys[0]);
    if (ErrorCode() != 0) return ErrorCode();
    if (city.empty()) {
      Delete(file);
    } else {
      SetText(file, 2, city);
      Put(file);
    }
    return ErrorCode();
  }

  // The same change through a FILE of its own: another open of this process, or another process.
  int ChangeThroughAnotherOpen(const std::string& name, const std::string& city) {
    auto other = fwf::testing::PeopleFile(people_->name);
    Open(*other, kReadWrite | kDenyNone);
    if (ErrorCode() != 0) return ErrorCode();
    const int error = Change(*other, name, city);
    Close(*other);
    return error;
  }
  int ChangeInAnotherProcess(const std::string& name, const std::string& city) {
    Child child([&](Child&) { return ChangeThroughAnotherOpen(name, city); });
    return child.Wait();
  }

  ordilan::testing::TempDir dir_;
  std::unique_ptr<FileDesc> people_;
  ViewDesc view_;
};

TEST_F(ViewReuseTest, RowsReadAheadAreDeliveredWithoutReadingTheirRecordsAgain) {
  ReadAhead();
  const auto [rows, calls] = RestOfRows();
  EXPECT_EQ(rows, (std::vector<std::string>{"b Oslo", "c Oslo", "d Oslo", "e Oslo", "f Oslo",
                                            "g Oslo", "h Oslo"}));
  EXPECT_EQ(calls, 0u);
}

TEST_F(ViewReuseTest, ARowPutBackIsTheFilesCurrentRecordForPositionPutAndDelete) {
  ReadAhead();
  Next(view_);  // "b", put back from the cache; the walk's last read was "h"
  ASSERT_EQ(NameOf(*people_), "b");
  const std::vector<std::uint8_t> delivered = people_->record;
  const std::int32_t pointer = Pointer(*people_);
  Get(*people_, pointer);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(people_->record, delivered);  // what a GET by the pointer gives
  EXPECT_EQ(Position(view_), std::to_string(pointer));

  Next(view_);  // "c"
  SetText(*people_, 2, "Lima");
  Put(view_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Next(view_);  // "d"
  Delete(view_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Close(view_);

  std::vector<std::string> now;
  SetPerson(*people_, "", "", 0);
  Set(people_->keys[0]);
  for (Next(*people_); ErrorCode() == 0; Next(*people_)) {
    now.push_back(NameOf(*people_) + " " + CityOf(*people_));
  }
  EXPECT_EQ(now, (std::vector<std::string>{"a Oslo", "b Oslo", "c Lima", "e Oslo", "f Oslo",
                                           "g Oslo", "h Oslo"}));
}

TEST_F(ViewReuseTest, AChangeAnywhereBetweenReadAndDeliveryIsSeenAsWhenEveryRowWasReadAgain) {
  const auto through_this_file = [&](auto& name, auto& city) {
    return Change(*people_, name, city);
  };
  const struct {
    const char* who;
    std::function<int(const std::string&, const std::string&)> change;
    bool in_transaction;  // not committed until the rows are read
  } changers[] = {
      {"this FILE", through_this_file, false},
      {"this FILE in a transaction", through_this_file, true},
      {"another open of this process",
       [&](auto& name, auto& city) { return ChangeThroughAnotherOpen(name, city); }, false},
      {"another process",
       [&](auto& name, auto& city) { return ChangeInAnotherProcess(name, city); }, false},
  };
  FileDesc* files[] = {people_.get()};
  const struct {
    const char* name;
    const char* city;  // empty: deleted
    std::vector<std::string> rows;
  } changes[] = {
      {"d", "Rome", {"b Oslo", "c Oslo", "d Rome", "e Oslo", "f Oslo", "g Oslo", "h Oslo"}},
      {"e", "", {"b Oslo", "c Oslo", "d Oslo", "f Oslo", "g Oslo", "h Oslo"}},
      {"h", "Nice", {"b Oslo", "c Oslo", "d Oslo", "e Oslo", "f Oslo", "g Oslo", "h Nice"}},
  };
  for (const auto& changer : changers) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(changer.who) + " changes " + change.name);
      ReadAhead();
      if (changer.in_transaction) Logout(1, files);
      ASSERT_EQ(changer.change(change.name, change.city), 0) << ErrorText();
      EXPECT_EQ(RestOfRows().first, change.rows);
      if (changer.in_transaction) Commit();
      Close(view_);
      // Back as it was for the next case.
      if (*change.city == '\0') {
        SetPerson(*people_, change.name, "Oslo", change.name[0] - 'a');
        Add(*people_);
      } else {
        ASSERT_EQ(Change(*people_, change.name, "Oslo"), 0) << ErrorText();
      }
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    }
  }
}

// Rows let go of are filled again for later reads: one filled by a read that keeps no records
// (a SKIP's read ahead) must not carry the records it held before.
TEST_F(ViewReuseTest, ARowFilledAgainWithoutItsRecordsCarriesNoneOfItsOldOnes) {
  Open(view_);
  Buffer(view_, 4, 0, 0, 0);
  Set(view_);
  for (const char* name : {"a", "b", "c", "d"}) {
    Next(view_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    ASSERT_EQ(NameOf(*people_), name);
  }
  Skip(view_, 2);  // reads e to h without their records, delivers none of them
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  for (const char* name : {"g", "h"}) {
    Next(view_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    EXPECT_EQ(NameOf(*people_), name);
  }
}

TEST_F(ViewReuseTest, AHoldOrWatchOfTheNextRowReadsItAsBefore) {
  const struct {
    const char* what;
    std::function<void(ViewDesc&)> ask;
  } cases[] = {
      {"HOLD", [](ViewDesc& view) { Hold(view); }},
      {"WATCH", [](ViewDesc& view) { Watch(view); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadAhead();
    c.ask(view_);
    const std::uint64_t calls = people_->statements.calls;
    Next(view_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    EXPECT_EQ(NameOf(*people_), "b");
    EXPECT_GT(people_->statements.calls, calls);  // the record was read to take it
    Release(view_);
    Close(view_);
  }
}

}  // namespace
}  // namespace ordilan::view
