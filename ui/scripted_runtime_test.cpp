/*
 * Tests ScriptedRuntime, which plays actions queued ahead of time (presses, typing, keys, list
 * scrolls, menu and message-box answers) against windows opened from a DefinitionRegistry and
 * hands the resulting events out through Accept. When a script does not fit the window, it reports
 * through a failure handler instead of hanging. The fixture registers one form, binds two entries,
 * a check box and a queue to it, and collects every failure message. RunLoop calls Accept until
 * kEventNone and keeps only the events the tests compare, while the optional on_event_ hook acts
 * on each event as a program's handler would. Each test queues its actions, runs the loop, then
 * checks the events, the bound variables and the runtime's records of what it showed.
 */
#include "ui/scripted_runtime.h"

#include <gtest/gtest.h>

#include "runtime/queue.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// A form: two entries, OK and Cancel, a sheet with two tabs and a list on the second.
constexpr int kName = 1;
constexpr int kCount = 2;
constexpr int kOk = 3;
constexpr int kCancel = 4;
constexpr int kSheet = 5;
constexpr int kTab1 = 6;
constexpr int kTab2 = 7;
constexpr int kList = 8;
// The check box sits on the first tab and the list on the second, so at opening the check box
// counts as visible and the list does not.
constexpr int kCheck = 9;

// Registers under module "test$form" and name "P1$WINDOW", the pair that Open and OpenWindow look
// up. Tests that Add a changed copy under the same names get that copy from the next Open.
WindowDefinition Form() {
  WindowDefinition form;
  form.module = "test$form";
  form.name = "P1$WINDOW";
  form.title = "Form";
  form.place = {0, 0, 200, 150};
  // The order here is the focus order the tests trace: name, count, OK, Cancel, then the sheet.
  // The accept-all pass also visits the entries and the check box in this order. The check box
  // stores its check_value 7 when ticked and 0 when cleared.
  form.controls = {
      {.number = kName, .type = ControlType::kEntry, .place = {10, 10, 80, 10}, .picture = "@s10"},
      {.number = kCount, .type = ControlType::kEntry, .place = {10, 24, 40, 10}, .picture = "@n3"},
      {.number = kOk, .type = ControlType::kButton, .text = "OK", .flags = kControlDefault},
      {.number = kCancel,
       .type = ControlType::kButton,
       .text = "Cancel",
       .flags = kControlStandardCancel},
      {.number = kSheet, .type = ControlType::kSheet, .place = {0, 40, 200, 100}},
      {.number = kTab1, .type = ControlType::kTab, .text = "One", .parent = kSheet},
      {.number = kTab2, .type = ControlType::kTab, .text = "Two", .parent = kSheet},
      {.number = kList,
       .type = ControlType::kList,
       .place = {4, 50, 190, 60},  // a heading and five rows
       .list_format = "80L~Item~@s10@",
       .parent = kTab2},
      {.number = kCheck,
       .type = ControlType::kCheck,
       .text = "&Paid",
       .parent = kTab1,
       .check_value = 7},
  };
  return form;
}

// Owns one registry, one runtime and the variables and queue that Open binds, so every test starts
// from a fresh window with an empty script.
class ScriptedRuntimeTest : public ::testing::Test {
 protected:
  // Wraps the storage members as typed values: a 10-byte string that matches the "@s10" picture, a
  // 4-byte long and a one-byte value. The list queue has one 10-byte string field at offset 0 in a
  // 10-byte record.
  ScriptedRuntimeTest()
      : name_(MakeValueRef(TypeCode::kString, name_storage_, sizeof name_storage_)),
        count_(MakeValueRef(TypeCode::kLong, &count_storage_, sizeof count_storage_)),
        paid_(MakeValueRef(TypeCode::kByte, &paid_storage_, sizeof paid_storage_)),
        items_(RecordLayout{{{TypeCode::kString, 0, 10, "ITEM", "@s10"}}, 10}) {
    definitions_.Add(Form());
    // Blanks the name, so the required-name test sees its value refused until something is typed.
    name_->Clear();
    // Failures are only collected here; each test asserts on how many arrived and on a piece of
    // the text.
    runtime_.SetFailureHandler(
        [this](const std::string& message) { failures_.push_back(message); });
  }

  // Binds by control number. The count entry gets count_, which the form's own definition does not
  // give it.
  WindowId Open() {
    return runtime_.OpenWindow("test$form", "P1$WINDOW",
                               WindowBindings()
                                   .Bind(kName, name_.get())
                                   .Bind(kCount, count_.get())
                                   .Bind(kCheck, paid_.get())
                                   .BindList(kList, &items_));
  }

