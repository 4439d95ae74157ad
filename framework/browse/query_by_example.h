#pragma once
// QueryByExample: the user narrows a browse list by typing, for some of its columns, a value with
// an optional comparison operator. The query turns the entries into one filter expression in the
// VIEW filter language, which the browse installs as its named filter "9 - QBE"; queries are saved
// under a name in section "Query" of the settings file and the recent ones are offered in the
// browse's popup menu. The entry form is the window "kwquery" (query_form.h).
//
// Conditions, per column whose operator or value is not blank, joined with " AND ":
//   Contains   INSTRING('value', field, 1, 1) <> 0
//   Begins     SUB(field, 1, length of value) = 'value'
//   other      (field op value): a string column's value quoted; any other column's value read
//              through the column's picture and written as the plain number it stands for
// The field of a case-insensitive column and its value are folded to capitals: through the find's
// FINDUPPER (find_filter.h) while that function is bound (the main window binds it), so that
// letters of either case match across the whole code page as in the list's Find, else through
// UPPER. A column keeps the name it was given ("UPPER(DAT:COMPANY)"), which is what saved queries
// hold, so a query saved under either fold reads back the same. A value that starts with "^"
// there is compared with its case as typed (the "^" is dropped and the field is compared as
// stored). Contains and Begins on a non-string column with a picture compare the text
// FORMAT(name, @picture). A blank operator with a value means "="; "NOT =" means "<>"; Contains or
// Begins with a blank value adds nothing (every text contains and begins with nothing).
//
// Input never changes what the filter means: operators are one of the relations of the language
// (= < > <> <= >= =< => ~= ~< ~>) or the words above, values of string columns are always quoted,
// values of other columns must read as a number through the picture. A column that breaks these
// rules, or a filter past kFilterLimit characters, makes BuildFilterText give kNoRowsFilter, which
// admits no row, instead of a filter that admits more than the user asked for; Check names the
// column at fault and why. The form refuses such entries, RestoreQuery drops them with a message.
//
// Settings file, section "Query". Keys of a query named N (names are at most 40 characters, so
// every key fits the 64 a settings key may have; keys match without regard to case, and so do query
// names):
//   Q.N       the number of saved columns, 0 to 99; "-" while the query is being rewritten, so that
//             a save cut short reads as damaged, never as a mixture of two queries
//   Q<i>.N    column i: the column's name, its operator and its value, joined with ","; each part
//             escaped (below) so that commas, quotes and blanks at either end survive
// and the recent list: "tsMRU" holds its length, "tsMRU_1" .. "tsMRU_n" the names, the most
// recent first. Each saved query is also registered as the sector "Query" $ N $$ "QBE".
//
// Escaping: "%", ",", both quote characters, control characters and a blank at either end of a
// part are written as "%" and two hexadecimal digits. Reading drops raw blanks around each part,
// then takes "%" followed by two hexadecimal digits as the character and any other "%" as itself,
// so a hand-edited line without escapes reads as typed.
//
// Ownership: the columns are values; the settings, error manager and runtime given to Init are
// not owned and must outlive the query. Used from the browse's thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordilan {

class ErrorManager;
class IniManager;
class PopupManager;
class WindowRuntime;

struct QueryColumn {
  std::string NAME;      // the field as the filter knows it ("DAT:COMPANY", "UPPER(DAT:COMPANY)")
  std::string TITLE;     // shown in the form; the name when empty
  std::string PICTURE;   // without its "@"; may be empty
  std::string KIND;      // "S" for a string column
  std::string OPERATOR;  // at most kOperatorLimit characters
  std::string VALUE;     // at most kValueLimit characters
  std::uint8_t CASELESS = 0;

  bool IsString() const { return KIND == "S"; }
};

enum class QueryProblemKind {
  kNone,
  kBadOperator,      // not a relation of the language nor Contains, Begins or NOT =
  kUnreadableValue,  // a non-string column's value that its picture cannot read as a number
  kTooLong,          // the whole filter passes kFilterLimit characters
};

struct QueryProblem {
  QueryProblemKind kind = QueryProblemKind::kNone;
  int column = 0;  // 1-based; 0 for the whole query
  // A sentence for the user naming the column and what is wrong.
  std::string Message(const std::vector<QueryColumn>& columns) const;
};

// How the conditions of case-insensitive columns fold letters.
enum class QueryCaseFold {
  kUpper,      // UPPER: the process's case tables
  kFindUpper,  // the find's FINDUPPER: the code page's own case pairs
};
// kFindUpper while FINDUPPER is bound in the current name table, else kUpper.
QueryCaseFold CurrentQueryCaseFold();

