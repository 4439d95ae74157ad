/*
 * Builds and runs the Query by Example settings form. QueryFormBaseDefinition lays out the fixed
 * part, and QueryFormDefinition copies the registered or built-in one, inserts three controls per
 * query column and pushes the fixed part down. QueryForm::Init pads each column's operator and
 * value into buffers the form owns and binds them to the row entries. OK makes the runtime accept
 * every entry, and OnCompleted checks a copy of the columns and only then writes them into the
 * query, saves it if named and closes. QueryByExample::Ask runs the form and reports whether the
 * filter changed.
 */
#include "framework/browse/query_form.h"

#include <algorithm>

#include "runtime/strings.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// These numbers, with 1, 2, 3 and 5 from the header, stay below kQueryFirstRowControl, so no row
// number can clash with a fixed control.
constexpr int kHelpText = 6;
constexpr int kHelpSecondLine = 10;
constexpr int kSaveAsPrompt = 4;
constexpr int kFieldHeading = 7;
constexpr int kOperatorHeading = 8;
constexpr int kValueHeading = 9;

// kRowTop is also the dividing line: every fixed control from the first one at or below it is
// moved down by the rows' height.
constexpr int kRowTop = 18;
constexpr int kRowHeight = 15;
constexpr int kOperatorX = 96;
constexpr int kValueX = 156;
constexpr int kFormWidth = 330;
// Each row adds kRowHeight to this, so two columns give 92 + 30 = 122.
constexpr int kFormHeightWithoutRows = 92;
constexpr std::string_view kRefusalCaption = "Query by Example";

// The result is exactly size characters, cut or padded with spaces ("ab", 4 gives "ab  "), because
// the entries are bound to a fixed-width buffer.
std::string Padded(std::string_view text, std::size_t size) {
  std::string padded(text.substr(0, std::min(text.size(), size)));
  padded.resize(size, ' ');
  return padded;
}

}  // namespace

WindowDefinition QueryFormBaseDefinition() {
  WindowDefinition window;
  window.module = std::string(kQueryFormModule);
  window.name = std::string(kQueryFormName);
  window.title = "Query by Example Settings";
  window.font = {"MS Sans Serif", 8, kFontRegular};
  window.place = {0, 0, kFormWidth, kFormHeightWithoutRows};
  window.flags = kWindowSystemMenu | kWindowModal | kWindowCentered;
  // Built one by one: GCC's optimiser warns falsely on a braced list of these with strings.
  auto text = [](int number, std::string caption, Place place) {
    return MakeControl(number, ControlType::kText, std::move(caption), place);
  };
  // All buttons sit on one line at y 66, which QueryFormDefinition shifts down with the rest of
  // the fixed part.
  auto button = [](int number, std::string caption, int x, unsigned flags) {
    ControlDefinition control = MakeControl(number, ControlType::kButton, std::move(caption),
                                            {x, 66, 46, 14});
    control.flags = flags;
    return control;
  };
  // The headings are at y 4, above kRowTop, so they stay put when rows are inserted.
  window.controls.push_back(text(kFieldHeading, "Field", {6, 4}));
  window.controls.push_back(text(kOperatorHeading, "Operator", {kOperatorX, 4}));
  window.controls.push_back(text(kValueHeading, "Value", {kValueX, 4}));
  // The rows go here, between the headings and the fixed part below.
  window.controls.push_back(text(kHelpText, "Operators: =  <>  <  <=  >  >=  Contains  Begins",
                                 {6, kRowTop, kFormWidth - 12, 10}));
  window.controls.push_back(
      text(kHelpSecondLine, "An operator may lead the value (>=100); ^ first matches case exactly.",
           {6, kRowTop + 10, kFormWidth - 12, 10}));
  // Control order is tab order, so Save as and the buttons must come after the help lines and
  // after the rows inserted before them.
  window.controls.push_back(MakeControl(kSaveAsPrompt, ControlType::kPrompt, "&Save as:", {6, 42}));
  ControlDefinition save_as =
      MakeControl(kQuerySaveAsEntry, ControlType::kEntry, "", {kOperatorX, 42, 120, 12});
  save_as.picture = "@s40";
  save_as.tip = "Name to save this query under (leave blank not to save it)";
  window.controls.push_back(std::move(save_as));
  window.controls.push_back(button(kQueryOkButton, "OK", kFormWidth - 156, kControlDefault));
  window.controls.push_back(
      button(kQueryCancelButton, "Cancel", kFormWidth - 104, kControlStandardCancel));
  window.controls.push_back(button(kQueryClearButton, "C&lear", kFormWidth - 52, 0));
  return window;
}

void RegisterQueryFormDefinition(DefinitionRegistry& registry) {
  // A definition already registered under this module and name is left as it is.
  if (registry.FindWindow(kQueryFormModule, kQueryFormName) == nullptr) {
    registry.Add(QueryFormBaseDefinition());
  }
}