  // Accepts until the window closes (or `limit` events), returning what came.
  std::vector<Event> RunLoop(WindowId window, int limit = 100) {
    std::vector<Event> events;
    // Accept answers kEventNone once the window has closed or the runtime has stopped, and that
    // ends the loop. `limit` caps the number of events, so a script that never closes still
    // returns.
    for (Event event = runtime_.Accept(window); event.code != kEventNone && limit-- > 0;
         event = runtime_.Accept(window)) {
      // Drops the window-level events other than these kinds, such as those sent at opening, so
      // the expectations list only what the script caused. Control events are always kept.
      if (!IsWindowEvent(event.code) || event.code == kEventCompleted ||
          event.code == kEventCloseWindow || event.code == kEventTimer ||
          event.code >= kEventUser) {
        events.push_back(event);
      }
      // The hook sees every event, including the ones filtered out above, after it has been
      // recorded.
      if (on_event_) on_event_(event);
    }
    return events;
  }

  // Clears the record buffer first so that no field of the previous item carries over into this
  // one.
  void AddItem(const std::string& text) {
    items_.ClearBuffer();
    items_.BufferField(0)->SetText(text);
    items_.Append();
  }

  DefinitionRegistry definitions_;
  // Declared after definitions_, so the registry exists before the runtime stores its address.
  ScriptedRuntime runtime_{&definitions_};
  std::vector<std::string> failures_;
  // Declared before the ValueRefs, so the storage is zeroed before the constructor's initializer
  // list wraps it.
  char name_storage_[10] = {};
  std::int32_t count_storage_ = 0;
  std::uint8_t paid_storage_ = 0;
  std::unique_ptr<ValueRef> name_;
  std::unique_ptr<ValueRef> count_;
  std::unique_ptr<ValueRef> paid_;
  Queue items_;
  // Empty unless a test sets it; RunLoop checks for that before calling it.
  std::function<void(const Event&)> on_event_;
};

// OK gives Selected then Accepted. After that the window is still open with nothing queued, so the
// runtime reports one failure naming the title "Form" and stops instead of blocking.
TEST_F(ScriptedRuntimeTest, WaitingWithNothingQueuedFailsInsteadOfHanging) {
  const WindowId window = Open();
  ASSERT_NE(window, 0);
  runtime_.QueuePress(kOk);
  const std::vector<Event> events = RunLoop(window);
  EXPECT_EQ(events, (std::vector<Event>{{kEventSelected, kOk}, {kEventAccepted, kOk}}));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("\"Form\" waits for an event"), std::string::npos) << failures_[0];
  // Stopped is sticky: every later call answers at once without queuing anything or reporting
  // again.
  EXPECT_TRUE(runtime_.Stopped());
  // Once stopped, everything answers at once: no second failure, no hang.
  EXPECT_EQ(runtime_.Accept(window).code, kEventNone);
  // Answered as Escape would: a question is declined.
  EXPECT_EQ(runtime_.ShowMessageBox({"Q", "?", MessageIcon::kQuestion, kButtonYes | kButtonNo}),
            kButtonNo);
  EXPECT_EQ(runtime_.PopupMenu(window, "A|B"), 0);
  EXPECT_EQ(failures_.size(), 1u);
}

// A name that the registry lacks and a definition with two controls numbered kName both make
// opening return 0.
TEST_F(ScriptedRuntimeTest, UnknownDefinitionsAndRepeatedNumbersDoNotOpen) {
  EXPECT_EQ(runtime_.OpenWindow("test$form", "P1$NOSUCH"), 0);
  WindowDefinition twice = Form();
  // Control 1 (kCount) now shares number 1 with the name entry.
  twice.controls[1].number = kName;
  EXPECT_EQ(runtime_.OpenDefinition(twice), 0);
}