// The first problem of `columns` as a query (kind kNone when there is none).
QueryProblem CheckQueryColumns(const std::vector<QueryColumn>& columns,
                               QueryCaseFold fold = CurrentQueryCaseFold());

class QueryByExample {
 public:
  static constexpr std::size_t kFilterLimit = 5000;
  static constexpr std::size_t kNameLimit = 100;
  static constexpr std::size_t kOperatorLimit = 20;
  static constexpr std::size_t kValueLimit = 200;
  static constexpr std::string_view kNoRowsFilter = "1 = 0";
  static constexpr std::string_view kFilterId = "9 - QBE";

  QueryByExample() = default;
  virtual ~QueryByExample() = default;
  QueryByExample(const QueryByExample&) = delete;
  QueryByExample& operator=(const QueryByExample&) = delete;

  // `settings` keeps the saved queries, `errors` reports dropped columns, `runtime` shows the form
  // and its messages; any may be null (the part that needs it then does nothing).
  void Init(IniManager* settings, ErrorManager* errors, WindowRuntime* runtime);
  void Kill();

  // A column the query offers; a name containing "UPPER(" makes it case-insensitive.
  void AddColumn(std::string_view name, std::string_view title, std::string_view picture,
                 bool is_string, bool caseless = false);
  std::vector<QueryColumn>& Columns() { return columns_; }
  const std::vector<QueryColumn>& Columns() const { return columns_; }

  // Separates an operator typed in front of a value: (operator, value).
  static std::pair<std::string, std::string> SplitEntry(std::string_view op,
                                                        std::string_view entry);
  // The text between single quotes, every single quote doubled.
  static std::string Quote(std::string_view text);

  // The filter of all non-empty columns ("" for an empty or suspended query).
  virtual std::string BuildFilterText() const;
  // The first problem of the entries (kind kNone when there is none).
  QueryProblem Check() const { return CheckQueryColumns(columns_); }
  // The condition one column adds ("" when it adds none); a problem when it cannot be built.
  static QueryProblemKind Condition(const QueryColumn& column, std::string& condition,
                                    QueryCaseFold fold = CurrentQueryCaseFold());

  // Operators and values blanked.
  void ClearQuery();
  // Whether any column has an operator or a value.
  bool HasEntries() const;
  // A suspended query keeps its entries but filters nothing until the form is next accepted.
  bool Suspended() const { return suspended_; }
  void Suspend(bool suspended) { suspended_ = suspended; }

  // Runs the form "kwquery" (query_form.cpp); true when the user accepted a changed query.
  virtual bool Ask();

  // Saved queries (query_settings.cpp). Names are cut to kQueryNameLimit characters and must be
  // usable as a settings key part (SavableName); false when not saved or not found.
  static constexpr std::size_t kQueryNameLimit = 40;
  static constexpr std::size_t kRecentLimit = 9;
  static constexpr std::string_view kSection = "Query";
  static constexpr std::string_view kRecentKey = "tsMRU";
  bool SaveQuery(std::string_view name);
  bool RestoreQuery(std::string_view name);
  // Names of the recent queries, the most recent first.
  std::vector<std::string> RecentQueries() const;
  static bool SavableName(std::string_view name);

  // The popup sub-menu of recent queries; rebuilt in place on every call.
  static constexpr std::string_view kMenuTitleName = "tsQBEMenu";
  static constexpr std::string_view kEmptyItemName = "tsQBEEmpty";
  static constexpr std::string_view kClearItemName = "tsQBEClear";
  void SetQueryMenu(PopupManager& popup) const;
  // Acts on the popup item the user chose: a recent query is restored, "Empty" suspends the
  // query, "Clear" clears it. True when the query's filter may have changed.
  bool TakeAction(std::string_view item_name);

  // Set by the form: the name the user asked to save the query under.
  std::string SAVEAS;

 protected:
  IniManager* settings_ = nullptr;
  ErrorManager* errors_ = nullptr;
  WindowRuntime* runtime_ = nullptr;

 private:
  // Shows a box of the query's own (the form's refusals, a damaged saved query).
  void Tell(std::string_view caption, std::string_view text) const;
  // Puts `name` first in the recent list; a restore keeps the spelling it was saved with.
  void RememberRecent(std::string_view name, bool keep_listed_spelling);
  friend class QueryForm;

  std::vector<QueryColumn> columns_;
  bool suspended_ = false;
};

// The operator as the filter writes it ("<>" for "NOT =", the words in their spelling), or empty
// when it is not one the query accepts. A blank operator gives "=".
std::string NormalizedQueryOperator(std::string_view op);

}  // namespace ordilan
