/*
 * Turns the operator and value typed for each column of a query into a VIEW filter expression, and
 * checks those entries. Condition builds the text for one column: NormalizedQueryOperator picks
 * the relation, a leading "^" lifts the case fold, CurrentQueryCaseFold chooses the fold, and
 * NumberOf reads non-string values through the column's picture into a plain number.
 * BuildFilterText joins the conditions with " AND " and falls back to kNoRowsFilter on any problem
 * or once the filter passes kFilterLimit. CheckQueryColumns runs the same Condition to name the
 * first column at fault.
 */
#include "framework/browse/query_by_example.h"

#include <algorithm>
#include <array>

#include "framework/browse/find_filter.h"
#include "runtime/bind_table.h"
#include "runtime/code_pages.h"
#include "runtime/picture.h"
#include "runtime/strings.h"
#include "ui/entry_editor.h"
#include "ui/message_box.h"
#include "ui/window_runtime.h"

namespace ordilan {
namespace {

// SplitEntry takes these characters as an operator typed in front of a value.
constexpr std::string_view kOperatorCharacters = "=<>~";
constexpr std::string_view kContains = "Contains";
constexpr std::string_view kBegins = "Begins";

// The relations the expression language knows; anything else made of "=<>~" would not parse or
// would parse as something other than a comparison.
constexpr std::array<std::string_view, 11> kRelations = {
    "=", "<", ">", "<>", "<=", ">=", "=<", "=>", "~=", "~<", "~>"};

// Text shorter than limit is copied whole.
std::string Cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Used for values, so blanks the user typed in front are kept and only the trailing padding goes.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsBlank(std::string_view text) { return Trimmed(text).empty(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number the tokenizer reads as one constant, optionally negated: -?d+(.d*)?([Ee][+-]?d+)?
bool IsPlainNumber(std::string_view text) {
  // Traces: "-12.5e+3" and "12." pass, ".5" fails at the digit check, "1e" fails at the exponent
  // check, and "+1" fails because only '-' is taken as a sign.
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digits_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == digits_start) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == exponent_start) return false;
  }
  // Any leftover character, such as a blank or a second dot, means the text is not a number.
  return i == text.size();
}

// The number a non-string column's value stands for, read through the column's picture as the
// form's entry would read it; empty when it cannot be read.
std::string NumberOf(const QueryColumn& column, std::string_view value) {
  const std::string_view typed = Trimmed(value);
  if (typed.empty()) return {};
  // Without a picture only the tokenizer's own form is accepted, so "1,000" gives empty.
  if (column.PICTURE.empty()) return IsPlainNumber(typed) ? std::string(typed) : std::string();
  // The value is typed into an empty editor as the form's entry would take it; a refused keystroke
  // or an unaccepted commit gives no number.
  EntryEditor editor("@" + column.PICTURE);
  editor.Load("");
  if (editor.TypeText(typed) != 0) return {};
  const EntryCommit commit = editor.Commit();
  if (!commit.accepted) return {};
  const std::string number(Trimmed(commit.value));
  // The committed text is checked again, so the filter only ever receives a constant the tokenizer
  // reads as one.
  return IsPlainNumber(number) ? number : std::string();
}

// "UPPER(x)" or "FINDUPPER(x)" as a whole gives x; anything else is kept.
std::string WithoutUpper(std::string_view name) {
  const std::string_view trimmed = Trimmed(name);
  const std::string upper = Upper(trimmed);
  std::size_t prefix = 0;
  // At most one of the two can prefix a text, and prefix records its length so the inner text
  // starts right after it.
  for (const std::string_view call : {std::string_view("UPPER("), std::string_view("FINDUPPER(")}) {
    if (upper.starts_with(call)) prefix = call.size();
  }
  // The name is returned untouched, blanks included, whenever it is not a single whole call.
  if (prefix == 0 || trimmed.size() <= prefix || trimmed.back() != ')') return std::string(name);
  const std::string_view inner = trimmed.substr(prefix, trimmed.size() - prefix - 1);
  int depth = 0;
  for (char c : inner) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return std::string(name);  // "UPPER(a) & (b)" is not one call
  }
  // An unclosed "(" inside, as in "UPPER((a)", leaves depth above zero and keeps the name.
  return depth == 0 ? std::string(inner) : std::string(name);
}

bool ContainsUpper(std::string_view name) {
  // Also matches "FINDUPPER(", which ends in "UPPER(", and ignores the case of the letters.
  return Upper(name).find("UPPER(") != std::string::npos;
}

}  // namespace

QueryCaseFold CurrentQueryCaseFold() {
  // A bound entry without a function counts as unbound, which gives kUpper.
  const BindEntry* entry = CurrentBindScopes().Lookup(kFindUpperFunction);
  return entry != nullptr && entry->function != nullptr ? QueryCaseFold::kFindUpper
                                                        : QueryCaseFold::kUpper;
}