WindowDefinition QueryFormDefinition(const std::vector<QueryColumn>& columns,
                                     const DefinitionRegistry& registry) {
  const WindowDefinition* registered = registry.FindWindow(kQueryFormModule, kQueryFormName);
  // This is a copy, so adding rows never changes the registered definition.
  WindowDefinition window = registered != nullptr ? *registered : QueryFormBaseDefinition();
  // For example, two columns give a shift of 30: the rows sit at y 18 and 33, the help line moves
  // from 18 to 48 and OK from 66 to 96.
  const int shift = static_cast<int>(columns.size()) * kRowHeight;
  std::vector<ControlDefinition> rows;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int row = static_cast<int>(i);
    const int y = kRowTop + row * kRowHeight;
    const QueryColumn& column = columns[i];
    // A column without a title shows its name, so "DAT:RATES" gives the prompt "DAT:RATES:".
    std::string title = column.TITLE.empty() ? column.NAME : column.TITLE;
    std::erase(title, '&');  // rows are reached with Tab; their letters stay free for the buttons
    rows.push_back(
        MakeControl(kQueryFirstRowControl + 3 * row, ControlType::kPrompt, title + ":", {6, y + 2}));
    ControlDefinition op =
        MakeControl(QueryOperatorControl(row), ControlType::kEntry, "", {kOperatorX, y, 54, 12});
    // The entry pictures use the same widths Init pads the buffers to.
    op.picture = "@s" + std::to_string(QueryByExample::kOperatorLimit);
    op.tip = "=, <>, <, <=, >, >=, Contains or Begins; blank means =";
    rows.push_back(std::move(op));
    ControlDefinition value = MakeControl(QueryValueControl(row), ControlType::kEntry, "",
                                          {kValueX, y, kFormWidth - kValueX - 6, 12});
    value.picture = "@s" + std::to_string(QueryByExample::kValueLimit);
    rows.push_back(std::move(value));
  }
  // Everything after the headings moves down to make room for the rows.
  auto fixed = std::find_if(window.controls.begin(), window.controls.end(),
                            [](const ControlDefinition& c) { return c.place.y >= kRowTop; });
  // Everything from the first control at or below kRowTop on is moved, so the fixed part must be
  // listed after the headings.
  for (auto it = fixed; it != window.controls.end(); ++it) it->place.y += shift;
  // Inserting after the shift puts the rows between the headings and the help text, in both
  // position and tab order.
  window.controls.insert(fixed, rows.begin(), rows.end());
  window.place.height += shift;
  return window;
}

// Each Row is held by unique_ptr, so its strings keep their address when rows_ grows. The
// ValueRefs point into op and value, and a moved short string would move its characters with it.
struct QueryForm::Row {
  std::string op;
  std::string value;
  std::unique_ptr<ValueRef> op_ref;
  std::unique_ptr<ValueRef> value_ref;
};

QueryForm::QueryForm(WindowRuntime& runtime, QueryByExample& query)
    : WindowManager(runtime), query_(query) {}

QueryForm::~QueryForm() = default;

Level QueryForm::Init() {
  // Nothing is built unless the base manager set up cleanly.
  if (const Level level = WindowManager::Init(); level != kLevelBenign) return level;
  ERRORS = query_.errors_;
  WindowBindings bindings;
  for (const QueryColumn& column : query_.Columns()) {
    auto row = std::make_unique<Row>();
    row->op = Padded(column.OPERATOR, QueryByExample::kOperatorLimit);
    row->value = Padded(column.VALUE, QueryByExample::kValueLimit);
    // The ref covers the buffer's full padded length, so the strings must not be resized while the
    // window is open.
    row->op_ref = MakeValueRef(TypeCode::kString, row->op.data(), row->op.size());
    row->value_ref = MakeValueRef(TypeCode::kString, row->value.data(), row->value.size());
    // The index is taken before push_back, so it is this row's number in QueryOperatorControl and
    // QueryValueControl.
    const int index = static_cast<int>(rows_.size());
    bindings.Bind(QueryOperatorControl(index), row->op_ref.get())
        .Bind(QueryValueControl(index), row->value_ref.get());
    rows_.push_back(std::move(row));
  }
  // Save as starts blank each time, whatever SAVEAS holds.
  save_as_ = Padded("", QueryByExample::kQueryNameLimit);
  save_as_ref_ = MakeValueRef(TypeCode::kString, save_as_.data(), save_as_.size());
  bindings.Bind(kQuerySaveAsEntry, save_as_ref_.get());
  RegisterQueryFormDefinition();
  // The buffers are filled and bound before the window opens, so it shows the query's current
  // entries.
  SetWindow(Runtime().OpenDefinition(QueryFormDefinition(query_.Columns()), bindings));
  // A zero window means the open failed.
  if (Window() == 0) return kLevelFatal;
  OPENED = 1;
  // With no columns there is no row entry, so focus starts on Save as.
  FIRSTFIELD = rows_.empty() ? kQuerySaveAsEntry : QueryOperatorControl(0);
  // Cancel closes with kResponseCancelled, which makes Ask return false.
  AddButton(kQueryCancelButton, kResponseCancelled);
  return kLevelBenign;
}

