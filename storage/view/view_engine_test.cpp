/*
 * Drives the VIEW engine through the dispatcher's statements on a view over an FWF people file.
 * SetUp fills the file with the eight kPeople rows and TearDown closes both, so each test starts
 * from the same records in the same order. Tests set filter and ORDER as properties, start a pass
 * with Set and fetch with Next or Previous. They then read the delivered row from the file's
 * buffer; code 33 ends a pass. Station runs tasks on a second thread to show that each thread
 * keeps its own pass.
 */
#include "storage/view/view_engine.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "storage/dispatcher.h"
#include "storage/view/testing_view_files.h"

namespace ordilan::view {
namespace {

using namespace ordilan::view::testing;

struct Person {
  const char* name;
  const char* city;
  std::int32_t age;
};

// Names mix capitals and small letters so UPPER(PEO:NAME) and PEO:NAME order them differently;
// Rome, Oslo and Lima repeat to give ties, and all ages differ.
constexpr Person kPeople[] = {
    {"mona", "Rome", 30}, {"Abel", "Oslo", 41}, {"zoe", "Rome", 22},  {"Carl", "Lima", 35},
    {"bea", "Oslo", 19},  {"Mark", "Kiev", 50}, {"nils", "Lima", 28}, {"Dora", "Rome", 64},
};

class ViewEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheViewEngine();
    people_ = fwf::testing::PeopleFile(dir_.File("people"));
    ASSERT_TRUE(CreateAndOpen(*people_)) << ErrorText();
    for (const Person& p : kPeople) {
      SetPerson(*people_, p.name, p.city, p.age);
      Add(*people_);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    }
    view_.label = "PEOPLEVIEW";
    view_.primary = people_.get();
  }
  void TearDown() override {
    Close(view_);
    Close(*people_);
  }

  // Reads the rest of the view in one direction; the names in delivery order.
  std::vector<std::string> ReadAll(bool forward = true) {
    std::vector<std::string> names;
    // The guard of 1000 fetches turns a pass that never ends into a failure instead of a hang; a
    // proper end stops on code 33.
    for (int guard = 0; guard < 1000; ++guard) {
      forward ? Next(view_) : Previous(view_);
      if (ErrorCode() != 0) break;
      names.push_back(NameOf(*people_));
    }
    EXPECT_EQ(ErrorCode(), 33) << ErrorText();
    return names;
  }

  ordilan::testing::TempDir dir_;
  std::unique_ptr<FileDesc> people_;
  ViewDesc view_;
};

TEST_F(ViewEngineTest, AViewOverAnFwfFileIsServedByTheEngine) {
  EXPECT_EQ(QueryView(*people_), nullptr);
  Open(view_);
  EXPECT_EQ(view_.entry, static_cast<ViewDriver*>(&TheViewEngine()));
  Close(view_);
  EXPECT_EQ(view_.entry, nullptr);
}

TEST_F(ViewEngineTest, OrdersFiltersAndReadsBackwardsFromTheLastRow) {
  // Worked example for 'PEO:CITY, -PEO:AGE': Kiev (Mark), Lima (Carl 35, nils 28), Oslo (Abel 41,
  // bea 19), Rome (Dora 64, mona 30, zoe 22).
  const struct {
    const char* filter;
    const char* order;
    std::vector<std::string> forward;
  } cases[] = {
      {"", "", {"mona", "Abel", "zoe", "Carl", "bea", "Mark", "nils", "Dora"}},
      {"", "UPPER(PEO:NAME)", {"Abel", "bea", "Carl", "Dora", "Mark", "mona", "nils", "zoe"}},
      {"", "-PEO:AGE", {"Dora", "Mark", "Abel", "Carl", "mona", "nils", "zoe", "bea"}},
      {"", "PEO:CITY, -PEO:AGE", {"Mark", "Carl", "nils", "Abel", "bea", "Dora", "mona", "zoe"}},
      {"UPPER(PEO:NAME) >= 'M'", "UPPER(PEO:NAME)", {"Mark", "mona", "nils", "zoe"}},
      {"PEO:AGE < 30 OR PEO:CITY = 'Kiev'", "+PEO:AGE", {"bea", "zoe", "nils", "Mark"}},
      {"PEO:AGE > 100", "PEO:NAME", {}},
  };
  // A second Set before the backward read starts that pass from the last row; RECORDS must count
  // the rows the filter keeps, zero included.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.order);
    Open(view_);
    SetProperty(view_, kPropFilter, c.filter);
    SetProperty(view_, kPropOrder, c.order);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    Set(view_);
    EXPECT_EQ(ReadAll(), c.forward);
    Set(view_);
    std::vector<std::string> backward(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(ReadAll(false), backward);
    EXPECT_EQ(Records(view_), static_cast<std::int32_t>(c.forward.size()));
    Close(view_);
  }
}

