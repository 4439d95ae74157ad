// The view manager on a real FWF file laid out as `data`: filter texts for every limit type and
// the rows they admit, named filters, the range refresh rules, priming, the free element, and
// failures shown as "View Open Error" / "Record Retrieval Error" with the VIEW still usable.
#include "framework/browse/view_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "framework/browse/testing_data_file.h"

namespace ordilan::testing {
namespace {

// A range variable of the test: a STRING(20) of its own.
class TextVariable {
 public:
  // The 20 bytes are space-padded like a STRING(20) field, and longer text is cut at 20.
  explicit TextVariable(std::string_view text = "") { Set(text); }
  void Set(std::string_view text) {
    storage_.fill(' ');
    std::memcpy(storage_.data(), text.data(), std::min(text.size(), storage_.size()));
  }
  // The reference points into this object's storage, so a later Set is what the range's left side
  // reads and the variable must outlive the range.
  std::unique_ptr<ValueRef> Ref() { return MakeValueRef(TypeCode::kString, storage_.data(), 20); }

 private:
  std::array<char, 20> storage_{};
};

class ViewManagerTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    // The nine records are three spellings of Acme for the NOCASE match, D and Dora for the bound
    // edges, O'Hara for quote doubling, and others in between.
    for (auto [company, rates] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Acme", "10"},
                                                                    {"acme", "15"},
                                                                    {"Acme", "30"},
                                                                    {"Bolt", "5"},
                                                                    {"Crane", "7"},
                                                                    {"Dora", "1"},
                                                                    {"D", "2"},
                                                                    {"O'Hara", "3"},
                                                                    {"Zed", "9"}}) {
      AddRecord(company, rates);
    }
  }
  void TearDown() override {
    // Kill runs before the data layer's teardown, so the VIEW is closed first.
    views_.Kill();
    DataFileTest::TearDown();
  }

  // Init with key 1 (company) and key 7 (company, rates) as sort orders 1 and 2.
  void InitViews(int current_order = 1) {
    ASSERT_EQ(views_.Init(view_, relations_), kLevelBenign);
    views_.AddOrdering(&Key(kKeyCompany));
    views_.AddOrdering(&Key(kKeyCompanyRates));
    views_.ChooseOrdering(current_order);
  }

  // "company/rates" of every record the VIEW delivers from its start.
  std::vector<std::string> Rows() {
    // Reset(0) opens the VIEW if needed and starts at its first record.
    views_.Reset();
    std::vector<std::string> rows;
    // The loop stops at the first non-Benign level, so here an error and the end look alike.
    while (views_.Next() == kLevelBenign) {
      rows.push_back(GetTextField(file_, kCompany) + "/" + GetTextField(file_, kRates));
    }
    return rows;
  }

  std::string FilterText() {
    std::string text;
    // A refused text fails the test here.
    EXPECT_TRUE(views_.BuildFilterText(text));
    return text;
  }

  std::vector<std::unique_ptr<ValueRef>> Refs(std::initializer_list<TextVariable*> variables) {
    std::vector<std::unique_ptr<ValueRef>> refs;
    for (TextVariable* variable : variables) refs.push_back(variable->Ref());
    return refs;
  }

  ViewManager views_;
};

TEST_F(ViewManagerTest, InitSetsTheBufferingDefaultsAndOrderTextsComeFromTheKey) {
  InitViews();
  // No queue was supplied, so Init created and owns its own.
  EXPECT_EQ(views_.DISPOSEORDER, 1);
  EXPECT_EQ(views_.PAGESAHEAD, 0);
  EXPECT_EQ(views_.PAGESBEHIND, 2);
  EXPECT_EQ(views_.PAGESIZE, 20);
  EXPECT_EQ(views_.TIMEOUT, 60);
  ASSERT_EQ(views_.ORDER->Records(), 2u);
  // The data file's keys are NOCASE, so the text component is wrapped in UPPER.
  EXPECT_EQ(views_.ORDER->entries[0]->ORDER, "UPPER(DAT:COMPANY)");
  EXPECT_EQ(views_.ORDER->entries[1]->ORDER, "UPPER(DAT:COMPANY),UPPER(DAT:RATES)");
  // From component 2 on, only RATES remains.
  EXPECT_EQ(views_.OrderTextOf(Key(kKeyCompanyRates), 2), "UPPER(DAT:RATES)");
  EXPECT_EQ(FilterText(), "");  // no range, no filters
  EXPECT_EQ(Rows().size(), 9u);
}