// Each case gets its own registry, runtime and failure list, so a failure in one case cannot spill
// into the next. The six actions name, in turn, a missing control, a button as if it were an
// entry, a list on the hidden tab, a timer never set, a title that is not "Form", and an entry
// given as a tab.
TEST_F(ScriptedRuntimeTest, ActionsThatDoNotFitTheWindowFail) {
  struct Case {
    std::function<void(ScriptedRuntime&)> queue;
    const char* expected;
  };
  const Case kCases[] = {
      {[](ScriptedRuntime& rt) { rt.QueuePress(99); }, "has no control 99"},
      {[](ScriptedRuntime& rt) { rt.QueueType(kOk, "x"); }, "not an editable entry"},
      {[](ScriptedRuntime& rt) { rt.QueueSelectRow(kList, 1); }, "not visible"},
      {[](ScriptedRuntime& rt) { rt.QueueTimerTicks(1); }, "no timer running"},
      {[](ScriptedRuntime& rt) { rt.QueueExpectTitle("Other"); }, "expected window \"Other\""},
      {[](ScriptedRuntime& rt) { rt.QueueChooseTab(kSheet, kName); }, "is not a tab of sheet"},
  };
  for (const Case& c : kCases) {
    DefinitionRegistry definitions;
    definitions.Add(Form());
    ScriptedRuntime runtime(&definitions);
    std::vector<std::string> failures;
    runtime.SetFailureHandler([&](const std::string& message) { failures.push_back(message); });
    const WindowId window = runtime.OpenWindow("test$form", "P1$WINDOW");
    c.queue(runtime);
    // Pumps Accept until the failed action stops the runtime; no events are looked at.
    while (runtime.Accept(window).code != kEventNone) {
    }
    ASSERT_EQ(failures.size(), 1u) << c.expected;
    EXPECT_NE(failures[0].find(c.expected), std::string::npos) << failures[0];
  }
}

// Two queued closes: the hook skips the default handling of the first, so only the second actually
// closes the window.
TEST_F(ScriptedRuntimeTest, CloseIsDefaultProcessingThatAHandlerCanSkip) {
  const WindowId window = Open();
  runtime_.QueueCloseWindow();
  runtime_.QueueCloseWindow();
  int closes = 0;
  on_event_ = [&](const Event& event) {
    // `++closes == 1` holds only on the first close, so the second one keeps its default handling.
    if (event.code == kEventCloseWindow && ++closes == 1) runtime_.SkipDefault(window);
  };
  RunLoop(window);
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(runtime_.IsOpen(window));
  EXPECT_TRUE(failures_.empty());
}

// QueueTypeWithoutAccepting leaves the text unstored until the focus moves. Pressing OK therefore
// first accepts the name, then selects and accepts the count on the way to OK. The hook starts a
// pass on OK, which accepts name, count and check box (not the list on the hidden tab). The pass
// is still in progress at kEventCompleted, and the hook then posts the close.
TEST_F(ScriptedRuntimeTest, AcceptAllPassStoresEveryEntryThenCompletes) {
  const WindowId window = Open();
  runtime_.QueueTypeWithoutAccepting(kName, "Acme");
  runtime_.QueueTypeWithoutAccepting(kCount, "42");
  runtime_.QueuePress(kOk);
  bool in_pass_at_completed = false;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventAccepted && event.control == kOk) runtime_.StartAcceptAll(window);
    if (event.code == kEventCompleted) {
      in_pass_at_completed = runtime_.AcceptAllInProgress(window);
      runtime_.Post(window, kEventCloseWindow);
    }
  };
  const std::vector<Event> events = RunLoop(window);
  // The focus starts on the name; leaving an entry that was typed into accepts it.
  const std::vector<Event> expected = {{kEventAccepted, kName},  {kEventSelected, kCount},
                                       {kEventAccepted, kCount}, {kEventSelected, kOk},
                                       {kEventAccepted, kOk},    {kEventAccepted, kName},
                                       {kEventAccepted, kCount}, {kEventAccepted, kCheck},
                                       {kEventCompleted, 0},     {kEventCloseWindow, 0}};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(in_pass_at_completed);
  // The string variable is padded with spaces to its 10 bytes.
  EXPECT_EQ(name_->GetText(), "Acme      ");
  EXPECT_EQ(count_->GetLong(), 42);
  EXPECT_TRUE(failures_.empty());
}

// Skipping the default handling of kEventCompleted still clears the pass, so the queued close
// arrives next and no second kEventCompleted comes.
TEST_F(ScriptedRuntimeTest, SkippingTheCompletedDefaultStillEndsThePass) {
  const WindowId window = Open();
  runtime_.QueuePress(kOk);
  runtime_.QueueCloseWindow();
  int completed = 0;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventAccepted && event.control == kOk) runtime_.StartAcceptAll(window);
    if (event.code == kEventCompleted && ++completed == 1) runtime_.SkipDefault(window);
  };
  const std::vector<Event> events = RunLoop(window);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(runtime_.AcceptAllInProgress(window));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (Event{kEventCloseWindow, 0}));
  EXPECT_TRUE(failures_.empty());
}