TEST_F(ViewEngineTest, PositionsAreSavedAndRestoredExactly) {
  view_.order = "PEO:CITY";  // ties (two Oslo, three Rome) keep record order
  Open(view_);
  Set(view_);
  // In city order the rows run Mark, Carl, nils, Abel, bea, then mona and zoe.
  for (int i = 0; i < 5; ++i) Next(view_);
  ASSERT_EQ(NameOf(*people_), "bea");
  const std::string saved = Position(view_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Next(view_);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "zoe");

  // RESET puts the pass on the saved row without delivering it, so NEXT and PREVIOUS both deliver
  // bea first and then go on in their own direction.
  Reset(view_, saved);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "bea");
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "mona");
  Reset(view_, saved);
  Previous(view_);
  EXPECT_EQ(NameOf(*people_), "bea");
  Previous(view_);
  EXPECT_EQ(NameOf(*people_), "Abel");

  // REGET delivers the saved row at once and leaves the pass on it, so Position gives back the
  // same text.
  Reget(view_, saved);
  EXPECT_EQ(NameOf(*people_), "bea");
  EXPECT_EQ(Position(view_), saved);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "mona");

  // A row the filter now rejects: its position continues with the row after its place.
  SetProperty(view_, kPropFilter, "PEO:NAME <> 'bea'");
  Reset(view_, saved);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "mona");
  // A deleted row's record is gone: its position names nothing.
  SetProperty(view_, kPropFilter, "");
  Reget(view_, saved);
  Delete(view_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "mona");  // the pass goes on after the deleted row
  Flush(view_);
  Reset(view_, saved);
  EXPECT_EQ(ErrorCode(), 35);

  for (const char* bad : {"", "x", "1,2", "-3", "99999"}) {
    Reset(view_, bad);
    EXPECT_EQ(ErrorCode(), 35) << bad;
  }
}

TEST_F(ViewEngineTest, SkipGetByPointerAndResetFromTheFile) {
  view_.order = "-PEO:AGE";
  Open(view_);
  Set(view_);
  // By descending age SKIP 2 passes Dora 64 and Mark 50, so NEXT delivers Abel 41.
  Skip(view_, 2);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Abel");

  // Carl is fetched straight from the file by its first key only to learn his record pointer; GET
  // by that pointer then lands the fresh pass on him, and mona 30 follows.
  SetPerson(*people_, "Carl", "", 0);
  Get(*people_, people_->keys[0]);
  ASSERT_EQ(ErrorCode(), 0);
  const std::int32_t carl = Pointer(*people_);
  Set(view_);
  Get(view_, carl);
  EXPECT_EQ(NameOf(*people_), "Carl");
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "mona");

  Get(*people_, carl);
  // RESETviewfile places the pass at Carl without delivering him, so the NEXT after it delivers
  // Carl himself.
  Reset(view_, *people_);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Carl");
}

TEST_F(ViewEngineTest, ResetToTheFileAfterAFlushStartsAtTheRecordInTheBuffer) {
  view_.order = "UPPER(PEO:NAME)";
  Open(view_);
  Set(view_);
  Next(view_);
  Next(view_);
  ASSERT_EQ(NameOf(*people_), "bea");
  SetPerson(*people_, "Kurt", "Oslo", 33);  // a record the prepared plan has not seen
  Add(*people_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Flush(view_);
  // Kurt sorts between Dora and Mark in UPPER(PEO:NAME) order, so the pass goes on with Mark after
  // him.
  Reset(view_, *people_);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Kurt") << "not the row the preparation re-read";
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Mark");
}

TEST_F(ViewEngineTest, SetWithAnOrderPrefixStartsAtItsValues) {
  view_.order = "UPPER(PEO:NAME)";
  Open(view_);
  // 'MARK' is compared with the values of UPPER(PEO:NAME), and NEXT after a one-component SET
  // starts at the first row not below it.
  SetProperty(view_, kPropOrderValue, "MARK", 1);
  Set(view_, 1);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Mark");
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "mona");

  // Without a held value the record buffer supplies it; the holder was released by the fetch.
  SetText(*people_, 1, "n");
  Set(view_, 1);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "nils");
  // Backwards from the same value the first row delivered is mona, the last one below 'N'.
  SetText(*people_, 1, "n");
  Set(view_, 1);
  Previous(view_);
  EXPECT_EQ(NameOf(*people_), "mona");
}

