// The query form run by its window manager on the scripted runtime, driven from the keyboard and
// the buttons as a user would.
#include "framework/browse/query_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "framework/data/error_manager.h"
#include "framework/window/ini_manager.h"
#include "runtime/testing_temp_dir.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

using Script = std::function<void(ScriptedRuntime&)>;

struct FormCase {
  const char* name;
  // These entries are written into the query before the form opens, so the rows start filled.
  std::vector<std::pair<std::string, std::string>> before;  // entries the query held
  // The script is queued on the runtime before Ask and played in order while the form runs.
  Script user;
  bool changed;
  std::string filter;
  // Only one part of each box's text is checked, in the order the boxes appeared.
  std::vector<std::string> boxes;  // a part of each box's text, in order
  // The names RecentQueries should list afterwards, which only a successful save adds.
  std::vector<std::string> recent;
};

// gtest prints each case by its name instead of its bytes.
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

class QueryFormTest : public ::testing::TestWithParam<FormCase> {
 protected:
  void SetUp() override {
    // Anything the scripted runtime did not expect fails the test rather than passing unseen.
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    errors_.Init(&runtime_);
    // The settings live in a temporary directory, so saving a query writes a real file.
    settings_.Init(dir_.File("ordilan.INI"));
    query_.Init(&settings_, &errors_, &runtime_);
    // "&Company" checks that the row prompt drops the ampersand.
    query_.AddColumn("UPPER(DAT:COMPANY)", "&Company", "@s20", true);
    query_.AddColumn("DAT:RATES", "Rates", "@s20", true);
    query_.AddColumn("QBT:POINTS", "Points", "@n-7", false);
  }
  void TearDown() override {
    settings_.Kill();
    errors_.Kill();
  }

  testing::TempDir dir_;
  ScriptedRuntime runtime_;
  ErrorManager errors_;
  IniManager settings_;
  QueryByExample query_;
};

TEST_P(QueryFormTest, RunsAsTheUserTypes) {
  const FormCase& c = GetParam();
  for (std::size_t i = 0; i < c.before.size(); ++i) {
    query_.Columns()[i].OPERATOR = c.before[i].first;
    query_.Columns()[i].VALUE = c.before[i].second;
  }
  // The form must open with this title, or the runtime reports a failure.
  runtime_.QueueExpectTitle("Query by Example Settings");
  c.user(runtime_);
  EXPECT_EQ(query_.Ask(), c.changed);
  EXPECT_EQ(query_.BuildFilterText(), c.filter);
  const auto& shown = runtime_.MessageBoxesShown();
  ASSERT_EQ(shown.size(), c.boxes.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NE(shown[i].request.text.find(c.boxes[i]), std::string::npos) << shown[i].request.text;
  }
  // Every queued action and answer must be used up, so a script that stalls early or runs over
  // fails.
  EXPECT_EQ(query_.RecentQueries(), c.recent);
  EXPECT_EQ(runtime_.PendingActions(), 0u);
  EXPECT_EQ(runtime_.PendingAnswers(), 0u);
}

const int kOp0 = QueryOperatorControl(0);
const int kValue0 = QueryValueControl(0);
const int kOp1 = QueryOperatorControl(1);
const int kValue1 = QueryValueControl(1);
const int kValue2 = QueryValueControl(2);

