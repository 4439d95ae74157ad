// Saved queries in the settings file, the recent list and the popup sub-menu.
#include <gtest/gtest.h>

#include "framework/browse/find_filter.h"
#include "framework/browse/query_by_example.h"
#include "framework/data/error_manager.h"
#include "framework/window/ini_manager.h"
#include "framework/window/popup_manager.h"
#include "runtime/profile.h"
#include "runtime/strings.h"
#include "runtime/testing_temp_dir.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// Each test uses a fresh settings file in a temporary directory, along with a scripted runtime
// that answers message boxes from a queue.
class QuerySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any runtime failure, such as a box with no queued answer, fails the current test.
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    errors_.Init(&runtime_);
    settings_.Init(Path());
    Offer(query_);
  }
  void TearDown() override {
    settings_.Kill();
    errors_.Kill();
    // Every queued answer must have been used, so each expected box really appeared.
    EXPECT_EQ(runtime_.PendingAnswers(), 0u);
  }

  std::string Path() const { return dir_.File("ordilan.INI"); }

  // The columns the browse offers: case-insensitive company, rates, user (flagged), points.
  void Offer(QueryByExample& query) {
    query.Init(&settings_, &errors_, &runtime_);
    query.AddColumn("UPPER(DAT:COMPANY)", "Company", "@s20", true);
    query.AddColumn("DAT:RATES", "Rates", "@s20", true);
    query.AddColumn("DAT:USERID", "User", "@s20", true, true);
    query.AddColumn("QBT:POINTS", "Points", "@n-7", false);
  }

  static void Enter(QueryByExample& query, std::size_t column, std::string op, std::string value) {
    query.Columns()[column].OPERATOR = std::move(op);
    query.Columns()[column].VALUE = std::move(value);
  }

  // Writes straight into the settings file, bypassing QueryByExample, to set up lines an earlier
  // version or a hand edit could leave.
  void Write(std::string_view key, std::string_view value) {
    ASSERT_TRUE(WriteProfileString(Path(), "Query", key, value));
  }

  // Each shown box as "caption: text", in the order shown.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ShownMessageBox& box : runtime_.MessageBoxesShown()) {
      texts.push_back(box.request.caption + ": " + box.request.text);
    }
    return texts;
  }

  testing::TempDir dir_;
  ScriptedRuntime runtime_;
  ErrorManager errors_;
  IniManager settings_;
  QueryByExample query_;
};