TEST_F(ViewEngineTest, PropertiesOfTheOrderList) {
  // The whole list reads back as stored; each component reads back without its sign, blanks or
  // tab.
  view_.order = " -PEO:AGE ,\t+UPPER(PEO:NAME)";
  Open(view_);
  EXPECT_EQ(GetProperty(view_, kPropOrder), view_.order);
  EXPECT_EQ(GetProperty(view_, kPropOrder, 1), "PEO:AGE");
  EXPECT_EQ(GetProperty(view_, kPropOrder, 2), "UPPER(PEO:NAME)");
  Set(view_);
  Next(view_);
  EXPECT_EQ(GetProperty(view_, kPropOrderValue, 1), "64");
  EXPECT_EQ(GetProperty(view_, kPropOrderValue, 2), "DORA");
  // For this two-component list, indexes outside 1..2 read as empty and are ignored on write
  // without posting an error.
  for (int outside : {0, 3, -1}) {
    EXPECT_EQ(GetProperty(view_, kPropOrderValue, outside), "") << outside;
    SetProperty(view_, kPropOrderValue, "zzz", outside);
    EXPECT_EQ(ErrorCode(), 0);
  }
  EXPECT_EQ(GetProperty(view_, kPropOrder, 3), "");
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Mark");  // nothing changed by the refused indexes
  SetProperty(view_, kPropFilter, "PEO:CITY = 'Oslo'");
  EXPECT_EQ(GetProperty(view_, kPropFilter), "PEO:CITY = 'Oslo'");
}