// Trace: the first OK starts pass 1, and the blank required name is rejected. Typing "Acme" is
// then accepted without a Selected event, because the name already has the focus. The second OK
// starts pass 2, which accepts the name and the count. The hook then selects the name, which ends
// the pass before the check box, and posts the close.
TEST_F(ScriptedRuntimeTest, AcceptAllStopsAtARefusedValueOrASelection) {
  WindowDefinition form = Form();
  form.controls[0].flags |= kControlRequired;
  // Replaces the registered form, so Open below gets the required flag.
  definitions_.Add(form);
  const WindowId window = Open();
  runtime_.QueuePress(kOk);
  runtime_.QueueType(kName, "Acme");
  runtime_.QueuePress(kOk);
  int passes = 0;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventAccepted && event.control == kOk) {
      runtime_.StartAcceptAll(window);
      ++passes;
    }
    if (event.code == kEventAccepted && event.control == kCount && passes == 2) {
      runtime_.SelectControl(window, kName);  // a handler stopping the pass
      EXPECT_FALSE(runtime_.AcceptAllInProgress(window));
      runtime_.Post(window, kEventCloseWindow);
    }
  };
  const std::vector<Event> events = RunLoop(window);
  const std::vector<Event> expected = {
      // The blank required name stops the first pass and gets the focus.
      {kEventSelected, kOk},   {kEventAccepted, kOk},    {kEventRejected, kName},
      {kEventAccepted, kName}, {kEventSelected, kOk},    {kEventAccepted, kOk},
      {kEventAccepted, kName}, {kEventAccepted, kCount}, {kEventCloseWindow, 0}};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(failures_.empty());
}

// The alert key is set on the name entry only. The count entry gets the same key with no alert,
// and the first key queued there just moves the focus (Selected kCount). Inside the handler,
// KeyCode reports the alert key; after the loop it reports the last key pressed, F1.
TEST_F(ScriptedRuntimeTest, AlertKeysComeAsAlertEventsWithTheirKeyCode) {
  const WindowId window = Open();
  runtime_.SetAlertKey(window, kName, 255, kCtrlQuote);
  EXPECT_EQ(runtime_.AlertKey(window, kName, 255), kCtrlQuote);
  runtime_.QueueKey(kName, kCtrlQuote);
  runtime_.QueueKey(kCount, kCtrlQuote);  // not registered there: nothing happens
  runtime_.QueueKey(kCount, kF1Key);      // no alert either
  runtime_.QueueCloseWindow();
  std::vector<int> key_codes;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventAlertKey) key_codes.push_back(runtime_.KeyCode());
  };
  const std::vector<Event> events = RunLoop(window);
  EXPECT_EQ(events,
            (std::vector<Event>{
                {kEventAlertKey, kName}, {kEventSelected, kCount}, {kEventCloseWindow, 0}}));
  EXPECT_EQ(key_codes, std::vector<int>{kCtrlQuote});
  EXPECT_EQ(runtime_.KeyCode(), kF1Key);
  // Setting the key to 0 removes it, and the lookup then answers 0.
  runtime_.SetAlertKey(window, kName, 255, 0);
  EXPECT_EQ(runtime_.AlertKey(window, kName, 255), 0);
}