std::string NormalizedQueryOperator(std::string_view op) {
  const std::string_view trimmed = Trimmed(op);
  if (trimmed.empty()) return "=";
  const std::string upper = Upper(trimmed);
  if (upper == "CONTAINS") return std::string(kContains);
  if (upper == "BEGINS") return std::string(kBegins);
  // Inner blanks are dropped, so "< =" reads as "<=" and "NOT =" as "NOT=".
  std::string squeezed;
  for (char c : upper) {
    if (c != ' ') squeezed += c;
  }
  if (squeezed == "NOT=") return "<>";
  for (std::string_view relation : kRelations) {
    if (squeezed == relation) return std::string(relation);
  }
  // Empty marks an operator the query refuses; Condition reports it as kBadOperator.
  return {};
}

std::string QueryProblem::Message(const std::vector<QueryColumn>& columns) const {
  if (kind == QueryProblemKind::kTooLong) {
    return "The query is too long for a filter. Leave out some of its values.";
  }
  // A column number out of range gets the general sentence instead of indexing past the columns.
  if (kind == QueryProblemKind::kNone || column < 1 ||
      static_cast<std::size_t>(column) > columns.size()) {
    return kind == QueryProblemKind::kNone ? std::string() : "The query cannot be used.";
  }
  const QueryColumn& c = columns[column - 1];
  std::string title = c.TITLE.empty() ? c.NAME : c.TITLE;
  std::erase(title, '&');
  if (kind == QueryProblemKind::kBadOperator) {
    return "The operator \"" + std::string(Trimmed(c.OPERATOR)) + "\" of " + title +
           " is not one the query knows. Use =, <>, <, <=, >, >=, Contains or Begins.";
  }
  return "The value \"" + std::string(Trimmed(c.VALUE)) + "\" of " + title +
         " cannot be read as a value of that column.";
}

void QueryByExample::Init(IniManager* settings, ErrorManager* errors, WindowRuntime* runtime) {
  settings_ = settings;
  errors_ = errors;
  runtime_ = runtime;
  columns_.clear();
  suspended_ = false;
  SAVEAS.clear();
}

// Unlike Init, this keeps the pointers and SAVEAS.
void QueryByExample::Kill() {
  columns_.clear();
  suspended_ = false;
}

void QueryByExample::AddColumn(std::string_view name, std::string_view title,
                               std::string_view picture, bool is_string, bool caseless) {
  QueryColumn column;
  // The name is trimmed before it is cut, so blanks do not count toward kNameLimit.
  column.NAME = Cut(Trimmed(name), kNameLimit);
  column.TITLE = std::string(title);
  std::string_view pic = Trimmed(picture);
  if (!pic.empty() && pic.front() == '@') pic.remove_prefix(1);
  CompiledPicture compiled;
  // A picture that does not compile would not read values either: the column goes without one.
  column.PICTURE = !pic.empty() && CompilePicture("@" + std::string(pic), compiled) == 1
                       ? std::string(pic)
                       : std::string();
  column.KIND = is_string ? "S" : "";
  // A column is case-insensitive when asked, or when its name holds "UPPER(" anywhere.
  column.CASELESS = caseless || ContainsUpper(column.NAME) ? 1 : 0;
  columns_.push_back(std::move(column));
}

std::pair<std::string, std::string> QueryByExample::SplitEntry(std::string_view op,
                                                               std::string_view entry) {
  const std::string chosen = NormalizedQueryOperator(op);
  // With Contains or Begins the whole entry is the value, leading blanks and any "=<>~" included.
  if (chosen == kContains || chosen == kBegins) return {chosen, std::string(entry)};
  const std::string_view typed = [&] {
    std::string_view rest = entry;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return rest;
  }();
  std::size_t length = 0;
  // An operator typed in front overrides the op field: "<= 5" gives ("<=", "5") and ">>3" gives
  // (">>", "3"), which Condition later refuses.
  while (length < typed.size() && length < kOperatorLimit &&
         kOperatorCharacters.find(typed[length]) != std::string_view::npos) {
    ++length;
  }
  if (length == 0) {
    // A blank stays blank (the row may be empty); "NOT =" is written as "<>"; anything unknown
    // stays as typed, for Check to name.
    if (IsBlank(op)) return {std::string(), std::string(entry)};
    return {chosen.empty() ? Cut(op, kOperatorLimit) : chosen, std::string(entry)};
  }
  std::string_view value = typed.substr(length);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return {std::string(typed.substr(0, length)), std::string(value)};
}