TEST_F(ViewManagerTest, EachLimitTypeBuildsItsFilterTextAndAdmitsItsRows) {
  // B to D admits Bolt, Crane and D but not Dora, since DORA sorts after D.
  TextVariable company("acme"), low("12"), high("30"), quote("O'Hara"), b("B"), d("D");
  struct Case {
    const char* name;
    int order;
    std::uint8_t limit;
    std::vector<TextVariable*> variables;
    std::string text;
    std::vector<std::string> rows;
  };
  // In the fixed-and-bounds case RATES compares as text: 10 is below 12, so Acme/10 drops while 15
  // and 30 fall inside.
  const Case cases[] = {
      {"single value",
       1,
       kLimitSingle,
       {&company},
       "UPPER(DAT:COMPANY) = UPPER('acme')",
       {"Acme/10", "acme/15", "Acme/30"}},
      {"quote doubled",
       1,
       kLimitSingle,
       {&quote},
       "UPPER(DAT:COMPANY) = UPPER('O''Hara')",
       {"O'Hara/3"}},
      {"low and high",
       1,
       kLimitRange,
       {&b, &d},
       "UPPER(DAT:COMPANY) >= UPPER('B') AND UPPER(DAT:COMPANY) <= UPPER('D')",
       {"Bolt/5", "Crane/7", "D/2"}},
      {"fixed and bounds",
       2,
       kLimitRange,
       {&company, &low, &high},
       "UPPER(DAT:COMPANY) = UPPER('acme') AND UPPER(DAT:RATES) >= UPPER('12') AND "
       "UPPER(DAT:RATES) <= UPPER('30')",
       {"acme/15", "Acme/30"}},
      {"file values",
       2,
       kLimitFile,
       {&company, &high},
       "UPPER(DAT:COMPANY) = UPPER('acme') AND UPPER(DAT:RATES) = UPPER('30')",
       {"Acme/30"}},
  };
  InitViews();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case switches the current ordering, and SetRange replaces whatever range an earlier
    // case left on that ordering.
    views_.ChooseOrdering(c.order);
    std::vector<std::unique_ptr<ValueRef>> refs;
    for (TextVariable* variable : c.variables) refs.push_back(variable->Ref());
    ASSERT_TRUE(views_.SetRange(c.limit, std::move(refs)));
    EXPECT_EQ(FilterText(), c.text);
    // Open installs order and filter only the first time, so later cases reach the VIEW through
    // the explicit installs that follow.
    views_.Open();
    views_.InstallOrder();
    views_.InstallFilter();
    EXPECT_EQ(Rows(), c.rows);
  }
  // No message box was shown, so every filter compiled.
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

TEST_F(ViewManagerTest, CurrentValuesRangeUsesTheKeyFieldsAndPrimesNewRecords) {
  InitViews(2);
  SetTextField(file_, kCompany, "Acme");
  std::vector<std::unique_ptr<ValueRef>> key_fields;
  // The range variable is the file's own field, so the applied value is whatever the buffer held
  // at SetRange.
  key_fields.push_back(file_.FieldValue(kCompany));
  ASSERT_TRUE(views_.SetRange(kLimitCurrent, std::move(key_fields)));
  EXPECT_EQ(FilterText(), "UPPER(DAT:COMPANY) = UPPER('Acme')");
  EXPECT_EQ(views_.FreeElementName(), "UPPER(DAT:RATES)");
  SetTextField(file_, kCompany, "Zed");
  // Type 1 never refreshes, even though the buffer now holds Zed.
  EXPECT_FALSE(views_.InstallRange());  // current values never refresh
  // Clearing the buffer empties USERID, and priming then writes the applied Acme rather than the
  // buffer's Zed.
  views_.PrepareRecord(false);
  EXPECT_EQ(GetTextField(file_, kCompany), "Acme");
  EXPECT_EQ(GetTextField(file_, kRates), "");
  EXPECT_EQ(GetTextField(file_, kUserId), "");
}

