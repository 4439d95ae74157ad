#pragma once
// The query form "kwquery" ("Query by Example Settings"): one row per query column with the
// column's title, an operator entry and a value entry, then a "Save as" entry and the buttons OK,
// Cancel and Clear. The registered definition holds the fixed part; the form adds the rows for the
// query it shows.
//
// Keyboard: Tab walks operator, value, operator, value ... then Save as and the buttons; Enter is
// OK, Esc is Cancel, Alt+L is Clear. The operator may also be typed in front of the value
// (">=100"). OK checks every row: an unknown operator, a value the column cannot read, a filter too
// long or a name that cannot be saved is told in a box and the focus goes to the entry at fault;
// the query changes only when every row is sound.
//
// Ownership: the form works on the query it is given, which outlives it; it owns its entry
// buffers. Run it on the thread of the window that asked for it.
#include <memory>
#include <string>
#include <vector>

#include "framework/browse/query_by_example.h"
#include "framework/window/window_manager.h"
#include "ui/definitions.h"

namespace ordilan {

class ValueRef;

inline constexpr std::string_view kQueryFormModule = "ordilan$kwquery";
inline constexpr std::string_view kQueryFormName = "kwquery";

// Control numbers of the form.
inline constexpr int kQueryOkButton = 1;
inline constexpr int kQueryCancelButton = 2;
inline constexpr int kQueryClearButton = 3;
inline constexpr int kQuerySaveAsEntry = 5;
// Row i (0-based): the title prompt, the operator entry and the value entry.
inline constexpr int kQueryFirstRowControl = 100;
constexpr int QueryOperatorControl(int row) { return kQueryFirstRowControl + 3 * row + 1; }
constexpr int QueryValueControl(int row) { return kQueryFirstRowControl + 3 * row + 2; }

// The fixed part of the form, as registered.
WindowDefinition QueryFormBaseDefinition();
// Registers the fixed part with `registry` unless it holds one already.
void RegisterQueryFormDefinition(DefinitionRegistry& registry = ProgramDefinitions());
// The form for `columns`: the registered fixed part (or the built-in one) with a row per column.
WindowDefinition QueryFormDefinition(const std::vector<QueryColumn>& columns,
                                     const DefinitionRegistry& registry = ProgramDefinitions());

class QueryForm : public WindowManager {
 public:
  QueryForm(WindowRuntime& runtime, QueryByExample& query);
  ~QueryForm() override;

  Level Init() override;
  Level Kill() override;
  Level OnAccepted() override;
  Level OnCompleted() override;

  // Whether the accepted query's filter differs from the one before.
  bool Changed() const { return changed_; }

 private:
  struct Row;
  void Clear();
  // The columns as the entries now say, after SplitEntry.
  std::vector<QueryColumn> EnteredColumns() const;
  void Refuse(std::string_view message, int control);

  QueryByExample& query_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::string save_as_;
  std::unique_ptr<ValueRef> save_as_ref_;
  bool changed_ = false;
};

}  // namespace ordilan
