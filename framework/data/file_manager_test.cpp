/*
 * Exercises FileManager through the test fixture, whose driver keeps files by name in
 * `driver_.disk`, logs the statements it is sent in `driver_.sent`, and can be set to fail
 * creates, adds or keys. The fixture's runtime answers message boxes from a queue, so each test
 * queues one answer per box it expects and then checks the boxes by title and text. The tests
 * cover the open path (lazy opening, nested open counting, creation, read-only fallback, key
 * rebuild, use before open), the quiet variants that only set LASTERROR, stepping and fetching,
 * detection of records changed elsewhere, saving and restoring file state, and auto-numbering.
 */
#include "framework/data/file_manager.h"

#include <gtest/gtest.h>

#include "framework/data/testing_manager_fixture.h"
#include "storage/statements.h"

namespace ordilan::testing {
namespace {

using FileManagerTest = ManagerTest;

TEST_F(FileManagerTest, MissingFileIsCreatedAndOpenedInOneCall) {
  ASSERT_EQ(driver_.disk.count("parent.tab"), 0u);
  // With LAZYOPEN cleared, Open opens the file at once, so the missing file gets created inside
  // this one call rather than on first use.
  parent_.LAZYOPEN = 0;
  EXPECT_EQ(parent_.Open(), kLevelBenign);
  EXPECT_EQ(driver_.disk.count("parent.tab"), 1u);
  EXPECT_EQ(parent_.ThreadInfo().USED, 1);
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
  // The lock wait is bounded from the first open on, not only after a refusal.
  ASSERT_FALSE(driver_.sent.empty());
  // "Recover=10" is LOCKRECOVER's default of 10, and it is the first statement the driver
  // receives.
  EXPECT_EQ(driver_.sent.front(), "Recover=10");
  parent_.Close();
}

// With the default LAZYOPEN, Open only counts: OPENED reaches 2, USED stays 0 and the driver state
// stays null until AddParent does the first real write.
TEST_F(FileManagerTest, LazyOpenWaitsForFirstUseAndNestedOpensCloseOnce) {
  driver_.disk["parent.tab"];
  ASSERT_EQ(parent_.Open(), kLevelBenign);
  ASSERT_EQ(parent_.Open(), kLevelBenign);  // a called window opens it again
  EXPECT_EQ(parent_.ThreadInfo().OPENED, 2);
  EXPECT_EQ(parent_.ThreadInfo().USED, 0);
  EXPECT_EQ(parent_file_.driver_state, nullptr);
  AddParent(1, "Acme");
  EXPECT_EQ(parent_.ThreadInfo().USED, 1);
  parent_.Close();
  EXPECT_NE(parent_file_.driver_state, nullptr) << "the inner close must not close the file";
  // Only the close that brings OPENED down to 0 releases the driver state, and extra closes leave
  // the count at 0 instead of taking it below.
  parent_.Close();
  EXPECT_EQ(parent_file_.driver_state, nullptr);
  EXPECT_EQ(parent_.Close(), kLevelBenign);  // more closes than opens do nothing
  EXPECT_EQ(parent_.ThreadInfo().OPENED, 0);
}

// Next runs the usage check and finds the file never opened, which is fatal. The queued OK ends
// the program with exit code 0 and the box title as the message.
TEST_F(FileManagerTest, UseBeforeOpenStopsTheProgram) {
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_.Next(), kLevelFatal);
  ASSERT_EQ(BoxTitles(), std::vector<std::string>{"File Usage Error"});
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "Attempt to use file (parent.tab) before it was opened  Press OK to end this "
            "application");
  ASSERT_TRUE(runtime_.HaltedWith().has_value());
  EXPECT_EQ(runtime_.HaltedWith()->first, 0);
  EXPECT_EQ(runtime_.HaltedWith()->second, "File Usage Error");
}