TEST_F(ViewManagerTest, PrimingFixesAllButTheBoundsOfARange) {
  TextVariable company("Bolt"), low("1"), high("9");
  InitViews(2);
  // Three values on key 7 fix COMPANY and bound RATES between 1 and 9.
  ASSERT_TRUE(views_.SetRange(kLimitRange, Refs({&company, &low, &high})));
  SetTextField(file_, kUserId, "kept");
  SetTextField(file_, kRates, "bound");
  // keep_buffer true leaves the USERID set above untouched.
  views_.PrepareRecord(true);
  EXPECT_EQ(GetTextField(file_, kCompany), "Bolt");
  EXPECT_EQ(GetTextField(file_, kRates), "bound") << "the bounds are not primed";
  EXPECT_EQ(GetTextField(file_, kUserId), "kept");
}

TEST_F(ViewManagerTest, InstallRangeRefreshesOnlyWhenTheWatchedValueChanged) {
  struct Case {
    const char* name;
    std::uint8_t limit;
    int changed_variable;  // 0-based index into the three variables
    bool refreshed;
  };
  const Case cases[] = {
      {"single: the value", kLimitSingle, 1, true},
      {"single: unchanged", kLimitSingle, -1, false},
      {"range: the low bound", kLimitRange, 1, true},
      {"range: only the high bound", kLimitRange, 2, false},
      {"file: any value", kLimitFile, 0, true},
      {"current values: never", kLimitCurrent, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextVariable a("Acme"), b("10"), h("20");
    InitViews(2);
    std::vector<std::unique_ptr<ValueRef>> refs =
        c.limit == kLimitRange ? Refs({&a, &b, &h}) : Refs({&a, &b});
    ASSERT_TRUE(views_.SetRange(c.limit, std::move(refs)));
    const std::string before = FilterText();
    std::array<TextVariable*, 3> variables{&a, &b, &h};
    // Index 1 is the watched value for single (the last entry) and for range (the low bound);
    // index 2 is the unwatched high bound.
    if (c.changed_variable >= 0) variables[c.changed_variable]->Set("Other");
    EXPECT_EQ(views_.InstallRange(), c.refreshed);
    EXPECT_EQ(FilterText() != before, c.refreshed);
    // The first refresh made the values applied, so nothing differs now.
    EXPECT_EQ(views_.InstallRange(), false) << "a second look finds nothing new";
    // Kill drops the owned queue, so the next case's InitViews starts with fresh orderings.
    views_.Kill();
  }
}

TEST_F(ViewManagerTest, NamedFiltersCombineInIdOrderAndABlankOneRemovesOnlyItself) {
  InitViews();
  TextVariable company("acme");
  ASSERT_TRUE(views_.SetRange(kLimitSingle, Refs({&company})));
  views_.DefineFilter("DAT:RATES <> '30'");
  views_.DefineFilter("DAT:RATES <> '15'", "9 - QBE");
  // The IDs sort as 1 first, 5 Standard, 9 - QBE, which is the order of the parenthesised terms.
  views_.DefineFilter("DAT:RATES <> '99'", "1 first");
  EXPECT_EQ(FilterText(),
            "UPPER(DAT:COMPANY) = UPPER('acme') AND (DAT:RATES <> '99') AND (DAT:RATES <> '30') "
            "AND (DAT:RATES <> '15')");
  views_.Open();
  // Of the three acme rows, only rates 10 passes all three filters.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Acme/10"}));

  // The standard ID's blank expression removes <> '30' and keeps the other two filters.
  views_.DefineFilter("   ");  // the standard filter only
  EXPECT_EQ(FilterText(),
            "UPPER(DAT:COMPANY) = UPPER('acme') AND (DAT:RATES <> '99') AND (DAT:RATES <> '15')");
  views_.DefineFilter("DAT:RATES <> '10'", "9 - QBE");  // replaces
  // The VIEW is already open, so the changed filter needs an explicit install; rates 15 and 30
  // then pass.
  views_.InstallFilter();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"acme/15", "Acme/30"}));
  views_.ChooseOrdering(2);
  // Ordering 2 has no range and no filters of its own.
  EXPECT_EQ(FilterText(), "") << "filters belong to their sort order";
}

