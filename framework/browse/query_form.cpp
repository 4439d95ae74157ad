#include "framework/browse/query_form.h"

#include <algorithm>

#include "runtime/strings.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

constexpr int kHelpText = 6;
constexpr int kHelpSecondLine = 10;
constexpr int kSaveAsPrompt = 4;
constexpr int kFieldHeading = 7;
constexpr int kOperatorHeading = 8;
constexpr int kValueHeading = 9;

constexpr int kRowTop = 18;
constexpr int kRowHeight = 15;
constexpr int kOperatorX = 96;
constexpr int kValueX = 156;
constexpr int kFormWidth = 330;
constexpr int kFormHeightWithoutRows = 92;
constexpr std::string_view kRefusalCaption = "Query by Example";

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
  window.controls = {
      {.number = kFieldHeading, .type = ControlType::kText, .text = "Field", .place = {6, 4}},
      {.number = kOperatorHeading,
       .type = ControlType::kText,
       .text = "Operator",
       .place = {kOperatorX, 4}},
      {.number = kValueHeading, .type = ControlType::kText, .text = "Value", .place = {kValueX, 4}},
      // The rows go here, between the headings and the fixed part below.
      {.number = kHelpText,
       .type = ControlType::kText,
       .text = "Operators: =  <>  <  <=  >  >=  Contains  Begins",
       .place = {6, kRowTop, kFormWidth - 12, 10}},
      {.number = kHelpSecondLine,
       .type = ControlType::kText,
       .text = "An operator may lead the value (>=100); ^ first matches case exactly.",
       .place = {6, kRowTop + 10, kFormWidth - 12, 10}},
      {.number = kSaveAsPrompt,
       .type = ControlType::kPrompt,
       .text = "&Save as:",
       .place = {6, 42}},
      {.number = kQuerySaveAsEntry,
       .type = ControlType::kEntry,
       .place = {kOperatorX, 42, 120, 12},
       .picture = "@s40",
       .tip = "Name to save this query under (leave blank not to save it)"},
      {.number = kQueryOkButton,
       .type = ControlType::kButton,
       .text = "OK",
       .place = {kFormWidth - 156, 66, 46, 14},
       .flags = kControlDefault},
      {.number = kQueryCancelButton,
       .type = ControlType::kButton,
       .text = "Cancel",
       .place = {kFormWidth - 104, 66, 46, 14},
       .flags = kControlStandardCancel},
      {.number = kQueryClearButton,
       .type = ControlType::kButton,
       .text = "C&lear",
       .place = {kFormWidth - 52, 66, 46, 14}},
  };
  return window;
}

void RegisterQueryFormDefinition(DefinitionRegistry& registry) {
  if (registry.FindWindow(kQueryFormModule, kQueryFormName) == nullptr) {
    registry.Add(QueryFormBaseDefinition());
  }
}