// Trace: Enter in the name accepts it and presses OK without moving the focus. Esc aimed at OK
// first selects OK, then presses Cancel, so the focus stays on OK. The F1 pressed from the hook is
// the window-wide alert and arrives for OK, the focused control. Tab aimed at Cancel selects
// Cancel, then moves on to the sheet.
TEST_F(ScriptedRuntimeTest, KeysWithAMeaningOfTheirOwn) {
  const WindowId window = Open();
  runtime_.QueueTypeWithoutAccepting(kName, "Acme");
  runtime_.QueueKey(kName, kEnterKey);  // accepts the entry, presses the default button
  runtime_.QueueKey(kOk, kEscKey);      // presses the standard cancel button
  runtime_.QueueKey(kCancel, kTabKey);  // on to the next control that takes the focus
  runtime_.QueueCloseWindow();
  runtime_.SetAlertKey(window, 0, 1, kF1Key);  // a window-wide alert
  on_event_ = [&](const Event& event) {
    // A key pressed by the program comes before the queued actions, in the focused control.
    if (event.code == kEventAccepted && event.control == kCancel) {
      runtime_.PressKey(window, kF1Key);
    }
  };
  const std::vector<Event> events = RunLoop(window);
  const std::vector<Event> expected = {{kEventAccepted, kName},  {kEventAccepted, kOk},
                                       {kEventSelected, kOk},    {kEventAccepted, kCancel},
                                       {kEventAlertKey, kOk},    {kEventSelected, kCancel},
                                       {kEventSelected, kSheet}, {kEventCloseWindow, 0}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(name_->GetText(), "Acme      ");
}

// Seven rows with five visible. Choosing tab 2 gives the sheet a kEventNewSelection. After that
// each list action reports the new highlight, which the hook reads: row 3 selected, page down to 7
// (the last row), the thumb dragged to 40 gives 3, and a double click on row 2 selects it and then
// accepts the list.
TEST_F(ScriptedRuntimeTest, ListsShowTheirQueueAndOnlyImmediateListsSendScrollEvents) {
  for (const char* item : {"one", "two", "three", "four", "five", "six", "seven"}) AddItem(item);
  const WindowId window = Open();
  EXPECT_EQ(runtime_.ListVisibleRows(window, kList), 5);
  EXPECT_FALSE(runtime_.IsVisible(window, kList));  // on the second tab
  runtime_.QueueChooseTab(kSheet, kTab2);
  runtime_.QueueSelectRow(kList, 3);
  runtime_.QueueScroll(kList, kEventPageDown);  // a list that scrolls itself moves its highlight
  runtime_.QueueThumbDrag(kList, 40);
  runtime_.QueueClick(kList, 2, kMouseLeftDouble);
  runtime_.QueueCloseWindow();
  std::vector<int> selections;
  int tab_at_close = 0;
  std::string shown_at_close;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventNewSelection && event.control == kList) {
      selections.push_back(runtime_.ListSelection(window, kList));
      // Each Display is recorded in ListRowsShown with all seven rows and the current highlight,
      // which the checks below read from the last record.
      runtime_.Display(window, kList);
    }
    if (event.code == kEventCloseWindow) {
      tab_at_close = runtime_.SelectedTab(window, kSheet);
      shown_at_close = runtime_.ShownText(window, kList);
    }
  };
  const std::vector<Event> events = RunLoop(window);
  EXPECT_EQ(events, (std::vector<Event>{{kEventNewSelection, kSheet},
                                        {kEventSelected, kList},
                                        {kEventNewSelection, kList},
                                        {kEventNewSelection, kList},
                                        {kEventNewSelection, kList},
                                        {kEventNewSelection, kList},
                                        {kEventAccepted, kList},
                                        {kEventCloseWindow, 0}}));
  EXPECT_EQ(selections, (std::vector<int>{3, 7, 3, 2}));
  EXPECT_EQ(tab_at_close, kTab2);
  ASSERT_FALSE(runtime_.ListRowsShown().empty());
  EXPECT_EQ(runtime_.ListRowsShown().back().rows.size(), 7u);
  EXPECT_EQ(runtime_.ListRowsShown().back().rows[6], std::vector<std::string>{"seven"});
  EXPECT_EQ(runtime_.ListRowsShown().back().selection, 2);
  EXPECT_EQ(shown_at_close, "two");
}

// Moving the highlight from program code adds one shown record. Setting the same row again adds
// none.
TEST_F(ScriptedRuntimeTest, AHighlightMovedByTheProgramIsRecordedAsShown) {
  AddItem("one");
  AddItem("two");
  const WindowId window = Open();
  runtime_.QueueEvent(kEventUser);
  runtime_.QueueCloseWindow();
  std::size_t shown_before = 0;
  on_event_ = [&](const Event& event) {
    if (event.code != kEventUser) return;
    shown_before = runtime_.ListRowsShown().size();
    runtime_.SetListSelection(window, kList, 2);
    runtime_.SetListSelection(window, kList, 2);  // no move: nothing new shown
  };
  RunLoop(window);
  ASSERT_EQ(runtime_.ListRowsShown().size(), shown_before + 1);
  EXPECT_EQ(runtime_.ListRowsShown().back().selection, 2);
  EXPECT_EQ(runtime_.ListRowsShown().back().rows.size(), 2u);
}