TEST_F(ViewManagerTest, ChooseOrderingAnswersWhetherItChanged) {
  InitViews();
  EXPECT_FALSE(views_.ChooseOrdering(1));
  // 0 means 1, which is already current, so nothing changes.
  EXPECT_FALSE(views_.ChooseOrdering(0)) << "0 means 1";
  EXPECT_TRUE(views_.ChooseOrdering(2));
  EXPECT_EQ(views_.ORDER->current, 2u);
  EXPECT_FALSE(views_.ChooseOrdering(3)) << "no such order";
  EXPECT_EQ(views_.ORDER->current, 2u);
  // Here 0 moves from 2 back to 1, so it counts as a change.
  EXPECT_TRUE(views_.ChooseOrdering(0));
  EXPECT_EQ(views_.ORDER->current, 1u);
}

TEST_F(ViewManagerTest, FreeElementPositionCountsTheFixedComponents) {
  TextVariable a("A"), b("B"), c("C");
  struct Case {
    const char* name;
    int order;
    std::uint8_t limit;
    int variables;
    std::size_t position;
    const char* field;
  };
  // Traced: a single value on key 7 gives 1 + 1 = 2, a two-value range gives 2, two file values
  // give 3 (past the key, so 0), and one value on the one-component key gives 2, also 0.
  const Case cases[] = {
      {"no range", 2, kLimitNone, 0, 1, "UPPER(DAT:COMPANY)"},
      {"single value on component 1", 2, kLimitSingle, 1, 2, "UPPER(DAT:RATES)"},
      {"low and high on component 1", 2, kLimitRange, 2, 2, "UPPER(DAT:RATES)"},
      {"both components fixed", 2, kLimitFile, 2, 0, ""},
      {"range past a one-component key", 1, kLimitSingle, 1, 0, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    InitViews(t.order);
    std::vector<TextVariable*> all{&a, &b, &c};
    std::vector<std::unique_ptr<ValueRef>> refs;
    for (int i = 0; i < t.variables; ++i) refs.push_back(all[i]->Ref());
    if (t.limit != kLimitNone) {
      ASSERT_TRUE(views_.SetRange(t.limit, std::move(refs)));
    }
    EXPECT_EQ(views_.FreeElementPosition(), t.position);
    EXPECT_EQ(views_.FreeElementName(), t.field);
    views_.Kill();
  }
  ASSERT_EQ(views_.Init(view_, relations_), kLevelBenign);
  views_.AddOrdering(nullptr);
  // An ordering without a key has no free element.
  EXPECT_EQ(views_.FreeElementPosition(), 0u) << "no key";
}

TEST_F(ViewManagerTest, RangesThatDoNotFitTheKeyAreRefused) {
  TextVariable a("A"), b("B"), c("C");
  InitViews(1);
  // Key 1 has one component: two single values exceed it, a range needs exactly two values, and
  // type 7 is unknown.
  EXPECT_FALSE(views_.SetRange(kLimitSingle, Refs({&a, &b})));
  EXPECT_FALSE(views_.SetRange(kLimitRange, Refs({&a})));
  EXPECT_FALSE(views_.SetRange(kLimitRange, Refs({&a, &b, &c})));
  EXPECT_FALSE(views_.SetRange(7, Refs({&a})));
  // After these refusals the ordering still has no range.
  EXPECT_EQ(views_.CurrentOrdering()->LIMITTYPE, kLimitNone);
}

TEST_F(ViewManagerTest, AFilterThatCannotBeUsedShowsViewOpenErrorAndTheViewStaysUsable) {
  // The second filter exceeds kMaxFilter and is refused whole, while the first fails when the VIEW
  // compiles it.
  const std::string too_long = "DAT:RATES <> '" + std::string(ViewManager::kMaxFilter, 'x') + "'";
  for (const std::string& filter : {std::string("DAT:COMPANY = = 'x'"), too_long}) {
    SCOPED_TRACE(filter.substr(0, 30));
    InitViews();
    views_.DefineFilter(filter);
    const std::size_t shown = runtime_.MessageBoxesShown().size();
    // The queued OK answers the one message box, and TearDown checks that no answer is left.
    runtime_.QueueAnswer(kButtonOk);
    views_.Open();
    ASSERT_EQ(runtime_.MessageBoxesShown().size(), shown + 1);
    const ShownMessageBox& box = runtime_.MessageBoxesShown().back();
    EXPECT_EQ(box.request.caption, "View Open Error");
    EXPECT_NE(box.request.text.find("Filter and Range Limits ignored"), std::string::npos);
    // After the error the VIEW carries no filter at all.
    EXPECT_EQ(GetProperty(view_, view::kPropFilter), "");
    EXPECT_EQ(Rows().size(), 9u) << "the VIEW reads on without the filter";
    views_.Kill();
  }
}

TEST_F(ViewManagerTest, AnOrderThatDoesNotCompileIsDroppedAfterViewOpenError) {
  InitViews();
  // The unknown field makes the order fail when Open installs it.
  views_.DefineOrder("UPPER(DAT:NOSUCHFIELD)");
  runtime_.QueueAnswer(kButtonOk);
  views_.Open();
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"View Open Error"}));
  // The order is dropped and all nine rows still read.
  EXPECT_EQ(Rows().size(), 9u);
}