Level QueryForm::Kill() {
  const Level level = WindowManager::Kill();
  // The window is closed only after a clean base Kill, so a second Kill closes nothing.
  if (level == kLevelBenign && Window() != 0) Runtime().CloseWindow(Window());
  return level;
}

Level QueryForm::OnAccepted() {
  // Only OK and Clear are handled here; every other accepted control goes to the base manager.
  switch (CurrentEvent().control) {
    case kQueryOkButton:
      // Every entry's text goes into its variable first; the check runs on the completed event.
      Runtime().StartAcceptAll(Window());
      return kLevelBenign;
    case kQueryClearButton:
      Clear();
      return kLevelBenign;
    default:
      return WindowManager::OnAccepted();
  }
}

// Only the entries are emptied; the query is untouched until OK passes the check.
void QueryForm::Clear() {
  for (auto& row : rows_) {
    row->op_ref->SetText("");
    row->value_ref->SetText("");
  }
  // Redisplays so the blanked buffers show, then puts focus back on the first entry.
  Runtime().Display(Window());
  if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
}

std::vector<QueryColumn> QueryForm::EnteredColumns() const {
  // Starting from the query's columns keeps each column's name, picture and case setting; only the
  // operator and value are replaced.
  std::vector<QueryColumn> columns = query_.Columns();
  for (std::size_t i = 0; i < columns.size() && i < rows_.size(); ++i) {
    // The buffers are space-padded, so each is clipped before the operator is split off the value.
    auto [op, value] = QueryByExample::SplitEntry(Clip(rows_[i]->op), Clip(rows_[i]->value));
    columns[i].OPERATOR = op.substr(0, QueryByExample::kOperatorLimit);
    columns[i].VALUE = value.substr(0, QueryByExample::kValueLimit);
  }
  return columns;
}

void QueryForm::Refuse(std::string_view message, int control) {
  // The message goes through the query's Tell. The form then redisplays and moves focus to the
  // entry at fault, so the user can correct it and press OK again.
  query_.Tell(kRefusalCaption, message);
  Runtime().Display(Window());
  Runtime().SelectControl(Window(), control);
}

Level QueryForm::OnCompleted() {
  const std::vector<QueryColumn> entered = EnteredColumns();
  // The check runs on the entered copy, so a refusal leaves the query exactly as it was.
  const QueryProblem problem = CheckQueryColumns(entered);
  if (problem.kind != QueryProblemKind::kNone) {
    // problem.column is 1-based and may be 0, which is clamped to the first row. For example, a
    // bad operator in column 2 gives row 1 and control 104.
    const int row = std::max(problem.column, 1) - 1;
    const int control = problem.kind == QueryProblemKind::kBadOperator ? QueryOperatorControl(row)
                                                                       : QueryValueControl(row);
    // With no rows there is no entry to blame, so focus goes to Save as.
    Refuse(problem.Message(entered), rows_.empty() ? kQuerySaveAsEntry : control);
    // Returning without closing keeps the form open for correction.
    return kLevelBenign;
  }
  const std::string name = Clip(save_as_);
  if (!name.empty() && !QueryByExample::SavableName(name)) {
    Refuse("A query cannot be saved under the name \"" + name +
               "\": use at most 40 characters without = [ ] ; , $ % or quotes.",
           kQuerySaveAsEntry);
    return kLevelBenign;
  }
  // The old filter is taken before Suspend(false), so a suspended query (empty filter) accepted
  // with the same entries counts as changed.
  const std::string before = query_.BuildFilterText();
  query_.Columns() = entered;
  query_.Suspend(false);
  changed_ = query_.BuildFilterText() != before;
  query_.SAVEAS = name;
  // A failed save does not undo the applied query; the user is told, and the form still closes as
  // completed.
  if (!name.empty() && !query_.SaveQuery(name)) {
    query_.Tell(kRefusalCaption, "The query is applied but could not be saved as \"" + name +
                                     "\": the settings file could not be written.");
  }
  CloseWithResponse(kResponseCompleted);
  return kLevelBenign;
}

bool QueryByExample::Ask() {
  // Without a runtime or any column, no form is opened and nothing changes.
  if (runtime_ == nullptr || columns_.empty()) return false;
  QueryForm form(*runtime_, *this);
  // Cancel and an OK that leaves the filter text the same both give false.
  return form.Run() == kResponseCompleted && form.Changed();
}

}  // namespace ordilan
