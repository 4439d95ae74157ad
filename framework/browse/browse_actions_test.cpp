// What the user does to a browse list through its window: the popup menu "Browse Actions" and
// what each item does, the list's keys, the buttons, query by example, toolbar navigation left
// pending by a form.
#include <gtest/gtest.h>

#include "framework/browse/browse_manager.h"
#include "framework/browse/testing_browse_fixture.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace ordilan::testing {
namespace {

using Names = std::vector<std::string>;

// Each test starts with ten companies, A to J, the select and query buttons set and the list keys
// registered.
class BrowseActionsTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    AddCompanies({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
    InitBrowse();
    browse_.SELECTCONTROL = kSelectButton;
    browse_.QUERYCONTROL = kQueryButton;
    window_.ERRORS = &errors_;
    browse_.RegisterListKeys();
    // Records the buffer's company on every call and answers completed only for a delete that
    // relations_.Delete(false) accepts at kLevelBenign; every other request is cancelled.
    window_.update = [this](std::uint8_t request) {
      seen.push_back(GetTextField(file_, kCompany));
      return request == kRequestDelete && relations_.Delete(false) == kLevelBenign
                 ? std::uint8_t{kResponseCompleted}
                 : std::uint8_t{kResponseCancelled};
    };
  }

  // Runs the window's event loop over the queued actions, then closes it.
  void RunWindow() {
    runtime_.QueueCloseWindow();
    window_.EventLoop();
  }

  Names seen;  // the company in the buffer at each call of the update procedure
};

TEST_F(BrowseActionsTest, ThePopupOffersTheBrowsesButtonsInOrder) {
  Names texts;
  for (const PopupItem& item : *browse_.POPUP->POPUPITEMS) texts.push_back(item.TEXT);
  EXPECT_EQ(texts, (Names{"!&Insert", "!&Change", "!&Delete", "-", "!&Query", "!&Select"}));
}

// Row 2 is B, so change and delete see B, while insert starts from an empty buffer; only the
// delete completes, leaving 9 records.
TEST_F(BrowseActionsTest, EachPopupItemActsOnTheRowUnderTheMouse) {
  const struct {
    const char* item;
    std::vector<std::uint8_t> requests;
    Names seen;
  } cases[] = {
      {"&Change", {kRequestChange}, {"B"}},
      {"&Delete", {kRequestDelete}, {"B"}},
      {"&Insert", {kRequestInsert}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    window_.requests.clear();
    seen.clear();
    runtime_.QueueClick(kList, 2, kMouseRightUp);
    runtime_.QueueMenuChoice(c.item);
    RunWindow();
    EXPECT_EQ(window_.requests, c.requests);
    EXPECT_EQ(seen, c.seen);
    // RunWindow closes the window, so each case reopens it, rebinds the list to the queue,
    // restores the visible rows and registers the keys again before the next case.
    window_id_ = runtime_.OpenDefinition(definition_, WindowBindings().BindList(kList, &queue_));
    runtime_.SetListVisibleRows(window_id_, kList, kVisibleRows);
    window_.SetWindow(window_id_);
    browse_.RegisterListKeys();
  }
  EXPECT_EQ(Records(file_), 9) << "B was deleted";
}

// The delete key reaches kRequestDelete through the delete button's accepted event, not directly.
TEST_F(BrowseActionsTest, ListKeysInsertChangeDeleteAndDoubleClick) {
  const struct {
    int key;
    bool selecting;
    std::vector<std::uint8_t> requests;
  } cases[] = {
      {kInsertKey, false, {kRequestInsert}},
      {kCtrlEnter, false, {kRequestChange}},
      {kMouseLeftDouble, false, {kRequestChange}},
      {kDeleteKey, false, {kRequestDelete}},  // through the delete button's accepted event
      {kMouseLeftDouble, true, {}},           // selecting: the select button, not a change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    window_.requests.clear();
    browse_.SELECTING = c.selecting;
    if (c.key == kMouseLeftDouble) {
      runtime_.QueueClick(kList, 1, kMouseLeftDouble);
    } else {
      runtime_.QueueKey(kList, c.key);
    }
    RunWindow();
    EXPECT_EQ(window_.requests, c.requests);
    window_id_ = runtime_.OpenDefinition(definition_, WindowBindings().BindList(kList, &queue_));
    runtime_.SetListVisibleRows(window_id_, kList, kVisibleRows);
    window_.SetWindow(window_id_);
    browse_.RegisterListKeys();
  }
}

// Ctrl+Enter normally asks for a change, but with no rows there is nothing to change, so an insert
// is requested instead.
TEST_F(BrowseActionsTest, AKeyOnAnEmptyListStartsAnInsert) {
  ASSERT_EQ(manager_.Open(), kLevelBenign);
  Empty(file_);
  runtime_.QueueKey(kList, kCtrlEnter);
  RunWindow();
  EXPECT_EQ(browse_.Rows(), 0);
  EXPECT_EQ(window_.requests, (std::vector<std::uint8_t>{kRequestInsert}));
  manager_.Close();
}

// Only the final state is checked: the list ends on its last page, G to J, with the highlight one
// row above the bottom.
TEST_F(BrowseActionsTest, ScrollEventsOfTheWindowMoveTheList) {
  runtime_.QueueScroll(kList, kEventPageDown);
  runtime_.QueueScroll(kList, kEventScrollDown);
  runtime_.QueueThumbDrag(kList, 100);
  runtime_.QueueScroll(kList, kEventScrollUp);
  RunWindow();
  EXPECT_EQ(Page(), (Names{"G", "H", "I", "J"}));
  EXPECT_EQ(Highlighted(), "I");
}

// Selecting row 3 both moves CURRENTCHOICE and loads C into the file buffer.
TEST_F(BrowseActionsTest, ANewSelectionMovesTheHighlightAndFillsTheBuffer) {
  runtime_.QueueSelectRow(kList, 3);
  RunWindow();
  EXPECT_EQ(browse_.CURRENTCHOICE, 3);
  EXPECT_EQ(GetTextField(file_, kCompany), "C");
}

// The form leaves kToolbarDown pending on its first call only, so Ask moves from A to B, asks the
// form a second time, then stops with the pending request cleared to 0.
TEST_F(BrowseActionsTest, APendingToolbarRequestOfTheFormMovesAndAsksAgain) {
  browse_.ResetOrdering(false);
  int calls = 0;
  window_.update = [&](std::uint8_t request) {
    seen.push_back(GetTextField(file_, kCompany));
    // The first form leaves "save and go to the next record" pending; the second does not.
    if (++calls == 1) toolbar_request_ = kToolbarDown;
    (void)request;
    return std::uint8_t{kResponseCancelled};
  };
  browse_.Ask(kRequestChange);
  EXPECT_EQ(seen, (Names{"A", "B"}));
  EXPECT_EQ(toolbar_request_, 0);
  EXPECT_EQ(Highlighted(), "B");

  seen.clear();
  calls = 0;
  std::vector<std::uint8_t> requests;
  // After an insert, the same pending toolbar request leads to another insert rather than to
  // moving to a row.
  window_.update = [&](std::uint8_t request) {
    requests.push_back(request);
    if (++calls == 1) toolbar_request_ = kToolbarDown;  // after an insert: another insert
    return std::uint8_t{kResponseCancelled};
  };
  browse_.Ask(kRequestInsert);
  EXPECT_EQ(requests, (std::vector<std::uint8_t>{kRequestInsert, kRequestInsert}));
}

// A query whose form the test answers.
class ScriptedQuery : public QueryByExample {
 public:
  bool Ask() override {
    Columns()[0].VALUE = value;
    return true;
  }
  std::string value;
};

// With QUERYSHARED the filter for C follows the switch to the company-rates order, leaving 1 row;
// without it that order shows an unfiltered page of 4.
TEST_F(BrowseActionsTest, LocateRunsTheQueryAndNarrowsEverySortOrderWhenShared) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "current order only");
    ScriptedQuery query;
    query.Init(nullptr, nullptr, &runtime_);
    query.AddColumn("UPPER(DAT:COMPANY)", "Company", "s20", true, true);
    browse_.QUERY = &query;
    browse_.QUERYSHARED = shared;
    browse_.AddOrdering(nullptr, &Key(kKeyCompanyRates));
    browse_.ResetOrdering(false);
    query.value = "c";
    browse_.HandleLocate();
    EXPECT_EQ(Page(), (Names{"C"}));
    std::string text;
    ASSERT_TRUE(browse_.BuildFilterText(text));
    EXPECT_EQ(text, "((UPPER(DAT:COMPANY) = 'C'))");
    browse_.SwitchOrdering(2, false);
    EXPECT_EQ(Page().size(), shared ? 1u : 4u);
    browse_.SwitchOrdering(1, false);
    browse_.QUERY = nullptr;
    // Both orderings' query filters are cleared so the next pass starts unfiltered.
    query.Kill();
    browse_.DefineFilter("", QueryByExample::kFilterId);
    browse_.ChooseOrdering(2);
    browse_.DefineFilter("", QueryByExample::kFilterId);
    browse_.ChooseOrdering(1);
  }
}

}  // namespace
}  // namespace ordilan::testing
