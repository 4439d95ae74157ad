// An update form built from a window definition and run by a window manager for insert, change
// and delete requests on a small file; the user's typing and answers come from the scripted
// runtime.
#include <gtest/gtest.h>

#include "framework/window/testing_form_fixture.h"

namespace ordilan::testing {
namespace {

using Queued = std::function<void(ScriptedRuntime&)>;

// One insert scenario. It holds the user's queued input, the expected response, the stored records
// as "id name", and the titles of the message boxes in the order they were shown.
struct InsertCase {
  const char* name;
  Queued user;
  std::uint8_t response;
  std::vector<std::string> stored;
  std::vector<std::string> boxes;
};

// Named by its description (the default printer would dump its bytes, padding included).
void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.name; }

class InsertFormTest : public FormTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertFormTest, RunsAsTheUserAnswers) {
  const InsertCase& c = GetParam();
  // Every case starts with record 1 stored and a cleared buffer, so the insert begins from blank
  // fields.
  StoreParent(1, "one");
  ClearRecord(parent_file_.layout, parent_file_.record);
  c.user(runtime_);
  EXPECT_EQ(RunForm(kRequestInsert), c.response);
  EXPECT_TRUE(form_opened_);
  EXPECT_EQ(StoredParents(), c.stored);
  EXPECT_EQ(BoxTitles(), c.boxes);
  // Every queued action must be used up; anything left over means the form closed early or asked
  // fewer questions than expected.
  EXPECT_EQ(runtime_.PendingActions(), 0u);
}

const InsertCase kInsertCases[] = {
    {"typed and saved with OK",
     [](ScriptedRuntime& rt) {
       // Pressing OK starts the accept-all pass and then completion. With the default INSERTACTION
       // of 2, InsertDone stores the record and closes with kResponseCompleted.
       rt.QueueType(kIdEntry, "7");
       rt.QueueType(kNameEntry, "Acme");
       rt.QueuePress(kOkButton);
     },
     kResponseCompleted,
     {"1 one", "7 Acme"},
     {}},
    {"closed at once: nothing asked, nothing added",
     [](ScriptedRuntime& rt) { rt.QueueCloseWindow(); },
     kResponseCancelled,
     {"1 one"},
     {}},
    {"edited, closed, Save Record answered Yes: saved through the OK path",
     [](ScriptedRuntime& rt) {
       // Under the default CANCELACTION of 3, closing an edited form asks "Save Record". Yes posts
       // an accepted event for OKCONTROL, which saves through the same path as pressing OK.
       rt.QueueType(kIdEntry, "8");
       rt.QueueType(kNameEntry, "Bolt");
       rt.QueueCloseWindow();
       rt.QueueAnswer(kButtonYes);
     },
     kResponseCompleted,
     {"1 one", "8 Bolt"},
     {"Save Record"}},
    {"edited, Cancel pressed, Save Record answered No: discarded",
     [](ScriptedRuntime& rt) {
       rt.QueueType(kNameEntry, "Gone");
       // Pressing Cancel ends in the same close event, and answering No lets the window close
       // without inserting.
       rt.QueuePress(kCancelButton);
       rt.QueueAnswer(kButtonNo);
     },
     kResponseCancelled,
     {"1 one"},
     {"Save Record"}},
    {"Save Record answered Cancel: back in the form, saved later",
     [](ScriptedRuntime& rt) {
       rt.QueueType(kIdEntry, "9");
       rt.QueueCloseWindow();
       // Cancel makes OnCloseEvent return kLevelNotify, so the close is skipped. The typed id
       // survives and is saved with the later name.
       rt.QueueAnswer(kButtonCancel);
       rt.QueueType(kNameEntry, "Late");
       rt.QueuePress(kOkButton);
     },
     kResponseCompleted,
     {"1 one", "9 Late"},
     {"Save Record"}},
    {"a duplicate key keeps the form open with the input",
     [](ScriptedRuntime& rt) {
       // Id 1 already exists, so Insert fails and InsertDone keeps the form open. After the box is
       // dismissed, changing only the id to 2 stores "2 Twin".
       rt.QueueType(kIdEntry, "1");
       rt.QueueType(kNameEntry, "Twin");
       rt.QueuePress(kOkButton);
       rt.QueueAnswer(kButtonOk);
       rt.QueueType(kIdEntry, "2");
       rt.QueuePress(kOkButton);
     },
     kResponseCompleted,
     {"1 one", "2 Twin"},
     {"Duplicate Key Error"}},
};