TEST_F(QuerySettingsTest, SavedQueryComesBackExactly) {
  // Blanks at both ends, a comma, quotes and a "%41" that must not decode all have to survive a
  // save and restore.
  Enter(query_, 0, "Contains", " a,b 'c' %41 ");
  Enter(query_, 1, "=", "\"quoted\"");
  Enter(query_, 3, ">=", "-5");
  const std::string filter = query_.BuildFilterText();
  ASSERT_TRUE(query_.SaveQuery("Cheap ones"));

  QueryByExample again;
  Offer(again);
  ASSERT_TRUE(again.RestoreQuery("  cheap ONES "));  // names match without regard to case
  for (std::size_t i = 0; i < again.Columns().size(); ++i) {
    EXPECT_EQ(again.Columns()[i].OPERATOR, query_.Columns()[i].OPERATOR) << i;
    EXPECT_EQ(again.Columns()[i].VALUE, query_.Columns()[i].VALUE) << i;
  }
  EXPECT_EQ(again.BuildFilterText(), filter);
  // Columns with no entry are not written, so three of the four columns give a count of 3.
  EXPECT_EQ(GetProfileString(Path(), "Query", "Q.Cheap ones", ""), "3");
  EXPECT_EQ(GetProfileString(Path(), "Query", "Q1.Cheap ones", ""),
            "UPPER(DAT:COMPANY),Contains,%20a%2Cb %27c%27 %2541%20");
  EXPECT_EQ(again.RecentQueries(), std::vector<std::string>{"Cheap ones"});
  // One sector is registered for the single saved query.
  EXPECT_EQ(settings_.ListSectors("Query", "", "").size(), 1u);
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

TEST_F(QuerySettingsTest, AQuerySavedBeforeTheFindsFoldReadsBackAndFoldsLikeTheFind) {
  // As an earlier version wrote it: the column's name with UPPER, the value as typed.
  Write("Q.Cafes", "2");
  // The value is lower case as typed; restoring folds it through FINDUPPER instead of storing the
  // capitals.
  Write("Q1.Cafes", "UPPER(DAT:COMPANY),Contains,caf\xE9");
  Write("Q2.Cafes", "DAT:USERID,=,^Zo\xEB");
  ASSERT_TRUE(BindFindUpper());
  ASSERT_TRUE(query_.RestoreQuery("Cafes"));
  // The "^" turns off folding on the user column, so it compares the field itself against 'Zo'
  // plus the accented byte as typed.
  EXPECT_EQ(query_.BuildFilterText(),
            "INSTRING('CAF\xC9',FINDUPPER(DAT:COMPANY),1,1) <> 0 AND (DAT:USERID = 'Zo\xEB')");
  // Saved again it is written as before, so the earlier version reads it too.
  ASSERT_TRUE(query_.SaveQuery("Cafes"));
  // Unbound before reading back, so the second restore folds with plain Upper.
  UnbindFindUpper();
  EXPECT_EQ(GetProfileString(Path(), "Query", "Q1.Cafes", ""),
            "UPPER(DAT:COMPANY),Contains,caf\xE9");
  EXPECT_EQ(GetProfileString(Path(), "Query", "Q2.Cafes", ""), "DAT:USERID,=,^Zo\xEB");
  QueryByExample unbound;
  Offer(unbound);
  ASSERT_TRUE(unbound.RestoreQuery("Cafes"));
  EXPECT_EQ(unbound.BuildFilterText(), "INSTRING('" + Upper("caf\xE9") +
                                           "',UPPER(DAT:COMPANY),1,1) <> 0 AND "
                                           "(DAT:USERID = 'Zo\xEB')");
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

TEST_F(QuerySettingsTest, RecentListKeepsNineMostRecentFirstWithoutDuplicates) {
  Enter(query_, 1, "=", "x");
  // Eleven saves with a nine-entry list push q1 and q2 off the end.
  for (int i = 1; i <= 11; ++i) ASSERT_TRUE(query_.SaveQuery("q" + std::to_string(i)));
  EXPECT_EQ(query_.RecentQueries(),
            (std::vector<std::string>{"q11", "q10", "q9", "q8", "q7", "q6", "q5", "q4", "q3"}));
  // A restore moves q5 to the front.
  ASSERT_TRUE(query_.RestoreQuery("q5"));
  // Saving under another case replaces q11 and takes the new spelling.
  ASSERT_TRUE(query_.SaveQuery("Q11"));
  EXPECT_EQ(query_.RecentQueries(),
            (std::vector<std::string>{"Q11", "q5", "q10", "q9", "q8", "q7", "q6", "q4", "q3"}));
  // A query that fell off the list can still be restored by name.
  EXPECT_TRUE(query_.RestoreQuery("q1"));
  EXPECT_EQ(query_.RecentQueries().front(), "q1");
}

TEST_F(QuerySettingsTest, UnsupportedColumnIsReportedAndTheRestApplied) {
  // Saved by a browse that offered the company without UPPER and the points.
  QueryByExample older;
  // Column names and titles differ from the current browse, so only the company can be matched,
  // through its UPPER fallback.
  older.Init(&settings_, &errors_, &runtime_);
  older.AddColumn("DAT:COMPANY", "Company", "@s20", true);
  older.AddColumn("QBT:POINTS", "Points", "@n-7", false);
  older.AddColumn("DAT:PASSWORD", "Password", "@s20", true);
  Enter(older, 0, "Begins", "Ac");
  Enter(older, 1, ">", "10");
  Enter(older, 2, "=", "pw");
  ASSERT_TRUE(older.SaveQuery("Old"));

  QueryByExample now;
  now.Init(&settings_, &errors_, &runtime_);
  now.AddColumn("UPPER(DAT:COMPANY)", "Company", "@s20", true);
  now.AddColumn("DAT:RATES", "Rates", "@s20", true);
  // Each of the two unsupported columns shows a box that needs an answer.
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueAnswer(kButtonOk);
  ASSERT_TRUE(now.RestoreQuery("Old"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Unsupported QBE Column: The saved QBE column, QBT:POINTS is not "
                            "supported. It will be dropped from the query.",
                            "Unsupported QBE Column: The saved QBE column, DAT:PASSWORD is not "
                            "supported. It will be dropped from the query."}));
  // "Begins" on a caseless column becomes a SUB comparison with the value folded to capitals.
  EXPECT_EQ(now.BuildFilterText(), "SUB(UPPER(DAT:COMPANY),1,2) = 'AC'");
}

TEST_F(QuerySettingsTest, DamagedOrHandEditedLinesAreToldAndNeverChangeTheFilter) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> lines;
    bool restored;
    std::string filter;  // after the restore (the query held "(DAT:RATES = 'before')" before it)
    std::string box;     // part of the text of the one box shown; empty: none
  } cases[] = {
      {"count not a number", {{"Q.T", "abc"}}, false, "(DAT:RATES = 'before')", "damaged"},
      {"save cut short",
       {{"Q.T", "-"}, {"Q1.T", "DAT:RATES,=,x"}},
       false,
       "(DAT:RATES = 'before')",
       "damaged"},
      {"count too large", {{"Q.T", "1000"}}, false, "(DAT:RATES = 'before')", "damaged"},
      {"absent", {}, false, "(DAT:RATES = 'before')", "is not in the settings file"},
      {"line missing",
       {{"Q.T", "2"}, {"Q1.T", "DAT:RATES,<>,x"}},
       true,
       "(DAT:RATES <> 'x')",
       "left out: line 2."},
      {"operator of only ~",
       {{"Q.T", "2"}, {"Q1.T", "DAT:RATES,~,x"}, {"Q2.T", "DAT:USERID,,b"}},
       true,
       "(UPPER(DAT:USERID) = 'B')",
       "left out: Rates."},
      {"number unreadable",
       {{"Q.T", "1"}, {"Q1.T", "QBT:POINTS,=,1 OR 1=1"}},
       true,
       "",
       "left out: Points."},
      {"no commas", {{"Q.T", "1"}, {"Q1.T", "DAT:RATES"}}, true, "", "left out: line 1."},
      {"comma in a value",
       {{"Q.T", "1"}, {"Q1.T", "DAT:RATES,=,a,b"}},
       true,
       "",
       "left out: line 1."},
      {"typed by hand",
       {{"Q.T", " 1 "}, {"Q1.T", "dat:rates , = , O'Brien 100%"}},
       true,
       "(DAT:RATES = 'O''Brien 100%')",
       ""},
      {"value longer than the form takes",
       {{"Q.T", "2"},
        {"Q1.T", "DAT:RATES,=," + std::string(QueryByExample::kValueLimit + 1, 'v')},
        {"Q2.T", "DAT:USERID,=,b"}},
       true,
       "(UPPER(DAT:USERID) = 'B')",
       "left out: Rates."},
      {"unknown column",
       {{"Q.T", "1"}, {"Q1.T", "DAT:NOSUCH,=,x"}},
       true,
       "",
       "column, DAT:NOSUCH is not supported"},
  };
  // The section is deleted and the query reset to "before" for each case, so a failed restore
  // shows up as the old filter surviving.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(DeleteProfileSection(Path(), "Query"));
    for (const auto& [key, value] : c.lines) Write(key, value);
    const std::size_t boxes_before = runtime_.MessageBoxesShown().size();
    query_.ClearQuery();
    Enter(query_, 1, "=", "before");
    // One answer is queued only when a box is expected; an unexpected box then fails through the
    // runtime's failure handler.
    if (!c.box.empty()) runtime_.QueueAnswer(kButtonOk);
    EXPECT_EQ(query_.RestoreQuery("T"), c.restored);
    EXPECT_EQ(query_.BuildFilterText(), c.filter);
    const std::vector<std::string> texts = BoxTexts();
    // Only the boxes shown during this case are checked.
    const std::vector<std::string> shown(texts.begin() + boxes_before, texts.end());
    if (c.box.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_FALSE(shown.empty());
      EXPECT_NE(shown.back().find(c.box), std::string::npos) << shown.back();
    }
  }
}

