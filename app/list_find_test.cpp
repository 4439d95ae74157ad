// Finding in the main list and the query by example over it, on the scripted runtime.
#include "app/list_find.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/testing_app_fixture.h"
#include "framework/browse/query_form.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

using Companies = std::vector<std::string>;

class ListFindTest : public testing::AppTest {
 protected:
  // Bright's password holds a quote; the third record has no password and no URL.
  void SetUp() override {
    AppTest::SetUp();
    Store({"Acme Rewards", "5", "alice", "pw1", "http://acme.example", "no"});
    Store({"Bright", "2", "bob", "o'hara", "http://bright.example", "yes"});
    Store({"Caf\xe9 Club", "1", "carol", "", "", "no"});
  }
  // Ctrl+F, then `text` one keystroke at a time.
  void Find(const std::string& text) {
    runtime_.QueueKey(kMainList, kCtrlKey | 'F');
    // Each character is typed without accepting it, so each one narrows the list separately.
    for (char c : text) runtime_.QueueTypeWithoutAccepting(kFindEntry, std::string(1, c));
  }
  void Run() {
    runtime_.QueuePress(kMainExit);
    EXPECT_EQ(Newscreen(), kResponseCancelled);
  }
  static Companies CompaniesOf(const ShownListRows& shown) {
    Companies companies;
    for (const auto& row : shown.rows) companies.push_back(row.at(0));
    return companies;
  }
  // Every order of rows the main list showed once loaded, repeats of the same rows once.
  std::vector<Companies> ListsShown() const {
    std::vector<Companies> lists;
    for (const ShownListRows& shown : runtime_.ListRowsShown()) {
      if (shown.control != kMainList) continue;
      Companies companies = CompaniesOf(shown);
      // Lists shown before the records load are dropped. After that, a repeat of the same rows
      // counts once.
      if (lists.empty() && companies.empty()) continue;  // before the first load
      if (lists.empty() || lists.back() != companies) lists.push_back(std::move(companies));
    }
    return lists;
  }
  // Returns an empty list when nothing was shown.
  Companies LastList() const { return ListsShown().empty() ? Companies{} : ListsShown().back(); }
};

TEST_F(ListFindTest, FindsTextInAnyColumnWithoutRegardToCase) {
  struct Case {
    const char* text;
    Companies found;
  };
  // Each case is a run of its own with Enter keeping the find. The last case checks that quotes in
  // the text stay part of one literal and do not widen the filter.
  const Case cases[] = {
      {"acme", {"Acme Rewards"}},
      {"EXAMPLE", {"Acme Rewards", "Bright"}},
      {"yes", {"Bright"}},                  // Check Received
      {"O'H", {"Bright"}},                  // a password with a quote
      {"CLUB", {"Caf\xe9 Club"}},
      {"CAF\xc9", {"Caf\xe9 Club"}},    // an accented capital finds its small letter
      {"caf\xe9 c", {"Caf\xe9 Club"}},
      {"caf\xc8", {}},                  // È is not É
      {"x' OR '1'='1", {}},                 // stays one literal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Find(c.text);
    runtime_.QueueKey(kFindEntry, kEnterKey);
    Run();
    EXPECT_EQ(LastList(), c.found);
  }
}

TEST(FindWindowPlace, SitsAboveTheListElseBelowIt) {
  // The list sits at 10,40 with a height of 150 and the find window is 60 high, so it fits above
  // once main.y + 40 is at least 60.
  const Place list{10, 40, 300, 150};
  const Place find{0, 0, 280, 60};
  const struct {
    Place main;
    Place placed;
  } cases[] = {
      {{200, 100, 400, 300}, {210, 80, 280, 60}},   // room above: its bottom on the list's top
      {{200, 20, 400, 300}, {210, 0, 280, 60}},     // just room
      {{200, 10, 400, 300}, {210, 200, 280, 60}},   // none: under the list
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindWindowPlace(c.main, list, find), c.placed) << c.main.y;
  }
}

TEST_F(ListFindTest, TheListNarrowsWithEveryKeystrokeAndEscClearsTheFind) {
  // "b" and then "br" each narrow the list, and Esc in the list clears the find. The store itself
  // stays at three records.
  Find("br");
  runtime_.QueueKey(kFindEntry, kEnterKey);
  runtime_.QueueKey(kMainList, kEscKey);
  Run();
  EXPECT_EQ(ListsShown(), (std::vector<Companies>{{"Acme Rewards", "Bright", "Caf\xe9 Club"},
                                                  {"Bright", "Caf\xe9 Club"},  // b
                                                  {"Bright"},                  // br
                                                  {"Acme Rewards", "Bright", "Caf\xe9 Club"}}));
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(ListFindTest, EscInTheFindWindowClearsAndABackspaceWidensAgain) {
  // "brz" finds nothing, the backspace brings back "br", and Esc in the find window clears
  // everything.
  Find("brz");
  runtime_.QueueKey(kFindEntry, kBackspaceKey);
  runtime_.QueueKey(kFindEntry, kEscKey);
  Run();
  const std::vector<Companies> lists = ListsShown();
  ASSERT_GE(lists.size(), 3u);
  EXPECT_EQ(lists[lists.size() - 3], Companies{}) << "brz finds nothing";
  EXPECT_EQ(lists[lists.size() - 2], Companies{"Bright"}) << "br again";
  EXPECT_EQ(lists.back(), (Companies{"Acme Rewards", "Bright", "Caf\xe9 Club"}));
}

TEST_F(ListFindTest, TheFindHoldsInEverySortOrder) {
  Find("example");
  runtime_.QueueKey(kFindEntry, kEnterKey);
  // Two clicks on the first heading sort it rising and then falling, so Bright comes before Acme
  // Rewards with the find still in force.
  runtime_.QueueHeadingClick(kMainList, 1);
  runtime_.QueueHeadingClick(kMainList, 1);
  Run();
  EXPECT_EQ(LastList(), (Companies{"Bright", "Acme Rewards"}));
}

TEST_F(ListFindTest, ThePopupOffersFindClearFindAndTheQueryForm) {
  // The query form comes from the popup. The popup is then opened again, so the menu is recorded
  // with the query in force.
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice("Query\x85");
  runtime_.QueueType(QueryValueControl(1), "2");  // Rates
  runtime_.QueuePress(kQueryOkButton);
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice(0);
  Run();
  EXPECT_EQ(LastList(), Companies{"Bright"});
  ASSERT_FALSE(runtime_.MenusShown().empty());
  const std::string& menu = runtime_.MenusShown().back();
  for (const char* item :
       {"|&Find\x85|~C&lear find|&Query\x85", "S&aved Queries|", "|Empty|C&lear"}) {
    EXPECT_NE(menu.find(item), std::string::npos) << item << " in " << menu;
  }
  // Before the query there was nothing to set aside or clear.
  EXPECT_NE(runtime_.MenusShown().front().find("|~Empty|~C&lear"), std::string::npos)
      << runtime_.MenusShown().front();
}

}  // namespace
}  // namespace ordilan