TEST_F(ViewEngineTest, ErrorsAreValues) {
  Next(view_);
  EXPECT_EQ(ErrorCode(), 37);  // not open
  Open(view_);
  CountRecords(view_, 10);
  EXPECT_EQ(ErrorCode(), 80);
  // A syntax fault posts 800 and an unknown field posts 801; the NEXT after the faulty filter
  // posts 800 too.
  SetProperty(view_, kPropFilter, "PEO:AGE >");
  EXPECT_EQ(ErrorCode(), 800);
  Next(view_);
  EXPECT_EQ(ErrorCode(), 800);  // a broken filter never lets every row through
  SetProperty(view_, kPropFilter, "NOSUCH:FIELD = 1");
  EXPECT_EQ(ErrorCode(), 801);
  SetProperty(view_, kPropFilter, "");
  // The fault in an ORDER with a trailing comma is reported as 800 by the NEXT that follows.
  SetProperty(view_, kPropOrder, "PEO:NAME,");
  Next(view_);
  EXPECT_EQ(ErrorCode(), 800);
  // By case-sensitive name the capitals sort first, so the first row after recovery is Abel.
  SetProperty(view_, kPropOrder, "PEO:NAME");
  Set(view_);
  Next(view_);
  EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(NameOf(*people_), "Abel");
  Position(view_);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ViewEngineTest, JoinsByKeyInnerAndOuter) {
  auto towns = TownsFile(dir_.File("towns"));
  ASSERT_TRUE(CreateAndOpen(*towns)) << ErrorText();
  for (auto [code, title] : {std::pair{"Rome", "Roma"}, {"Oslo", "Kristiania"}, {"Kiev", "Kyiv"}}) {
    SetText(*towns, 1, code);
    SetText(*towns, 2, title);
    Add(*towns);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
  JoinDesc join;
  join.file = towns.get();
  join.key = &towns->keys[0];
  join.linking_fields = {FieldRef{people_.get(), 2}};
  view_.joins.push_back(join);
  view_.order = "PEO:AGE";
  // By age the rows run bea, zoe, nils, mona, Carl, Abel, Mark, Dora; the outer join keeps the two
  // Lima rows with an empty title, and the inner join drops them.
  for (bool inner : {false, true}) {
    view_.joins[0].inner = inner;
    Open(view_);
    Set(view_);
    std::vector<std::string> rows;
    while (true) {
      Next(view_);
      if (ErrorCode() != 0) break;
      rows.push_back(NameOf(*people_) + "/" + TextOf(*towns, 2));
    }
    const std::vector<std::string> expected =
        inner ? std::vector<std::string>{"bea/Kristiania",  "zoe/Roma",  "mona/Roma",
                                         "Abel/Kristiania", "Mark/Kyiv", "Dora/Roma"}
              : std::vector<std::string>{"bea/Kristiania", "zoe/Roma", "nils/",
                                         "mona/Roma",      "Carl/",    "Abel/Kristiania",
                                         "Mark/Kyiv",      "Dora/Roma"};
    EXPECT_EQ(rows, expected) << inner;
    Close(view_);
  }
  view_.joins.clear();  // the TOWNS declaration ends with this test
  Close(*towns);
}

TEST(ViewDeclarationTextTest, ListsProjectionJoinsAndEnds) {
  auto people = ordilan::testing::MakePeopleFile("FWF");
  auto towns = TownsFile("towns");
  ViewDesc view;
  view.primary = people.get();
  EXPECT_EQ(DeclarationText(view), "VIEW(FILE)\r\nEND\r\n");

  // Each nesting level indents two more blanks, and the JOIN closes with its own END before the
  // view's.
  view.project = {{people.get(), 1}, {people.get(), 3}};
  JoinDesc join;
  join.file = towns.get();
  join.key = &towns->keys[0];
  join.linking_fields = {{people.get(), 2}};
  join.inner = true;
  join.project = {{towns.get(), 2}};
  view.joins.push_back(join);
  EXPECT_EQ(DeclarationText(view),
            "VIEW(FILE)\r\n"
            "  PROJECT(FIELD(PEO:NAME),FIELD(PEO:AGE))\r\n"
            "  JOIN(TOW:KEYCODE,FIELD(PEO:CITY)),INNER\r\n"
            "    PROJECT(FIELD(TOW:TITLE))\r\n"
            "  END\r\n"
            "END\r\n");
}

// Runs tasks on one thread of its own, one at a time, each to its end before Run returns.
class Station {
 public:
  // thread_ is declared last, so the mutex, condition and flags exist before Loop starts using
  // them.
  Station() : thread_([this] { Loop(); }) {}
  ~Station() {
    Run(nullptr);
    thread_.join();
  }
  // Blocks until the worker clears has_task_, so references the task captures stay valid while it
  // runs and its results are visible once Run returns.
  void Run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    task_ = std::move(task);
    has_task_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !has_task_; });
  }

 private:
  // The task runs with the mutex held, so no other task can be posted until it ends.
  void Loop() {
    while (true) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return has_task_; });
      if (!task_) {
        has_task_ = false;
        changed_.notify_all();
        return;
      }
      task_();
      has_task_ = false;
      changed_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool has_task_ = false;
  std::thread thread_;
};

TEST_F(ViewEngineTest, TwoThreadsKeepIndependentPositions) {
  view_.order = "UPPER(PEO:NAME)";
  Open(view_);
  Set(view_);
  Next(view_);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "bea");
  std::string seen;
  {
    Station other;
    // Without its own OPEN this thread has no state, so NEXT posts 37; after it, SET and PREVIOUS
    // deliver the last row, zoe, whatever the main pass's place.
    other.Run([&] {
      Next(view_);
      seen = std::to_string(ErrorCode());  // not open on this thread yet
      Open(view_);
      Set(view_);
      Previous(view_);
      seen += " " + NameOf(*people_);
    });
    EXPECT_EQ(seen, "37 zoe");
    Next(view_);
    EXPECT_EQ(NameOf(*people_), "Carl");
    other.Run([&] {
      // This pass steps back from zoe to nils; its CLOSE leaves the main pass open, and that pass
      // still goes on to Dora.
      Previous(view_);
      seen = NameOf(*people_);
      Close(view_);
    });
    EXPECT_EQ(seen, "nils");
  }
  Next(view_);
  EXPECT_EQ(NameOf(*people_), "Dora");
}

}  // namespace
}  // namespace ordilan::view