// With the immediate flag and no parent tab, the list is visible and scrolling only reports
// events. The highlight set to 1 before the loop is still 1 at the close.
TEST_F(ScriptedRuntimeTest, ImmediateListsLeaveScrollingToTheCaller) {
  WindowDefinition form = Form();
  form.Control(kList)->flags |= kControlImmediate;
  form.Control(kList)->parent = 0;
  definitions_.Add(form);
  AddItem("one");
  AddItem("two");
  const WindowId window = Open();
  runtime_.SetListSelection(window, kList, 1);
  runtime_.SetAlertKey(window, kList, 1, kMouseRightUp);
  // Relies on kEventScrollUp through kEventLocate being consecutive codes; the expected list shows
  // the seven of them.
  for (int scroll = kEventScrollUp; scroll <= kEventLocate; ++scroll) {
    runtime_.QueueScroll(kList, scroll);
  }
  runtime_.QueueKey(kList, kCtrlKey | kEndKey);
  runtime_.QueueThumbDrag(kList, 140);
  runtime_.QueueClick(kList, 2, kMouseRightUp);
  runtime_.QueueCloseWindow();
  std::vector<int> thumbs;
  int selection_at_close = 0;
  int mouse_row_at_close = 0;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventScrollDrag) thumbs.push_back(runtime_.ListThumb(window, kList));
    if (event.code == kEventCloseWindow) {
      selection_at_close = runtime_.ListSelection(window, kList);
      mouse_row_at_close = runtime_.ListMouseRow(window, kList);
    }
  };
  const std::vector<Event> events = RunLoop(window);
  const std::vector<Event> expected = {
      {kEventScrollUp, kList},   {kEventScrollDown, kList}, {kEventPageUp, kList},
      {kEventPageDown, kList},   {kEventScrollTop, kList},  {kEventScrollBottom, kList},
      {kEventLocate, kList},     {kEventSelected, kList},   {kEventScrollBottom, kList},
      {kEventScrollDrag, kList}, {kEventAlertKey, kList},   {kEventCloseWindow, 0}};
  // Ctrl+End first gives the list the focus, then reports ScrollBottom. The drag to 140 is
  // reported with the thumb held at 100. The right-up click on row 2 comes as the alert registered
  // for that code, with the mouse row set to 2.
  EXPECT_EQ(events, expected);
  EXPECT_EQ(selection_at_close, 1);  // the list itself never moved
  EXPECT_EQ(thumbs, std::vector<int>{100});
  EXPECT_EQ(mouse_row_at_close, 2);
  EXPECT_EQ(runtime_.KeyCode(), kMouseRightUp);
}

// Answers are taken in order, one per box. An answer the box does not offer fails and is replaced
// by the box's default button, here Cancel. Both boxes are recorded, the refused one included.
TEST_F(ScriptedRuntimeTest, MessageBoxAnswersMustBeOffered) {
  runtime_.QueueAnswer(kButtonNo);
  runtime_.QueueAnswer(kButtonRetry);
  const MessageBoxRequest save{"Save Record", "Do you want to save the changes to this record?",
                               MessageIcon::kExclamation, kButtonYes | kButtonNo | kButtonCancel,
                               kButtonCancel};
  EXPECT_EQ(runtime_.ShowMessageBox(save), kButtonNo);
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(runtime_.ShowMessageBox(save), kButtonCancel);  // Retry is not offered
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("offers no button 16"), std::string::npos);
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 2u);
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.caption, "Save Record");
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.icon, MessageIcon::kExclamation);
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.default_button, kButtonCancel);
}

// Items are numbered in order, skipping the separator and the submenu's heading: Insert 1, Change
// 2, Print 3, Query 4. A choice can be a number or the item text, and 0 is a dismissed menu.
// Choosing the greyed item fails and answers 0. All four menus are recorded.
TEST_F(ScriptedRuntimeTest, PopupMenusAnswerByNumberOrText) {
  const WindowId window = Open();
  const std::string menu = "&Insert|~&Change|-|{More|&Print|&Query}";
  runtime_.QueueMenuChoice(1);
  runtime_.QueueMenuChoice("&Query");
  runtime_.QueueMenuChoice(0);
  EXPECT_EQ(runtime_.PopupMenu(window, menu), 1);
  EXPECT_EQ(runtime_.PopupMenu(window, menu), 4);
  EXPECT_EQ(runtime_.PopupMenu(window, menu), 0);
  EXPECT_TRUE(failures_.empty());
  runtime_.QueueMenuChoice("Change");  // greyed
  EXPECT_EQ(runtime_.PopupMenu(window, menu), 0);
  EXPECT_EQ(failures_.size(), 1u);
  EXPECT_EQ(runtime_.MenusShown().size(), 4u);
}

TEST_F(ScriptedRuntimeTest, TimersTickUntilTheWindowCloses) {
  const WindowId window = Open();
  runtime_.SetTimer(window, 100);
  // Up to 50 ticks are offered at the window's 100 interval. The hook closes the window after 10,
  // so the timer action is left in the script.
  runtime_.QueueTimersUntilClosed(50);
  int ticks = 0;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventTimer && ++ticks == 10) runtime_.Post(window, kEventCloseWindow);
  };
  RunLoop(window);
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(runtime_.PendingActions(), 1u);  // dropped when the next window takes an action
  const WindowId next = Open();
  runtime_.QueueCloseWindow();
  RunLoop(next);
  EXPECT_EQ(runtime_.PendingActions(), 0u);
  EXPECT_TRUE(failures_.empty());
}

