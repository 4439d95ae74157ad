/*
 * Checks QueryByExample from its parts up. It covers how an operator typed in front of a value is
 * split off, how text is quoted, and how each column's operator and value become one filter clause
 * joined by AND. It also covers how caseless columns switch between UPPER and FINDUPPER while the
 * find's fold function is bound, and how bad operators, unreadable numbers and over-long filters
 * make the whole filter kNoRowsFilter. The fixture's four columns are three strings and one
 * number, and FilterFor rewrites every column before each build.
 */
#include "framework/browse/query_by_example.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/browse/find_filter.h"
#include "runtime/strings.h"

namespace ordilan {
namespace {

// A symbol typed at the front of the value replaces a symbol or blank operator entry, and spaces
// between it and the rest are dropped; for example "=" with ">=100" gives ">=" and "100". A word
// operator, even an unknown one such as Like, keeps the value whole.
TEST(QuerySplitEntry, SeparatesATypedOperatorFromTheValue) {
  const struct {
    const char* op;
    const char* entry;
    const char* split_op;
    const char* split_value;
  } cases[] = {
      {"=", ">=100", ">=", "100"},
      {"", "<> x", "<>", "x"},
      {"", "  <abc", "<", "abc"},
      {"Contains", "=abc", "Contains", "=abc"},  // the words keep the entry whole
      {"contains", "abc", "Contains", "abc"},
      {" begins ", " a", "Begins", " a"},
      {"NOT =", "abc", "<>", "abc"},
      {"not=", "abc", "<>", "abc"},
      {"=", "abc", "=", "abc"},
      {"", "abc", "", "abc"},  // a blank operator means "=" when the filter is built
      {"  ", "", "", ""},
      {"", "~", "~", ""},
      {"", "=====================x", "====================", "=x"},  // at most 20 characters
      {"Like", "abc", "Like", "abc"},                                // kept for the check to name
  };
  for (const auto& c : cases) {
    // SplitEntry is static, so no query or column is needed; the pair is unpacked into operator
    // and value.
    const auto [op, value] = QueryByExample::SplitEntry(c.op, c.entry);
    // Both inputs go into the failure message, since several cases share the same expected output.
    EXPECT_EQ(op, c.split_op) << c.op << " | " << c.entry;
    EXPECT_EQ(value, c.split_value) << c.op << " | " << c.entry;
  }
}

TEST(QueryQuote, DoublesEverySingleQuote) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {{"", "''"}, {"Acme", "'Acme'"}, {"O'Brien", "'O''Brien'"}, {"''", "''''''"}};
  for (const auto& c : cases) EXPECT_EQ(QueryByExample::Quote(c.text), c.quoted);
}

class QueryFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without settings, errors or runtime the query can still build and check filters; only Ask
    // needs the runtime.
    query_.Init(nullptr, nullptr, nullptr);
    // COMPANY is caseless through the last argument, USERID through its UPPER wrapper, RATES is a
    // plain string and POINTS, with false as the fourth argument, is numeric.
    query_.AddColumn("DAT:COMPANY", "Company", "@s20", true, true);
    query_.AddColumn("UPPER(DAT:USERID)", "User", "@s20", true);
    query_.AddColumn("DAT:RATES", "Rates", "@s20", true);
    query_.AddColumn("QBT:POINTS", "Points", "@n-7", false);
  }
  // Sets the operators and values of the columns, in column order.
  std::string FilterFor(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Columns past the given entries are blanked, so an entry from an earlier case never carries
    // into the next one.
    for (std::size_t i = 0; i < query_.Columns().size(); ++i) {
      query_.Columns()[i].OPERATOR = i < entries.size() ? entries[i].first : "";
      query_.Columns()[i].VALUE = i < entries.size() ? entries[i].second : "";
    }
    // On refused input this is kNoRowsFilter, not a partial filter.
    return query_.BuildFilterText();
  }
  QueryByExample query_;
};