TEST_F(QuerySettingsTest, NamesThatCannotBeKeysAreRefused) {
  const struct {
    std::string name;
    bool savable;
  } cases[] = {{"Cheap ones", true},
               {"  padded  ", true},
               {"", false},
               {"   ", false},
               {"a=b", false},
               {"[x]", false},
               {"a;b", false},
               {"a,b", false},
               {"a$b", false},
               {"100%", false},
               {"it's", false},
               {"say \"hi\"", false},
               {"tab\there", false},
               {std::string(40, 'x'), true},
               {std::string(41, 'x'), false}};
  // Every savable name is actually saved, not just approved by SavableName.
  Enter(query_, 1, "=", "x");
  for (const auto& c : cases) {
    EXPECT_EQ(QueryByExample::SavableName(c.name), c.savable) << c.name;
    EXPECT_EQ(query_.SaveQuery(c.name), c.savable) << c.name;
  }
  // A query the check refuses is not saved either.
  Enter(query_, 3, "=", "abc");
  // A non-numeric points value fails Check, so nothing, not even the count, is written.
  EXPECT_FALSE(query_.SaveQuery("Broken"));
  EXPECT_EQ(GetProfileString(Path(), "Query", "Q.Broken", "absent"), "absent");
}

TEST_F(QuerySettingsTest, PopupSubMenuIsRebuiltInPlaceAndItsItemsAct) {
  PopupManager popup;
  popup.Init(runtime_, 0);
  popup.AddItem("&Query");
  query_.SetQueryMenu(popup);
  EXPECT_EQ(popup.MenuTextNow(), "&Query|{S&aved Queries|~Empty|~C&lear}");  // no query yet

  Enter(query_, 1, "=", "a");
  ASSERT_TRUE(query_.SaveQuery("A & B"));
  const std::string filter_a = query_.BuildFilterText();
  Enter(query_, 1, "=", "b");
  ASSERT_TRUE(query_.SaveQuery("Second"));
  popup.AddItem("&Toolbox");
  query_.SetQueryMenu(popup);
  // The newest save comes first, '&' is doubled, and the sub-menu stays directly under its title,
  // before the later "&Toolbox".
  EXPECT_EQ(popup.MenuTextNow(),
            "&Query|{S&aved Queries|&1 Second|&2 A && B|-|Empty|C&lear}|&Toolbox");
  const std::size_t items = popup.ItemCount();
  // A second rebuild must not change the number of items.
  query_.SetQueryMenu(popup);
  EXPECT_EQ(popup.ItemCount(), items);

  EXPECT_TRUE(query_.TakeAction("tsMRU2"));
  EXPECT_EQ(query_.BuildFilterText(), filter_a);
  EXPECT_EQ(query_.RecentQueries().front(), "A & B");
  // Empty suspends the query, so the filter is empty and Empty is greyed until a query filters
  // again.
  EXPECT_TRUE(query_.TakeAction("tsQBEEmpty"));
  EXPECT_EQ(query_.BuildFilterText(), "");
  EXPECT_FALSE(query_.TakeAction("tsQBEEmpty"));  // already empty
  query_.SetQueryMenu(popup);
  EXPECT_EQ(popup.MenuTextNow(),
            "&Query|{S&aved Queries|&1 A && B|&2 Second|-|~Empty|C&lear}|&Toolbox");
  EXPECT_TRUE(query_.TakeAction("tsMRU1"));       // a restored query filters again
  EXPECT_NE(query_.BuildFilterText(), "");
  EXPECT_TRUE(query_.TakeAction("tsQBEClear"));
  EXPECT_FALSE(query_.HasEntries());
  // A number past the list, a bare prefix, a non-numeric tail and names that are not query items
  // are all refused.
  for (const char* other : {"tsMRU7", "tsMRU", "tsMRUx", "Insert", ""}) {
    EXPECT_FALSE(query_.TakeAction(other)) << other;
  }
  popup.Kill();
}

}  // namespace
}  // namespace ordilan