INSTANTIATE_TEST_SUITE_P(Form, InsertFormTest, ::testing::ValuesIn(kInsertCases),
                         [](const ::testing::TestParamInfo<InsertCase>& info) {
                           // Each case is named by its index in kInsertCases.
                           return std::to_string(info.index);
                         });

TEST_F(FormTest, ChangeWritesTheEditedRecord) {
  StoreParent(1, "one");
  StoreParent(2, "two");
  FetchParent(2);
  runtime_.QueueType(kNameEntry, "deux");
  runtime_.QueuePress(kOkButton);
  EXPECT_EQ(RunForm(kRequestChange), kResponseCompleted);
  EXPECT_EQ(StoredParents(), (std::vector<std::string>{"1 one", "2 deux"}));
  EXPECT_TRUE(BoxTitles().empty());
}

TEST_F(FormTest, ChangeSavedWithoutEditWritesNothing) {
  StoreParent(1, "one");
  RecordingToolbar toolbar;
  // With a toolbar and no navigation pending the unchanged save counts as completed; without a
  // toolbar it does not.
  const std::pair<WindowToolbar*, std::uint8_t> cases[] = {{nullptr, kResponseCancelled},
                                                           {&toolbar, kResponseCompleted}};
  // In the first run there is no toolbar, so an unchanged save skips Update and RESPONSE stays
  // cancelled. In the second run the toolbar is present and no navigation is pending, so the same
  // save answers completed. Neither run writes.
  for (auto [bar, response] : cases) {
    FetchParent(1);
    driver_.calls.clear();
    runtime_.QueuePress(kOkButton);
    EXPECT_EQ(RunForm(kRequestChange, bar), response);
    EXPECT_EQ(std::count(driver_.calls.begin(), driver_.calls.end(), OpCode::kPut), 0);
  }
  // Only the second run attached a toolbar, and its Kill killed it once.
  EXPECT_EQ(toolbar.attached, 1);
  EXPECT_EQ(toolbar.killed, 1);
  // The accept-all pass's accepted events reach the toolbar too.
  EXPECT_EQ(toolbar.buttons, (std::vector<int>{kOkButton, kIdEntry, kNameEntry}));
  EXPECT_TRUE(BoxTitles().empty());
}

TEST_F(FormTest, ChangeClosedWithoutEditClosesSilently) {
  StoreParent(1, "one");
  FetchParent(1);
  // The buffer still equals the saved state, so OnCloseEvent asks nothing.
  runtime_.QueueCloseWindow();
  EXPECT_EQ(RunForm(kRequestChange), kResponseCancelled);
  EXPECT_TRUE(BoxTitles().empty());
}

TEST_F(FormTest, ChangeRefusedBecauseAnotherStationChangedTheRecordStaysOpen) {
  StoreParent(1, "one");
  std::vector<std::uint8_t> theirs = parent_file_.record;
  // This overwrites the 10 name bytes after the 4-byte id, giving the record as another station
  // would write it.
  std::copy_n("theirs    ", 10, theirs.begin() + 4);
  runtime_.QueueType(kNameEntry, "mine");
  runtime_.QueueEvent(kEventUser);  // the other station writes now
  runtime_.QueuePress(kOkButton);
  runtime_.QueueAnswer(kButtonOk);  // "Record Was Not Updated": theirs is shown
  runtime_.QueueCloseWindow();
  runtime_.QueueAnswer(kButtonNo);  // "Save Record": leave it
  // The queued user event makes the fixture rewrite record 1 in the file behind the form's back.
  on_user_event_ = [&] { driver_.ChangeBehindBack("parent.tab", 1, theirs); };
  EXPECT_EQ(RunForm(kRequestChange, nullptr,
                    [&](WindowManager&) {
                      Watch(parent_file_);
                      SetLongField(parent_file_, 1, 1);
                      // Record 1 is fetched inside the run, after the watch is set.
                      ASSERT_EQ(parent_.Fetch(parent_file_.keys[0]), kLevelBenign);
                    }),
            kResponseCancelled);
  // The update is refused and the user is told. Closing then still asks "Save Record"; answering
  // No leaves the other station's record in place.
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Record Was Not Updated", "Save Record"}));
  EXPECT_EQ(StoredParents(), std::vector<std::string>{"1 theirs"});
}