// A caseless column and its value are both upper-cased, and ^ first turns that off and compares
// the bare name. Contains becomes INSTRING(...) <> 0, and Begins becomes SUB(col,1,n) with n the
// value's length ("ac" gives 2). Numbers go unquoted, but Contains and Begins on them go through
// FORMAT with the picture. Blank rows are skipped, trailing spaces are cut, and a Contains of only
// spaces adds nothing.
TEST_F(QueryFilterTest, EveryOperatorOnEveryKindOfColumn) {
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string filter;
  } cases[] = {
      {{}, ""},
      {{{"=", "Acme"}}, "(UPPER(DAT:COMPANY) = 'ACME')"},
      {{{"Contains", "cme"}}, "INSTRING('CME',UPPER(DAT:COMPANY),1,1) <> 0"},
      {{{"Begins", "ac"}}, "SUB(UPPER(DAT:COMPANY),1,2) = 'AC'"},
      {{{"=", "^Acme"}}, "(DAT:COMPANY = 'Acme')"},
      {{{"", ""}, {"=", "^Bob"}}, "(DAT:USERID = 'Bob')"},
      {{{"", ""}, {"Contains", "bo"}}, "INSTRING('BO',UPPER(DAT:USERID),1,1) <> 0"},
      {{{"", ""}, {"", ""}, {"=", "O'Brien"}}, "(DAT:RATES = 'O''Brien')"},
      {{{"", ""}, {"", ""}, {"NOT =", "x"}}, "(DAT:RATES <> 'x')"},
      {{{"", ""}, {"", ""}, {"", "5%"}}, "(DAT:RATES = '5%')"},
      {{{"", ""}, {"", ""}, {"=", ""}}, "(DAT:RATES = '')"},
      {{{"", ""}, {"", ""}, {"~<", "b  "}}, "(DAT:RATES ~< 'b')"},
      {{{"", ""}, {"", ""}, {"Contains", "   "}}, ""},
      {{{"", ""}, {"", ""}, {"Begins", "^"}}, "SUB(DAT:RATES,1,1) = '^'"},
      {{{"", ""}, {"", ""}, {"", ""}, {">=", "100"}}, "(QBT:POINTS >= 100)"},
      {{{"", ""}, {"", ""}, {"", ""}, {"<", "-12"}}, "(QBT:POINTS < -12)"},
      {{{"", ""}, {"", ""}, {"", ""}, {"Contains", "12"}},
       "INSTRING('12',FORMAT(QBT:POINTS,@n-7),1,1) <> 0"},
      {{{"", ""}, {"", ""}, {"", ""}, {"Begins", "1"}}, "SUB(FORMAT(QBT:POINTS,@n-7),1,1) = '1'"},
      {{{"  ", "   "}, {"Begins", "x"}, {"", ""}, {"=", "7"}},
       "SUB(UPPER(DAT:USERID),1,1) = 'X' AND (QBT:POINTS = 7)"},
  };
  // Columns a case does not list stay blank, so only the listed rows reach the filter.
  for (const auto& c : cases) EXPECT_EQ(FilterFor(c.entries), c.filter);
}

// Binds the find's fold function for the life of the object, as the main window does while open.
struct FindUpperBound {
  // The bind must succeed, or every bound expectation below would be meaningless; the destructor
  // unbinds so later cases see UPPER again.
  FindUpperBound() { EXPECT_TRUE(BindFindUpper()); }
  ~FindUpperBound() { UnbindFindUpper(); }
};

// Each case is built unbound, bound and unbound again, so the fold must follow the bind on the
// very next build and leave nothing behind. The unbound text is made with Upper so it follows the
// runtime's own fold.
TEST_F(QueryFilterTest, CaselessColumnsFoldLikeTheFindWhileItsFunctionIsBound) {
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string bound;    // FINDUPPER bound
    std::string unbound;  // not bound: UPPER as before
  } cases[] = {
      {{{"=", "Caf\xE9"}},
       "(FINDUPPER(DAT:COMPANY) = 'CAF\xC9')",
       "(UPPER(DAT:COMPANY) = '" + Upper("Caf\xE9") + "')"},
      {{{"", ""}, {"Contains", "\xFF"}},  // ÿ has its capital outside the Latin-1 letters
       "INSTRING('\x9F',FINDUPPER(DAT:USERID),1,1) <> 0",
       "INSTRING('" + Upper("\xFF") + "',UPPER(DAT:USERID),1,1) <> 0"},
      {{{"Begins", "\xE9t"}},
       "SUB(FINDUPPER(DAT:COMPANY),1,2) = '\xC9T'",
       "SUB(UPPER(DAT:COMPANY),1,2) = '" + Upper("\xE9t") + "'"},
      {{{"=", "^Caf\xE9"}}, "(DAT:COMPANY = 'Caf\xE9')", "(DAT:COMPANY = 'Caf\xE9')"},
      {{{"", ""}, {"", ""}, {"=", "caf\xE9"}},  // not caseless: compared as typed
       "(DAT:RATES = 'caf\xE9')",
       "(DAT:RATES = 'caf\xE9')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterFor(c.entries), c.unbound);
    {
      // The bind lasts only for this block.
      const FindUpperBound bound;
      EXPECT_EQ(CurrentQueryCaseFold(), QueryCaseFold::kFindUpper);
      EXPECT_EQ(FilterFor(c.entries), c.bound);
      // A filter using FINDUPPER must still pass Check.
      EXPECT_EQ(query_.Check().kind, QueryProblemKind::kNone);
    }
    // Leaving the block ran the destructor, so the fold is back to UPPER.
    EXPECT_EQ(CurrentQueryCaseFold(), QueryCaseFold::kUpper);
    EXPECT_EQ(FilterFor(c.entries), c.unbound);
  }
}