WindowDefinition QueryFormDefinition(const std::vector<QueryColumn>& columns,
                                     const DefinitionRegistry& registry) {
  const WindowDefinition* registered = registry.FindWindow(kQueryFormModule, kQueryFormName);
  WindowDefinition window = registered != nullptr ? *registered : QueryFormBaseDefinition();
  const int shift = static_cast<int>(columns.size()) * kRowHeight;
  std::vector<ControlDefinition> rows;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int row = static_cast<int>(i);
    const int y = kRowTop + row * kRowHeight;
    const QueryColumn& column = columns[i];
    std::string title = column.TITLE.empty() ? column.NAME : column.TITLE;
    std::erase(title, '&');  // rows are reached with Tab; their letters stay free for the buttons
    rows.push_back({.number = kQueryFirstRowControl + 3 * row,
                    .type = ControlType::kPrompt,
                    .text = title + ":",
                    .place = {6, y + 2}});
    rows.push_back({.number = QueryOperatorControl(row),
                    .type = ControlType::kEntry,
                    .place = {kOperatorX, y, 54, 12},
                    .picture = "@s" + std::to_string(QueryByExample::kOperatorLimit),
                    .tip = "=, <>, <, <=, >, >=, Contains or Begins; blank means ="});
    rows.push_back({.number = QueryValueControl(row),
                    .type = ControlType::kEntry,
                    .place = {kValueX, y, kFormWidth - kValueX - 6, 12},
                    .picture = "@s" + std::to_string(QueryByExample::kValueLimit)});
  }
  // Everything after the headings moves down to make room for the rows.
  auto fixed = std::find_if(window.controls.begin(), window.controls.end(),
                            [](const ControlDefinition& c) { return c.place.y >= kRowTop; });
  for (auto it = fixed; it != window.controls.end(); ++it) it->place.y += shift;
  window.controls.insert(fixed, rows.begin(), rows.end());
  window.place.height += shift;
  return window;
}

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
  if (const Level level = WindowManager::Init(); level != kLevelBenign) return level;
  ERRORS = query_.errors_;
  WindowBindings bindings;
  for (const QueryColumn& column : query_.Columns()) {
    auto row = std::make_unique<Row>();
    row->op = Padded(column.OPERATOR, QueryByExample::kOperatorLimit);
    row->value = Padded(column.VALUE, QueryByExample::kValueLimit);
    row->op_ref = MakeValueRef(TypeCode::kString, row->op.data(), row->op.size());
    row->value_ref = MakeValueRef(TypeCode::kString, row->value.data(), row->value.size());
    const int index = static_cast<int>(rows_.size());
    bindings.Bind(QueryOperatorControl(index), row->op_ref.get())
        .Bind(QueryValueControl(index), row->value_ref.get());
    rows_.push_back(std::move(row));
  }
  save_as_ = Padded("", QueryByExample::kQueryNameLimit);
  save_as_ref_ = MakeValueRef(TypeCode::kString, save_as_.data(), save_as_.size());
  bindings.Bind(kQuerySaveAsEntry, save_as_ref_.get());
  RegisterQueryFormDefinition();
  SetWindow(Runtime().OpenDefinition(QueryFormDefinition(query_.Columns()), bindings));
  if (Window() == 0) return kLevelFatal;
  OPENED = 1;
  FIRSTFIELD = rows_.empty() ? kQuerySaveAsEntry : QueryOperatorControl(0);
  AddButton(kQueryCancelButton, kResponseCancelled);
  return kLevelBenign;
}

Level QueryForm::Kill() {
  const Level level = WindowManager::Kill();
  if (level == kLevelBenign && Window() != 0) Runtime().CloseWindow(Window());
  return level;
}

Level QueryForm::OnAccepted() {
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

void QueryForm::Clear() {
  for (auto& row : rows_) {
    row->op_ref->SetText("");
    row->value_ref->SetText("");
  }
  Runtime().Display(Window());
  if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
}

std::vector<QueryColumn> QueryForm::EnteredColumns() const {
  std::vector<QueryColumn> columns = query_.Columns();
  for (std::size_t i = 0; i < columns.size() && i < rows_.size(); ++i) {
    auto [op, value] = QueryByExample::SplitEntry(Clip(rows_[i]->op), Clip(rows_[i]->value));
    columns[i].OPERATOR = op.substr(0, QueryByExample::kOperatorLimit);
    columns[i].VALUE = value.substr(0, QueryByExample::kValueLimit);
  }
  return columns;
}

void QueryForm::Refuse(std::string_view message, int control) {
  query_.Tell(kRefusalCaption, message);
  Runtime().Display(Window());
  Runtime().SelectControl(Window(), control);
}

Level QueryForm::OnCompleted() {
  const std::vector<QueryColumn> entered = EnteredColumns();
  const QueryProblem problem = CheckQueryColumns(entered);
  if (problem.kind != QueryProblemKind::kNone) {
    const int row = std::max(problem.column, 1) - 1;
    const int control = problem.kind == QueryProblemKind::kBadOperator ? QueryOperatorControl(row)
                                                                       : QueryValueControl(row);
    Refuse(problem.Message(entered), rows_.empty() ? kQuerySaveAsEntry : control);
    return kLevelBenign;
  }
  const std::string name = Clip(save_as_);
  if (!name.empty() && !QueryByExample::SavableName(name)) {
    Refuse("A query cannot be saved under the name \"" + name +
               "\": use at most 40 characters without = [ ] ; , $ % or quotes.",
           kQuerySaveAsEntry);
    return kLevelBenign;
  }
  const std::string before = query_.BuildFilterText();
  query_.Columns() = entered;
  query_.Suspend(false);
  changed_ = query_.BuildFilterText() != before;
  query_.SAVEAS = name;
  if (!name.empty() && !query_.SaveQuery(name)) {
    query_.Tell(kRefusalCaption, "The query is applied but could not be saved as \"" + name +
                                     "\": the settings file could not be written.");
  }
  CloseWithResponse(kResponseCompleted);
  return kLevelBenign;
}

bool QueryByExample::Ask() {
  if (runtime_ == nullptr || columns_.empty()) return false;
  QueryForm form(*runtime_, *this);
  return form.Run() == kResponseCompleted && form.Changed();
}

}  // namespace ordilan