const FormCase kFormCases[] = {
    {"typed and accepted with OK",
     {},
     [](ScriptedRuntime& rt) {
       // "contains" is normalised to Contains, and ">=10" typed as a value is split into operator
       // and value.
       rt.QueueType(kOp0, "contains");
       rt.QueueType(kValue0, "acme");
       rt.QueueType(kValue2, ">=10");
       rt.QueuePress(kQueryOkButton);
     },
     true,
     "INSTRING('ACME',UPPER(DAT:COMPANY),1,1) <> 0 AND (QBT:POINTS >= 10)",
     {},
     {}},
    {"Enter accepts the form",
     {},
     [](ScriptedRuntime& rt) {
       // Nothing is accepted by typing here; Enter on the entry triggers the default OK button,
       // which accepts every entry.
       rt.QueueTypeWithoutAccepting(kValue1, "x'y");
       rt.QueueKey(kValue1, kEnterKey);
     },
     true,
     "(DAT:RATES = 'x''y')",
     {},
     {}},
    {"Esc leaves the query as it was",
     {{"Begins", "a"}},
     [](ScriptedRuntime& rt) {
       // Esc throws away what was typed, so the query keeps its Begins row.
       rt.QueueType(kValue0, "zzz");
       rt.QueueKey(kValue0, kEscKey);
     },
     false,
     "SUB(UPPER(DAT:COMPANY),1,1) = 'A'",
     {},
     {}},
    {"Cancel leaves the query as it was",
     {},
     [](ScriptedRuntime& rt) {
       rt.QueueType(kValue1, "x");
       rt.QueuePress(kQueryCancelButton);
     },
     false,
     "",
     {},
     {}},
    {"Clear empties every row",
     {{"=", "a"}, {"<>", "b"}},
     [](ScriptedRuntime& rt) {
       // Clear blanks both rows, the filter goes from non-empty to "", and so Ask reports a
       // change.
       rt.QueuePress(kQueryClearButton);
       rt.QueuePress(kQueryOkButton);
     },
     true,
     "",
     {},
     {}},
    {"accepted unchanged: nothing to install",
     {{"=", "a"}},
     [](ScriptedRuntime& rt) { rt.QueuePress(kQueryOkButton); },
     false,
     "(UPPER(DAT:COMPANY) = 'A')",
     {},
     {}},
    {"an operator of only ~ is refused, then corrected",
     {},
     [](ScriptedRuntime& rt) {
       // The refusal box is answered, the form stays open, and the corrected operator then passes
       // on the second OK.
       rt.QueueType(kOp1, "~");
       rt.QueueType(kValue1, "x");
       rt.QueuePress(kQueryOkButton);
       rt.QueueAnswer(kButtonOk);
       rt.QueueType(kOp1, "<>");
       rt.QueuePress(kQueryOkButton);
     },
     true,
     "(DAT:RATES <> 'x')",
     {"The operator \"~\" of Rates is not one the query knows"},
     {}},
    {"a number the picture cannot read is refused",
     {},
     [](ScriptedRuntime& rt) {
       // After the box the user cancels, so no row is applied and no filter is left.
       rt.QueueType(kValue2, "ten");
       rt.QueuePress(kQueryOkButton);
       rt.QueueAnswer(kButtonOk);
       rt.QueuePress(kQueryCancelButton);
     },
     false,
     "",
     {"The value \"ten\" of Points cannot be read"},
     {}},
    {"saved under the name typed",
     {},
     [](ScriptedRuntime& rt) {
       // A valid name is saved and appears among the recent queries.
       rt.QueueType(kValue1, "x");
       rt.QueueType(kQuerySaveAsEntry, "Mine");
       rt.QueuePress(kQueryOkButton);
     },
     true,
     "(DAT:RATES = 'x')",
     {},
     {"Mine"}},
    {"a name that cannot be saved is refused",
     {},
     [](ScriptedRuntime& rt) {
       // "=" is one of the characters a saved name may not hold.
       rt.QueueType(kQuerySaveAsEntry, "a=b");
       rt.QueuePress(kQueryOkButton);
       rt.QueueAnswer(kButtonOk);
       rt.QueuePress(kQueryCancelButton);
     },
     false,
     "",
     {"cannot be saved under the name \"a=b\""},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, QueryFormTest, ::testing::ValuesIn(kFormCases));

// A form that notes where the focus is when a user event arrives.
class FocusWatchingForm : public QueryForm {
 public:
  using QueryForm::QueryForm;
  // The user event is queued after the box is answered, so it records where Refuse left the focus.
  Level OnEvent() override {
    if (CurrentEvent().code == kEventUser) focus_at_user_event = Runtime().FocusedControl(Window());
    return QueryForm::OnEvent();
  }
  int focus_at_user_event = 0;
};

// Each case types one bad entry, presses OK, answers the box, sends a user event and cancels. The
// focus seen at that event must be the entry typed into.
TEST_F(QueryFormTest, ARefusedEntryGetsTheFocus) {
  const struct {
    int control;
    const char* typed;
  } cases[] = {{kOp1, "~"}, {kValue2, "ten"}, {kQuerySaveAsEntry, "a;b"}};
  for (const auto& c : cases) {
    runtime_.QueueType(c.control, c.typed);
    runtime_.QueuePress(kQueryOkButton);
    runtime_.QueueAnswer(kButtonOk);
    runtime_.QueueEvent(kEventUser);
    runtime_.QueuePress(kQueryCancelButton);
    FocusWatchingForm form(runtime_, query_);
    EXPECT_EQ(form.Run(), kResponseCancelled);
    EXPECT_EQ(form.focus_at_user_event, c.control) << c.typed;
    // Run already killed the form, so this Kill reports kLevelNotify and closes nothing.
    EXPECT_EQ(form.Kill(), kLevelNotify) << "a second Kill does nothing";
  }
  EXPECT_EQ(runtime_.MessageBoxesShown().size(), 3u);
  // Every run was cancelled, so nothing reached the query.
  EXPECT_FALSE(query_.HasEntries());
}

TEST(QueryFormDefinitionTest, OneRowPerColumnAndTheFixedPartBelow) {
  QueryByExample query;
  query.Init(nullptr, nullptr, nullptr);
  query.AddColumn("UPPER(DAT:COMPANY)", "&Company", "@s20", true);
  query.AddColumn("DAT:RATES", "", "@s20", true);
  const WindowDefinition base = QueryFormBaseDefinition();
  // The registry is empty, so the built-in fixed part is used.
  const WindowDefinition form = QueryFormDefinition(query.Columns(), DefinitionRegistry());
  EXPECT_EQ(form.title, "Query by Example Settings");
  // Two columns give six controls: a prompt and two entries each.
  EXPECT_EQ(form.controls.size(), base.controls.size() + 6);
  std::set<int> numbers;
  for (const ControlDefinition& control : form.controls) {
    EXPECT_TRUE(numbers.insert(control.number).second) << control.number;
  }
  // Tab order: operator and value of each row, then Save as, then the buttons.
  std::vector<int> focusable;
  // Control order in the definition is tab order, so the focusable controls are listed in the
  // order kept.
  for (const ControlDefinition& control : form.controls) {
    if (IsFocusable(control.type)) focusable.push_back(control.number);
  }
  EXPECT_EQ(focusable,
            (std::vector<int>{QueryOperatorControl(0), QueryValueControl(0),
                              QueryOperatorControl(1), QueryValueControl(1), kQuerySaveAsEntry,
                              kQueryOkButton, kQueryCancelButton, kQueryClearButton}));
  EXPECT_EQ(form.Control(kQueryFirstRowControl)->text, "Company:");  // no accelerator of its own
  EXPECT_EQ(form.Control(kQueryFirstRowControl + 3)->text, "DAT:RATES:");
  EXPECT_TRUE(form.Control(kQueryOkButton)->Has(kControlDefault));
  EXPECT_TRUE(form.Control(kQueryCancelButton)->Has(kControlStandardCancel));
  EXPECT_GT(form.Control(QueryValueControl(1))->place.y,
            form.Control(QueryValueControl(0))->place.y);
  EXPECT_GT(form.Control(kQuerySaveAsEntry)->place.y, form.Control(QueryValueControl(1))->place.y);
  // The form grows by exactly the distance the OK button moved, which the last check needs to keep
  // the buttons inside the form.
  EXPECT_EQ(form.place.height - base.place.height,
            form.Control(kQueryOkButton)->place.y - base.Control(kQueryOkButton)->place.y);
  EXPECT_LE(form.Control(kQueryOkButton)->place.y + form.Control(kQueryOkButton)->place.height,
            form.place.height);
}

TEST(QueryFormWithoutRuntime, AskChangesNothing) {
  QueryByExample query;
  query.Init(nullptr, nullptr, nullptr);
  query.AddColumn("DAT:RATES", "Rates", "@s20", true);
  // Without a runtime, Ask returns false without opening the form.
  EXPECT_FALSE(query.Ask());
}

}  // namespace
}  // namespace ordilan