// Only a name that is one UPPER(...) call, in any letter case and with inner spaces kept, or
// already FINDUPPER(...), is switched. An UPPER that is only part of a larger expression stays as
// written.
TEST(QueryCaseFold, ANameThatFoldsInsideALargerExpressionKeepsItsOwnUpper) {
  const FindUpperBound bound;
  const struct {
    const char* name;
    const char* filter;
  } cases[] = {
      {"UPPER(DAT:A)", "(FINDUPPER(DAT:A) = 'X')"},
      {"upper( DAT:A )", "(FINDUPPER( DAT:A ) = 'X')"},
      {"FINDUPPER(DAT:A)", "(FINDUPPER(DAT:A) = 'X')"},
      {"UPPER(DAT:A) & DAT:B", "(UPPER(DAT:A) & DAT:B = 'X')"},
      {"UPPER(DAT:A) & UPPER(DAT:B)", "(UPPER(DAT:A) & UPPER(DAT:B) = 'X')"},
  };
  for (const auto& c : cases) {
    // A fresh query for each case, so it holds just the one column.
    QueryByExample query;
    query.Init(nullptr, nullptr, nullptr);
    query.AddColumn(c.name, "A", "@s20", true);
    // The operator stays blank, which means "=".
    query.Columns()[0].VALUE = "x";
    EXPECT_EQ(query.BuildFilterText(), c.filter) << c.name;
  }
}

// A bad row is not skipped: the whole filter becomes kNoRowsFilter, and Check names the kind and
// the 1-based column. "=" with an empty value reads as '' on a string column but is refused on the
// numeric one.
TEST_F(QueryFilterTest, InputThatWouldChangeTheFilterIsRefusedAndAdmitsNoRow) {
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    QueryProblemKind kind;
    int column;
  } cases[] = {
      {{{"~", "Acme"}}, QueryProblemKind::kBadOperator, 1},
      {{{"<<", "Acme"}}, QueryProblemKind::kBadOperator, 1},
      {{{"=>=", "Acme"}}, QueryProblemKind::kBadOperator, 1},
      {{{"Like", "Acme"}}, QueryProblemKind::kBadOperator, 1},
      {{{"", ""}, {"", ""}, {"", ""}, {"=", "abc"}}, QueryProblemKind::kUnreadableValue, 4},
      {{{"", ""}, {"", ""}, {"", ""}, {"=", "5) OR (1"}}, QueryProblemKind::kUnreadableValue, 4},
      {{{"", ""}, {"", ""}, {"", ""}, {">", "1 OR 1 = 1"}}, QueryProblemKind::kUnreadableValue, 4},
      {{{"", ""}, {"", ""}, {"", ""}, {"=", ""}}, QueryProblemKind::kUnreadableValue, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterFor(c.entries), QueryByExample::kNoRowsFilter);
    const QueryProblem problem = query_.Check();
    EXPECT_EQ(problem.kind, c.kind) << c.entries.back().first << " " << c.entries.back().second;
    // Columns are counted from 1, hence the minus one below.
    EXPECT_EQ(problem.column, c.column);
    const std::string message = problem.Message(query_.Columns());
    // The message must name the column's title, so a user can find the row at fault.
    EXPECT_NE(message.find(query_.Columns()[c.column - 1].TITLE), std::string::npos) << message;
    // Asked about columns it was not found in, it still says something and reads nothing else.
    EXPECT_EQ(problem.Message({}), "The query cannot be used.");
  }
}