// Two OK answers are queued: one for the Access Denied notice at open, one for the later insert
// failure. The retry leaves OPENMODE changed from its 0x42 default, and the write then fails with
// the driver's own error text.
TEST_F(FileManagerTest, ReadOnlyFileOpensAfterAccessDeniedAndWritesFail) {
  driver_.disk["parent.tab"].read_only = true;
  parent_.LAZYOPEN = 0;
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_.Open(), kLevelBenign);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Access Denied"});
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "Could not get write access to parent.tab so trying read-only.");
  EXPECT_EQ(parent_.OPENMODE, 0x40);
  ASSERT_FALSE(driver_.sent.empty());
  EXPECT_EQ(driver_.sent.front(), "Recover=10");

  SetLongField(parent_file_, 1, 1);
  EXPECT_EQ(parent_.Insert(), kLevelNotify);
  ASSERT_EQ(BoxTitles().back(), "Record Insert Error");
  EXPECT_EQ(runtime_.MessageBoxesShown().back().request.text,
            "An error was experienced during the creation of a record. Error: Access Denied (5).");
  parent_.Close();
}

// The reporting Open shows Invalid Key, rebuilds the keys and still finishes the open, so it
// returns success and the disk entry is no longer damaged.
TEST_F(FileManagerTest, DamagedKeysAreRebuiltAfterInvalidKeyNotice) {
  driver_.disk["parent.tab"].keys_damaged = true;
  parent_.LAZYOPEN = 0;
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_.Open(), kLevelBenign);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Invalid Key"});
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "parent.tab key file is invalid. Key must be rebuilt.");
  EXPECT_FALSE(driver_.disk["parent.tab"].keys_damaged);
  parent_.Close();
}

// The quiet open stops at the damaged keys: it shows nothing, rebuilds nothing and records 27
// (kMessageInvalidKey) in LASTERROR.
TEST_F(FileManagerTest, QuietOpenOfDamagedKeysRebuildsNothing) {
  driver_.disk["parent.tab"].keys_damaged = true;
  parent_.LAZYOPEN = 0;
  EXPECT_EQ(parent_.QuietOpen(), kLevelNotify);
  EXPECT_EQ(parent_.ThreadInfo().LASTERROR, 27);
  EXPECT_TRUE(driver_.disk["parent.tab"].keys_damaged);
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

TEST_F(FileManagerTest, FileThatCannotBeCreatedIsFatal) {
  driver_.create_fails = true;
  parent_.LAZYOPEN = 0;
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_.Open(), kLevelFatal);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"File Creation Error"});
  EXPECT_TRUE(runtime_.HaltedWith().has_value());
}

// AddParent leaves id 1 in the buffer, so only the name changes and the insert clashes on KeyId.
// The message names the key by the description it was registered under, and the quiet insert
// records 13 instead.
TEST_F(FileManagerTest, DuplicateKeyNamesTheKey) {
  driver_.disk["parent.tab"];
  parent_.Open();
  AddParent(1, "Acme");
  SetTextField(parent_file_, 2, "Other");
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_.Insert(), kLevelNotify);
  ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Duplicate Key Error"});
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "Adding this record creates a duplicate entry for the key: PAR:KeyId");
  EXPECT_EQ(parent_.QuietInsert(), kLevelNotify);
  EXPECT_EQ(parent_.ThreadInfo().LASTERROR, 13);
  parent_.Close();
}

// The name key orders the records as Alpha, beta, GAMMA, which is not plain byte order (that would
// put GAMMA before beta), so it compares without case. Running past the end stops the loop quietly
// with ATEOF set, and a Previous after that succeeds and clears it.
TEST_F(FileManagerTest, StepsInKeyOrderAndReportsEndQuietly) {
  driver_.disk["parent.tab"];
  parent_.Open();
  AddParent(2, "beta");
  AddParent(1, "Alpha");
  AddParent(3, "GAMMA");
  SetToStart(parent_file_.keys[1]);
  std::vector<std::string> names;
  while (parent_.Next() == kLevelBenign) names.push_back(GetTextField(parent_file_, 2));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));
  EXPECT_EQ(parent_.ThreadInfo().ATEOF, 1);
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
  EXPECT_EQ(parent_.Previous(), kLevelBenign);
  EXPECT_EQ(parent_.ThreadInfo().ATEOF, 0);
  parent_.Close();
}