std::string QueryByExample::Quote(std::string_view text) {
  // For example, O'Brien becomes 'O''Brien'.
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

QueryProblemKind QueryByExample::Condition(const QueryColumn& column, std::string& condition,
                                           QueryCaseFold fold) {
  condition.clear();
  // A column with both fields blank adds nothing and is no problem.
  if (IsBlank(column.OPERATOR) && IsBlank(column.VALUE)) return QueryProblemKind::kNone;
  const std::string op = NormalizedQueryOperator(column.OPERATOR);
  if (op.empty()) return QueryProblemKind::kBadOperator;
  // Only trailing blanks are dropped: "ab  " compares as "ab", while "  ab" keeps its blanks.
  std::string value(WithoutTrailingBlanks(column.VALUE));
  std::string name = column.NAME;
  bool upper = column.CASELESS != 0;
  // The "^" only has a meaning on case-insensitive columns; on others it stays part of the value.
  if (upper && !value.empty() && value.front() == '^') {
    value.erase(0, 1);
    const std::string stored = WithoutUpper(name);
    // A name that hides UPPER( inside a larger expression keeps comparing without case.
    if (!ContainsUpper(stored)) {
      name = stored;
      upper = false;
    }
  }
  const bool text_match = op == kContains || op == kBegins;
  // This also covers a value that was only "^" on a case-insensitive column.
  if (text_match && value.empty()) return QueryProblemKind::kNone;
  std::string field = name;
  // For example, name DAT:RATE with picture n7.2 gives FORMAT(DAT:RATE,@n7.2).
  if (text_match && !column.IsString() && !column.PICTURE.empty()) {
    field = "FORMAT(" + name + ",@" + column.PICTURE + ")";
  }
  if (upper) {
    // One whole UPPER or FINDUPPER call is stripped first, so "UPPER(DAT:COMPANY)" becomes
    // "FINDUPPER(DAT:COMPANY)" instead of folding twice.
    const std::string bare = WithoutUpper(field);
    if (fold == QueryCaseFold::kFindUpper && !ContainsUpper(bare)) {
      value = Windows1252Upper(value);
      field = std::string(kFindUpperFunction) + "(" + bare + ")";
    } else {
      // A name that folds inside a larger expression keeps its own UPPER, and so the value too.
      value = Upper(value);
      if (!ContainsUpper(field)) field = "UPPER(" + field + ")";
    }
  }
  if (op == kContains) {
    condition = "INSTRING(" + Quote(value) + "," + field + ",1,1) <> 0";
  } else if (op == kBegins) {
    // The length counts the bytes of the value after folding: "AC" gives SUB(field,1,2) = 'AC'.
    condition = "SUB(" + field + ",1," + std::to_string(value.size()) + ") = " + Quote(value);
  } else if (column.IsString()) {
    condition = "(" + field + " " + op + " " + Quote(value) + ")";
  } else {
    // The value has already lost its trailing blanks, so "12.5 " with ">=" gives (DAT:RATE >=
    // 12.5).
    const std::string number = NumberOf(column, value);
    if (number.empty()) return QueryProblemKind::kUnreadableValue;
    condition = "(" + field + " " + op + " " + number + ")";
  }
  return QueryProblemKind::kNone;
}

QueryProblem CheckQueryColumns(const std::vector<QueryColumn>& columns, QueryCaseFold fold) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string condition;
    const QueryProblemKind kind = QueryByExample::Condition(columns[i], condition, fold);
    if (kind != QueryProblemKind::kNone) return {kind, static_cast<int>(i + 1)};
    // The 5 is the " AND " between conditions, so length matches what BuildFilterText would build:
    // conditions of 20 and 30 characters give 55.
    if (!condition.empty()) length += (length == 0 ? 0 : 5) + condition.size();
  }
  // The limit is measured once all columns are in; BuildFilterText stops as soon as it passes, but
  // both refuse the same filters.
  if (length > QueryByExample::kFilterLimit) return {QueryProblemKind::kTooLong, 0};
  return {};
}

std::string QueryByExample::BuildFilterText() const {
  // A suspended query gives empty, which is no filter at all.
  if (suspended_) return {};
  // The fold is read once, so every column folds the same way.
  const QueryCaseFold fold = CurrentQueryCaseFold();
  std::string filter;
  for (const QueryColumn& column : columns_) {
    std::string condition;
    if (Condition(column, condition, fold) != QueryProblemKind::kNone) {
      // A faulty column makes the whole filter admit no rows; skipping it instead would widen the
      // result.
      return std::string(kNoRowsFilter);
    }
    if (condition.empty()) continue;
    if (!filter.empty()) filter += " AND ";
    filter += condition;
    if (filter.size() > kFilterLimit) return std::string(kNoRowsFilter);
  }
  return filter;
}

void QueryByExample::ClearQuery() {
  for (QueryColumn& column : columns_) {
    column.OPERATOR.clear();
    column.VALUE.clear();
  }
  suspended_ = false;
}

bool QueryByExample::HasEntries() const {
  return std::any_of(columns_.begin(), columns_.end(), [](const QueryColumn& column) {
    return !IsBlank(column.OPERATOR) || !IsBlank(column.VALUE);
  });
}

void QueryByExample::Tell(std::string_view caption, std::string_view text) const {
  // Without a runtime no box is shown and the call does nothing.
  if (runtime_ == nullptr) return;
  MessageBoxRequest request;
  request.caption = std::string(caption);
  request.text = std::string(text);
  request.icon = MessageIcon::kExclamation;
  request.buttons = kButtonOk;
  (void)runtime_->ShowMessageBox(request);
}

}  // namespace ordilan