class VerdictViews : public ViewManager {
 public:
  // Skips Bolt, ends at Dora.
  int CheckRecord() override {
    const std::string company = GetTextField(*VIEW->primary, kCompany);
    // 2 is neither accept nor end, so Read moves on without returning.
    if (company == "Bolt") return 2;
    if (company == "Dora") return 1;
    return 0;
  }
};

TEST_F(ViewManagerTest, CheckRecordVerdictsAcceptEndOrSkip) {
  VerdictViews verdicts;
  ASSERT_EQ(verdicts.Init(view_, relations_), kLevelBenign);
  verdicts.AddOrdering(&Key(kKeyCompany));
  verdicts.Reset();
  std::vector<std::string> forward;
  Level level;
  while ((level = verdicts.Next()) == kLevelBenign)
    forward.push_back(GetTextField(file_, kCompany));
  EXPECT_EQ(level, kLevelNotify);
  // The key order is ACME three times, BOLT, CRANE, D, DORA, so Bolt is skipped and Dora ends the
  // read with Notify.
  EXPECT_EQ(forward, (std::vector<std::string>{"Acme", "acme", "Acme", "Crane", "D"}));
  verdicts.Reset();
  std::vector<std::string> backward;
  while (verdicts.Previous() == kLevelBenign) backward.push_back(GetTextField(file_, kCompany));
  // Read backwards, Zed and O'Hara come first and Dora then ends the read.
  EXPECT_EQ(backward, (std::vector<std::string>{"Zed", "O'Hara"}));
  verdicts.Kill();
}

TEST_F(ViewManagerTest, AReadErrorShowsRecordRetrievalErrorAndAnswersLevel3) {
  InitViews();
  views_.Reset();
  ASSERT_EQ(views_.Next(), kLevelBenign);
  // With the file closed, the next read fails with a code other than end of file, hence Fatal.
  ordilan::Close(file_);  // the file goes away under the VIEW
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(views_.Next(), kLevelFatal);
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Record Retrieval Error"}));
  // The file is reopened so that TearDown finds it open again.
  ordilan::Open(file_, kReadWrite | kDenyNone);
}

TEST_F(ViewManagerTest, ResetStartsAtTheBufferValuesOfLeadingComponents) {
  InitViews(2);
  views_.Open();
  // Upper case still reaches Crane, since the key ignores case.
  SetTextField(file_, kCompany, "CRANE");
  views_.Reset(1);
  ASSERT_EQ(views_.Next(), kLevelBenign);
  EXPECT_EQ(GetTextField(file_, kCompany), "Crane");
  // A leading minus sorts the component descending, so Zed comes first.
  views_.DefineOrder("-UPPER(DAT:COMPANY)");
  views_.InstallOrder();
  EXPECT_EQ(Rows().front(), "Zed/9");
  // A blank order text is stored as empty.
  views_.DefineOrder("  ");
  EXPECT_EQ(views_.CurrentOrdering()->ORDER, "");
}

TEST_F(ViewManagerTest, ASuppliedQueueIsSharedAndNotReleased) {
  OrderingQueue shared;
  ASSERT_EQ(views_.Init(view_, relations_, &shared), kLevelBenign);
  EXPECT_EQ(views_.DISPOSEORDER, 0);
  EXPECT_EQ(views_.AddOrdering(&Key(kKeyCompany)), 1u);
  views_.DefineFilter("DAT:RATES <> '1'");
  // Kill releases the entry's filter, range and order text but leaves the entry in the caller's
  // queue.
  views_.Kill();
  ASSERT_EQ(shared.Records(), 1u);
  EXPECT_EQ(shared.entries[0]->FILTER, nullptr) << "Kill releases the order's own data";
}

}  // namespace
}  // namespace ordilan::testing