// A failed fetch of id 8 clears the whole buffer: the id becomes 0 and the name empty, not left
// over from id 7.
TEST_F(FileManagerTest, FetchClearsBufferWhenNotFound) {
  driver_.disk["parent.tab"];
  parent_.Open();
  AddParent(7, "Acme");
  SetLongField(parent_file_, 1, 7);
  SetTextField(parent_file_, 2, "");
  EXPECT_EQ(parent_.Fetch(parent_file_.keys[0]), kLevelBenign);
  EXPECT_EQ(GetTextField(parent_file_, 2), "Acme");
  SetLongField(parent_file_, 1, 8);
  EXPECT_EQ(parent_.Fetch(parent_file_.keys[0]), kLevelNotify);
  EXPECT_EQ(GetLongField(parent_file_, 1), 0);
  EXPECT_EQ(GetTextField(parent_file_, 2), "");
  parent_.Close();
}

// Each round watches and refetches, overwrites the stored name with "Theirs" from another station,
// then changes the buffer. Mode 1 records 6 and mode 2 records 7. Both reload the other version
// into the buffer and show one box, which is why two OK answers are queued before the loop.
TEST_F(FileManagerTest, RecordChangedElsewhereShowsTheOtherVersion) {
  driver_.disk["parent.tab"];
  parent_.Open();
  AddParent(1, "Mine");
  const std::string position = parent_.Position();
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueAnswer(kButtonOk);
  for (int mode : {1, 2}) {
    Watch(parent_file_);
    ASSERT_EQ(parent_.Refetch(position), kLevelBenign);
    std::vector<std::uint8_t> theirs = parent_file_.record;
    std::copy_n("Theirs    ", 10, theirs.begin() + 4);
    driver_.ChangeBehindBack("parent.tab", 1, theirs);
    SetTextField(parent_file_, 2, "Changed");
    EXPECT_EQ(parent_.Update(mode), kLevelNotify);
    EXPECT_EQ(parent_.ThreadInfo().LASTERROR, mode == 2 ? 7 : 6);
    EXPECT_EQ(GetTextField(parent_file_, 2), "Theirs");
  }
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 2u);
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "This record was changed by another station.");
  EXPECT_EQ(runtime_.MessageBoxesShown()[1].request.text.rfind("This record was changed by "
                                                               "another station. Those changes",
                                                               0),
            0u);
  // Watched again: a change now goes through.
  SetTextField(parent_file_, 2, "Final");
  EXPECT_EQ(parent_.Update(), kLevelBenign);
  parent_.Close();
}

// The state is pushed while positioned on id 1. QuietNext then runs to the end of the file, and
// popping with restore_buffer brings back both the buffer and the position.
TEST_F(FileManagerTest, PushAndPopRestoreBufferAndSequence) {
  driver_.disk["parent.tab"];
  parent_.Open();
  AddParent(1, "a");
  AddParent(2, "b");
  AddParent(3, "c");
  SetToStart(parent_file_.keys[0]);
  ASSERT_EQ(parent_.Next(), kLevelBenign);
  const std::int32_t state = parent_.PushFileState();
  while (parent_.QuietNext() == kLevelBenign) {
  }
  parent_.PopFileState(state, true);
  EXPECT_EQ(GetLongField(parent_file_, 1), 1);
  ASSERT_EQ(parent_.Next(), kLevelBenign);
  EXPECT_EQ(GetLongField(parent_file_, 1), 1) << "the saved position is read again";
  parent_.Close();
}

// ---- auto-numbering ----

class AutoNumberTest : public ManagerTest {
 protected:
  // The keys are registered again with an auto-numbered component: component 1 of the parent key,
  // component 2 of the child key, so child numbers depend on the component before them.
  void SetUp() override {
    ManagerTest::SetUp();
    driver_.disk["parent.tab"];
    driver_.disk["child.tab"];
    parent_.KEYS->clear();
    parent_.RegisterKey(parent_file_.keys[0], "PAR:KeyId", 1);
    child_.KEYS->clear();
    child_.RegisterKey(child_file_.keys[0], "CHI:KeyParent", 2);
    parent_.Open();
    child_.Open();
  }
  void TearDown() override {
    child_.Close();
    parent_.Close();
    ManagerTest::TearDown();
  }
  // PrepareRecord numbers the record before the name is set, and Insert completes it, so the
  // returned id is the one PrepareRecord assigned.
  std::int32_t InsertParent(std::string_view name) {
    EXPECT_EQ(parent_.PrepareRecord(), kLevelBenign);
    SetTextField(parent_file_, 2, name);
    EXPECT_EQ(parent_.Insert(), kLevelBenign);
    return GetLongField(parent_file_, 1);
  }
  // The parent id has to be in the buffer before numbering, and PrepareRecord(true) keeps it
  // there, so the number is counted within that parent.
  std::int32_t InsertChild(std::int32_t parent_id) {
    ClearRecord(child_file_.layout, child_.BUFFER);
    SetLongField(child_file_, 2, parent_id);
    EXPECT_EQ(child_.PrepareRecord(true), kLevelBenign);
    EXPECT_EQ(child_.Insert(), kLevelBenign);
    return GetLongField(child_file_, 1);
  }
};