// Only five ticks are queued and nothing closes the window, so after the fifth tick the runtime
// reports that the ticks ran out and stops.
TEST_F(ScriptedRuntimeTest, ATimerThatNeverStopsTheWindowFailsAfterItsLimit) {
  const WindowId window = Open();
  runtime_.SetTimer(window, 100);
  runtime_.QueueTimersUntilClosed(5);
  EXPECT_EQ(RunLoop(window).size(), 5u);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("timer events ran out"), std::string::npos);
}

TEST_F(ScriptedRuntimeTest, RegisteredHandlersSeeEventsFirstAndMayConsumeThem) {
  const WindowId window = Open();
  std::vector<Size> sizes;
  const int handle = runtime_.RegisterEventHandler(window, kEventSized, 0, [&](const Event&) {
    sizes.push_back({runtime_.WindowPlace(window).width, runtime_.WindowPlace(window).height});
    // kConsumed keeps the event from Accept, so sized_in_loop counts only the kEventSized posted
    // after the handler was removed.
    return HandlerResult::kConsumed;
  });
  // The minimum size is what turns the 300x100 resize into 300x150.
  runtime_.SetMinSize(window, {200, 150});
  runtime_.QueueResize(300, 100);
  runtime_.QueueEvent(kEventUser + 1);
  runtime_.QueueCloseWindow();
  bool unregistered = false;
  std::vector<int> sized_in_loop;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventUser + 1) {
      runtime_.UnregisterEventHandler(handle);
      unregistered = true;
      runtime_.Post(window, kEventSized);
    }
    if (event.code == kEventSized) sized_in_loop.push_back(event.code);
  };
  runtime_.QueueResize(100, 100);
  RunLoop(window);
  EXPECT_TRUE(unregistered);
  // The opening size and the resize went to the handler; the last one, after it was removed,
  // to the loop. The minimum size held.
  EXPECT_EQ(sizes, (std::vector<Size>{{200, 150}, {300, 150}}));
  EXPECT_EQ(sized_in_loop.size(), 1u);
}

// IsVisible takes the parent chain and the selected tab into account, while IsHidden reports only
// the control's own flag. Hiding the sheet therefore makes the list invisible but not hidden. In
// pixel units this runtime doubles every figure, so {10,10,80,10} reads as {20,20,160,20}, and a
// place set in pixels reads back halved in units.
TEST_F(ScriptedRuntimeTest, PropertiesAndVisibility) {
  const WindowId window = Open();
  EXPECT_EQ(runtime_.TypeOf(window, kSheet), ControlType::kSheet);
  EXPECT_EQ(runtime_.ParentOf(window, kList), kTab2);
  EXPECT_EQ(runtime_.Controls(window).size(), 9u);
  EXPECT_TRUE(runtime_.IsVisible(window, kCheck));
  EXPECT_FALSE(runtime_.IsVisible(window, kList));
  runtime_.SelectTab(window, kSheet, kTab2);
  EXPECT_TRUE(runtime_.IsVisible(window, kList));
  EXPECT_FALSE(runtime_.IsVisible(window, kCheck));
  runtime_.SetHidden(window, kSheet, true);
  EXPECT_FALSE(runtime_.IsVisible(window, kList));
  EXPECT_FALSE(runtime_.IsHidden(window, kList));
  runtime_.SetEnabled(window, kOk, false);
  EXPECT_FALSE(runtime_.IsEnabled(window, kOk));
  runtime_.SetTip(window, kOk, "Save");
  EXPECT_EQ(runtime_.Tip(window, kOk), "Save");
  runtime_.SetPixelUnits(window, true);
  EXPECT_EQ(runtime_.PlaceOf(window, kName), (Place{20, 20, 160, 20}));
  runtime_.SetPlace(window, kName, {40, 40, 100, 20});
  runtime_.SetPixelUnits(window, false);
  EXPECT_EQ(runtime_.PlaceOf(window, kName), (Place{20, 20, 50, 10}));
  const std::vector<Point> shape = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
  runtime_.SetWindowShape(window, shape);
  EXPECT_EQ(runtime_.WindowShape(window), shape);
  // SetCursor returns the cursor it replaced, and the first one is the arrow.
  EXPECT_EQ(runtime_.SetCursor(CursorKind::kWait), CursorKind::kArrow);
  EXPECT_EQ(runtime_.SetCursor(CursorKind::kArrow), CursorKind::kWait);
  // Calls naming what does not exist do nothing.
  runtime_.SetText(window, 99, "x");
  EXPECT_EQ(runtime_.Text(window, 99), "");
  EXPECT_EQ(runtime_.Title(12345), "");
}