TEST_F(FormTest, DeleteRequestNeverOpensTheForm) {
  const std::pair<int, std::uint8_t> answers[] = {{kButtonNo, kResponseCancelled},
                                                  {kButtonYes, kResponseCompleted}};
  StoreParent(1, "one");
  for (auto [answer, response] : answers) {
    FetchParent(1);
    // The default DELETEACTION of 2 deletes inside PrepareRequest before the form would open. No
    // keeps record 1, and the second run's Yes deletes it.
    runtime_.QueueAnswer(answer);
    EXPECT_EQ(RunForm(kRequestDelete), response);
    EXPECT_FALSE(form_opened_);
  }
  EXPECT_TRUE(StoredParents().empty());
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Confirm Delete", "Confirm Delete"}));
}

TEST_F(FormTest, HistoryKeyRecallsTheLastCompletedFormAcrossCalls) {
  runtime_.QueueType(kIdEntry, "3");
  runtime_.QueueType(kNameEntry, "Acme");
  runtime_.QueuePress(kOkButton);
  // Completion copies the record into the history spans through StoreDitto. Those spans live
  // outside the manager, so Kill's reset of HISTORY does not lose them.
  ASSERT_EQ(RunForm(kRequestInsert), kResponseCompleted);

  ClearRecord(parent_file_.layout, parent_file_.record);
  runtime_.QueueType(kIdEntry, "4");
  // The history key on the name control restores "Acme" from the first run.
  runtime_.QueueKey(kNameEntry, kCtrlQuote);
  runtime_.QueuePress(kOkButton);
  ASSERT_EQ(RunForm(kRequestInsert), kResponseCompleted);
  EXPECT_EQ(StoredParents(), (std::vector<std::string>{"3 Acme", "4 Acme"}));
}

TEST_F(FormTest, ChangesWillBeLostQuestionWhenCancelDiscards) {
  // CANCELACTION 2 (ask, do not save): "Changes will be lost!"; No stays, Yes leaves.
  runtime_.QueueType(kNameEntry, "x");
  runtime_.QueueCloseWindow();
  // With CANCELACTION 2 the save bit is clear, so the warning comes up. No keeps the form open;
  // after Cancel, Yes leaves without saving.
  runtime_.QueueAnswer(kButtonNo);
  runtime_.QueuePress(kCancelButton);
  runtime_.QueueAnswer(kButtonYes);
  EXPECT_EQ(RunForm(kRequestInsert, nullptr, [](WindowManager& w) { w.CANCELACTION = 2; }),
            kResponseCancelled);
  EXPECT_EQ(BoxTitles(),
            (std::vector<std::string>{"Changes will be lost!", "Changes will be lost!"}));
  EXPECT_TRUE(StoredParents().empty());
}

TEST_F(FormTest, CancelActionOneSavesWithoutAsking) {
  runtime_.QueueType(kIdEntry, "5");
  // CANCELACTION 1 posts OK's accepted event without asking, so id 5 is stored with a blank name.
  runtime_.QueueCloseWindow();
  EXPECT_EQ(RunForm(kRequestInsert, nullptr, [](WindowManager& w) { w.CANCELACTION = 1; }),
            kResponseCompleted);
  EXPECT_EQ(StoredParents(), std::vector<std::string>{"5 "});
  EXPECT_TRUE(BoxTitles().empty());
}

TEST_F(FormTest, AddAnotherKeepsTheFormOpenAndAnswersCompleted) {
  runtime_.QueueType(kIdEntry, "1");
  runtime_.QueueType(kNameEntry, "first");
  runtime_.QueuePress(kOkButton);
  runtime_.QueueAnswer(kButtonYes);  // "Record Added": add another
  runtime_.QueueType(kIdEntry, "2");
  runtime_.QueueType(kNameEntry, "second");
  runtime_.QueuePress(kOkButton);
  runtime_.QueueAnswer(kButtonYes);
  runtime_.QueueCloseWindow();  // the fresh third record is untouched: no question
  // INSERTACTION 4 asks "Record Added" after each insert, and Yes leads to AddAnother. Closing the
  // untouched third record asks nothing. LASTINSERTEDPOSITION is set, so the run still answers
  // completed and refetches record 2.
  EXPECT_EQ(RunForm(kRequestInsert, nullptr, [](WindowManager& w) { w.INSERTACTION = 4; }),
            kResponseCompleted);
  EXPECT_EQ(StoredParents(), (std::vector<std::string>{"1 first", "2 second"}));
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Record Added", "Record Added"}));
  // The caller sees the last record added.
  EXPECT_EQ(GetTextField(parent_file_, 2), "second");
}

}  // namespace
}  // namespace ordilan::testing