// After each completed insert AUTOINCDONE drops back to 0. The plain insert of 40 goes through a
// key with no numbered component and HASAUTOINC cleared, and the next number is then 40 + 1 = 41.
TEST_F(AutoNumberTest, SingleComponentKeyCountsFromOne) {
  EXPECT_EQ(InsertParent("a"), 1);
  EXPECT_EQ(InsertParent("b"), 2);
  EXPECT_EQ(parent_.ThreadInfo().AUTOINCDONE, 0);
  SetLongField(parent_file_, 1, 40);
  SetTextField(parent_file_, 2, "c");
  parent_.KEYS->clear();  // a plain insert of a chosen number
  parent_.RegisterKey(parent_file_.keys[0], "PAR:KeyId");
  parent_.HASAUTOINC = 0;
  ASSERT_EQ(parent_.Insert(), kLevelBenign);
  parent_.KEYS->clear();
  parent_.RegisterKey(parent_file_.keys[0], "PAR:KeyId", 1);
  EXPECT_EQ(InsertParent("d"), 41) << "the next number follows the highest";
  EXPECT_EQ(driver_.disk["parent.tab"].records.size(), 4u);
}

// The numbers restart for each parent value: 7 gets 1, 2 and later 3, while 3 and 9 each start
// again at 1.
TEST_F(AutoNumberTest, SeveralComponentsRestartPerPrefix) {
  EXPECT_EQ(InsertChild(7), 1);
  EXPECT_EQ(InsertChild(7), 2);
  EXPECT_EQ(InsertChild(3), 1);
  EXPECT_EQ(InsertChild(9), 1);
  EXPECT_EQ(InsertChild(7), 3);
  EXPECT_EQ(InsertChild(3), 2);
}

// PrepareRecord already adds a record to disk and sets AUTOINCDONE. UndoAutoNumber with no
// relation manager deletes that record again and clears the flag.
TEST_F(AutoNumberTest, UndoRemovesThePreAddedRecord) {
  ASSERT_EQ(parent_.PrepareRecord(), kLevelBenign);
  EXPECT_EQ(driver_.disk["parent.tab"].records.size(), 1u);
  EXPECT_EQ(parent_.ThreadInfo().AUTOINCDONE, 1);
  EXPECT_EQ(parent_.UndoAutoNumber(nullptr), kLevelBenign);
  EXPECT_TRUE(driver_.disk["parent.tab"].records.empty());
  EXPECT_EQ(parent_.ThreadInfo().AUTOINCDONE, 0);
}

// After kAutoNumberAttempts (3) failed adds the user is asked once; Yes starts a new series, whose
// third add succeeds once the other two failures are used up.
TEST_F(AutoNumberTest, ThreeFailuresAskAndYesStartsAFreshSeries) {
  driver_.failing_adds = 5;  // three fail, the question, two more fail, then success
  runtime_.QueueAnswer(kButtonYes);
  EXPECT_EQ(parent_.AssignAutoNumber(), kLevelBenign);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Auto Increment Error"});
  EXPECT_EQ(driver_.failing_adds, 0);

  // The first call left AUTOINCDONE set, so it is cleared here to make the second call number a
  // fresh record.
  parent_.ThreadInfo().AUTOINCDONE = 0;
  driver_.failing_adds = 3;
  runtime_.QueueAnswer(kButtonNo);
  // With No, the call gives up after the three failures. The failure count is then spent, so the
  // quiet call right after succeeds.
  EXPECT_EQ(parent_.AssignAutoNumber(), kLevelNotify);
  EXPECT_EQ(BoxTitles().size(), 2u);
  EXPECT_EQ(parent_.QuietAssignAutoNumber(), kLevelBenign);
}

}  // namespace
}  // namespace ordilan::testing