TEST_F(ScriptedRuntimeTest, TitlesAreRecordedWhenShown) {
  const WindowId window = Open();
  runtime_.SetTitle(window, "Adding a data Record");  // before the window shows
  runtime_.QueueEvent(kEventUser);
  runtime_.QueueCloseWindow();
  on_event_ = [&](const Event& event) {
    if (event.code == kEventUser) runtime_.SetTitle(window, "Changing a data Record");
  };
  RunLoop(window);
  // The title set before the window showed replaces "Form" in the record. The one set later in the
  // loop is recorded when it is shown.
  EXPECT_EQ(runtime_.TitlesShown(),
            (std::vector<std::string>{"Adding a data Record", "Changing a data Record"}));
}

TEST_F(ScriptedRuntimeTest, CheckBoxesStoreTheirValue) {
  const WindowId window = Open();
  runtime_.QueueToggleCheck(kCheck);
  runtime_.QueueToggleCheck(kCheck);
  runtime_.QueueCloseWindow();
  std::vector<int> values;
  on_event_ = [&](const Event& event) {
    if (event.code == kEventAccepted && event.control == kCheck) values.push_back(paid_->GetLong());
  };
  RunLoop(window);
  // Each toggle stores into paid_ before the accept event arrives: 7 on, then 0 off.
  EXPECT_EQ(values, (std::vector<int>{7, 0}));
}

// Surface clicks are numbered from the base code given to SetSurfaceMouseEvents: left, left-up,
// right and right-up arrive as kEventUser plus 0 through 3. The drag started in the hook is
// remembered for the window.
TEST_F(ScriptedRuntimeTest, SurfaceMouseEventsAndTheDrag) {
  const WindowId window = Open();
  runtime_.SetSurfaceMouseEvents(window, kEventUser);
  for (int code : {kMouseLeft, kMouseLeftUp, kMouseRight, kMouseRightUp}) {
    runtime_.QueueSurfaceClick(code);
  }
  runtime_.QueueCloseWindow();
  on_event_ = [&](const Event& event) {
    if (event.code == kEventUser) runtime_.StartWindowDrag(window);
  };
  const std::vector<Event> events = RunLoop(window);
  EXPECT_EQ(events, (std::vector<Event>{{kEventUser, 0},
                                        {kEventUser + 1, 0},
                                        {kEventUser + 2, 0},
                                        {kEventUser + 3, 0},
                                        {kEventCloseWindow, 0}}));
  EXPECT_TRUE(runtime_.WindowDragStarted(window));
}

// Halt closes the open window, keeps its code and message, and refuses every later open with 0.
// None of this counts as a failure.
TEST_F(ScriptedRuntimeTest, HaltClosesEverythingAndIsRecorded) {
  const WindowId window = Open();
  runtime_.QueueEvent(kEventUser);
  on_event_ = [&](const Event&) { runtime_.Halt(0, "File Access Error"); };
  RunLoop(window);
  EXPECT_FALSE(runtime_.IsOpen(window));
  ASSERT_TRUE(runtime_.HaltedWith().has_value());
  EXPECT_EQ(runtime_.HaltedWith()->first, 0);
  EXPECT_EQ(runtime_.HaltedWith()->second, "File Access Error");
  EXPECT_EQ(Open(), 0);
  EXPECT_TRUE(failures_.empty());
}

// Only the box shown before the halt is recorded. Afterwards boxes are answered without being
// shown (OK for the plain box, Cancel when Cancel is offered), menus answer 0, and only the first
// halt's code and message are kept.
TEST_F(ScriptedRuntimeTest, NothingIsShownAfterAHaltAndASecondHaltIsNotRecorded) {
  runtime_.QueueAnswer(kButtonOk);
  MessageBoxRequest fatal{.caption = "File Access Error", .text = "File (data) could not be opened."};
  EXPECT_EQ(runtime_.ShowMessageBox(fatal), kButtonOk);
  runtime_.Halt(0, "File Access Error");
  // The code that called Halt goes on here, as a program that has ended cannot: it fails again.
  EXPECT_EQ(runtime_.ShowMessageBox(fatal), kButtonOk);
  EXPECT_EQ(runtime_.ShowMessageBox({.caption = "Confirm",
                                     .text = "Delete?",
                                     .buttons = kButtonYes | kButtonNo | kButtonCancel}),
            kButtonCancel);
  EXPECT_EQ(runtime_.PopupMenu(0, "&Open|&Close"), 0);
  runtime_.Halt(3, "Another stop");
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 1u);
  EXPECT_TRUE(runtime_.MenusShown().empty());
  EXPECT_EQ(runtime_.HaltedWith(), (std::pair<int, std::string>{0, "File Access Error"}));
  EXPECT_TRUE(failures_.empty());
}

}  // namespace
}  // namespace ordilan