TEST_F(QueryFilterTest, AFilterPastTheLimitIsRefusedWhole) {
  // Quoting doubles each quote and adds two, so each of these values more than doubles in the
  // filter.
  const std::string quotes(QueryByExample::kValueLimit, '\'');
  // Twelve more string columns, with no title and no picture.
  for (int i = 0; i < 12; ++i) query_.AddColumn("DAT:F" + std::to_string(i), "", "", true);
  for (QueryColumn& column : query_.Columns()) {
    // POINTS is skipped, because quotes there would be kUnreadableValue rather than kTooLong.
    if (!column.IsString()) continue;
    column.OPERATOR = "=";
    column.VALUE = quotes;
  }
  // Check and the build agree: an over-long filter is refused whole, never cut.
  EXPECT_EQ(query_.Check().kind, QueryProblemKind::kTooLong);
  EXPECT_EQ(query_.BuildFilterText(), QueryByExample::kNoRowsFilter);
  // Fewer columns fit.
  for (std::size_t i = 8; i < query_.Columns().size(); ++i) query_.Columns()[i].VALUE.clear();
  for (std::size_t i = 8; i < query_.Columns().size(); ++i) query_.Columns()[i].OPERATOR.clear();
  EXPECT_EQ(query_.Check().kind, QueryProblemKind::kNone);
  EXPECT_LE(query_.BuildFilterText().size(), QueryByExample::kFilterLimit);
}

// Suspend keeps the entries but builds an empty filter, while ClearQuery drops the entries and
// lifts the suspension too.
TEST_F(QueryFilterTest, SuspendedAndClearedQueriesFilterNothing) {
  EXPECT_FALSE(query_.HasEntries());
  EXPECT_NE(FilterFor({{"=", "Acme"}}), "");
  query_.Suspend(true);
  EXPECT_EQ(query_.BuildFilterText(), "");
  EXPECT_TRUE(query_.HasEntries());
  query_.ClearQuery();
  EXPECT_FALSE(query_.Suspended());
  EXPECT_FALSE(query_.HasEntries());
  EXPECT_EQ(query_.BuildFilterText(), "");
}

TEST(QueryColumns, AddColumnNormalisesPictureKindAndCase) {
  QueryByExample query;
  query.Init(nullptr, nullptr, nullptr);
  // A name wholly wrapped in UPPER marks the column caseless.
  query.AddColumn("UPPER(DAT:COMPANY)", "Company", "@s20", true);
  // The name is trimmed, and a picture written without a leading @ is taken as it is.
  query.AddColumn(" DAT:RATES ", "", "s20", true);
  // A picture that does not compile is dropped, leaving both the picture and the kind empty.
  query.AddColumn("QBT:POINTS", "Points", "@notapicture(", false);
  ASSERT_EQ(query.Columns().size(), 3u);
  EXPECT_EQ(query.Columns()[0].CASELESS, 1);
  EXPECT_EQ(query.Columns()[0].PICTURE, "s20");
  EXPECT_EQ(query.Columns()[0].KIND, "S");
  EXPECT_EQ(query.Columns()[1].NAME, "DAT:RATES");
  EXPECT_EQ(query.Columns()[1].CASELESS, 0);
  EXPECT_EQ(query.Columns()[1].PICTURE, "s20");
  EXPECT_EQ(query.Columns()[2].PICTURE, "");  // did not compile
  EXPECT_EQ(query.Columns()[2].KIND, "");
}

// A blank becomes "=", spaces are trimmed, "NOT =" becomes "<>" and words are capitalised.
// Anything unknown gives an empty result, which is how Check finds a bad operator.
TEST(QueryOperators, NormalisedOrRefused) {
  const struct {
    const char* op;
    const char* normalized;
  } cases[] = {{"", "="},
               {" = ", "="},
               {"<>", "<>"},
               {"=<", "=<"},
               {"~>", "~>"},
               {"NOT =", "<>"},
               {"CONTAINS", "Contains"},
               {"begins", "Begins"},
               {"~", ""},
               {"==", ""},
               {"<=>", ""},
               {"NOT", ""},
               {"Contains x", ""}};
  for (const auto& c : cases) EXPECT_EQ(NormalizedQueryOperator(c.op), c.normalized) << c.op;
}

}  // namespace
}  // namespace ordilan
