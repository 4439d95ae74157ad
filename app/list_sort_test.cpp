// Sorting the main list on the scripted runtime: each step is one run of the program (a restart),
// so every step also shows that the order chosen in the run before came back at the start.
#include "app/list_sort.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/main_window.h"
#include "app/testing_app_fixture.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

// Stores three records whose order differs for every column, so each sort order shows up as its
// own row sequence of companies.
class ListSortTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Record order: mango, Apple, banana. Every column sorts them differently.
    Store({"mango", "2", "carol", "", "c.example", "no"});
    // Record fields run company, rates, userid, password, ref URL, check received, while the list
    // shows check received in column 5 and ref URL in column 6.
    Store({"Apple", "3", "alice", "", "b.example", "yes"});
    Store({"banana", "1", "bob", "", "a.example", "maybe"});
  }

  std::vector<std::string> Companies(const ShownListRows& shown) const {
    std::vector<std::string> companies;
    for (const auto& row : shown.rows) companies.push_back(row.at(0));
    return companies;
  }
  // The first list with rows shown from the `from`-th on.
  const ShownListRows* FirstFilled(std::size_t from) const {
    // Lists shown before `from` belong to earlier runs; the first filled one after them is the
    // load at this run's start, before any action.
    const auto& shown = runtime_.ListRowsShown();
    for (std::size_t i = from; i < shown.size(); ++i) {
      if (!shown[i].rows.empty()) return &shown[i];
    }
    return nullptr;
  }
};

TEST_F(ListSortTest, HeadingsKeysAndThePopupSortAndTheOrderComesBackAfterARestart) {
  using Order = std::vector<std::string>;
  struct Step {
    const char* what;
    std::function<void(ScriptedRuntime&)> act;
    Order order;
    ListSortMark mark;
    const char* key_label;
    const char* descending;
  };
  const Order record_order = {"mango", "Apple", "banana"};
  const Step steps[] = {
      {"heading Company", [](ScriptedRuntime& ui) { ui.QueueHeadingClick(kMainList, 1); },
       {"Apple", "banana", "mango"}, {1, false}, "DAT:KEYCOMPANY", "0"},
      {"heading Company again, after the restart",
       [](ScriptedRuntime& ui) { ui.QueueHeadingClick(kMainList, 1); },
       {"mango", "banana", "Apple"}, {1, true}, "DAT:KEYCOMPANY", "1"},
      {"Ctrl+2", [](ScriptedRuntime& ui) { ui.QueueKey(kMainList, kCtrlKey | '2'); },
       {"banana", "mango", "Apple"}, {2, false}, "DAT:KEYRATES", "0"},
      {"heading Ref URL (column 6, the key on field 5)",
       [](ScriptedRuntime& ui) { ui.QueueHeadingClick(kMainList, 6); },
       {"banana", "Apple", "mango"}, {6, false}, "DAT:KEYREFURL", "0"},
      {"Ctrl+5 twice", [](ScriptedRuntime& ui) {
         // The first Ctrl+5 sorts by check received rising (maybe, no, yes: banana, mango, Apple);
         // the second hits the same column and turns it round to Apple, mango, banana.
         ui.QueueKey(kMainList, kCtrlKey | '5');
         ui.QueueKey(kMainList, kCtrlKey | '5');
       },
       {"Apple", "mango", "banana"}, {5, true}, "DAT:KEYRECEIVEDCHECK", "1"},
      {"popup record order", [](ScriptedRuntime& ui) {
         ui.QueueClick(kMainList, 1, kMouseRightUp);
         // Choosing record order clears the heading mark and leaves an empty SortKey.
         ui.QueueMenuChoice("0 Record order");
       },
       record_order, {}, "", "0"},
      {"Ctrl+0 stays in record order", [](ScriptedRuntime& ui) {
         // Ctrl+0 while already in record order changes nothing, and the empty key is written
         // again.
         ui.QueueKey(kMainList, kCtrlKey | '0');
       },
       record_order, {}, "", "0"},
  };
  // The first run starts from no remembered order, so its opening list must be in record order.
  Order previous = record_order;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Counting the lists shown so far marks where this run's lists begin.
    const std::size_t from = runtime_.ListRowsShown().size();
    step.act(runtime_);
    runtime_.QueuePress(kMainExit);
    EXPECT_EQ(Newscreen(), kResponseCancelled);
    const ShownListRows* first = FirstFilled(from);
    ASSERT_NE(first, nullptr);
    // The run's first filled list proves that the previous step's remembered key and direction
    // were chosen again at start.
    EXPECT_EQ(Companies(*first), previous) << "the order of the run before";
    // The last list shown is the one after the step's action.
    const ShownListRows& last = runtime_.ListRowsShown().back();
    EXPECT_EQ(Companies(last), step.order);
    EXPECT_EQ(last.sort_mark, step.mark);
    EXPECT_EQ(AppSettings.ReadValue("List", "SortKey"), step.key_label);
    EXPECT_EQ(AppSettings.ReadValue("List", "SortDescending"), step.descending);
    previous = step.order;
  }
  // Sorting only touches the browse and the settings file, so the three records stay as stored.
  EXPECT_EQ(Stored().size(), 3u) << "sorting writes nothing to the file";
}

TEST_F(ListSortTest, TheSortSubmenuChecksTheCurrentOrder) {
  runtime_.QueueHeadingClick(kMainList, 3);
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice(0);
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Newscreen(), kResponseCancelled);
  ASSERT_FALSE(runtime_.MenusShown().empty());
  const std::string& menu = runtime_.MenusShown().back();
  // In the menu text, "-" marks an unchecked item and "+" the checked one; after the Userid
  // heading click, only item 3 carries "+".
  EXPECT_NE(menu.find("{Sort &by|-&0 Record order|-&1 Company|"), std::string::npos) << menu;
  EXPECT_NE(menu.find("|+&3 Userid|"), std::string::npos) << menu;
}

TEST_F(ListSortTest, AnUnknownRememberedKeyFallsBackToTheRecordOrder) {
  // Even with SortDescending set, an unknown key must leave the list unmarked and in record order.
  ASSERT_TRUE(AppSettings.WriteValue("List", "SortKey", "DAT:NOSUCHKEY"));
  ASSERT_TRUE(AppSettings.WriteValue("List", "SortDescending", "1"));
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Newscreen(), kResponseCancelled);
  const ShownListRows& last = runtime_.ListRowsShown().back();
  EXPECT_EQ(Companies(last), (std::vector<std::string>{"mango", "Apple", "banana"}));
  EXPECT_EQ(last.sort_mark, ListSortMark{});
}

TEST(ReversedOrderTextTest, TurnsEveryComponentRound) {
  const std::pair<std::string, std::string> cases[] = {
      {"UPPER(DAT:COMPANY)", "-UPPER(DAT:COMPANY)"},
      {"-UPPER(DAT:COMPANY)", "+UPPER(DAT:COMPANY)"},
      {"A,-B", "-A,+B"},
      {"SUB(A,1,2),B", "-SUB(A,1,2),-B"},
      {"", ""},
  };
  // A component without a sign gains "-", a "-" becomes "+", and commas inside parentheses do not
  // split components, as SUB(A,1,2) shows.
  for (const auto& [order, reversed] : cases) EXPECT_EQ(ReversedOrderText(order), reversed);
}

}  // namespace
}  // namespace ordilan
