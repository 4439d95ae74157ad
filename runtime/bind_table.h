#pragma once
// Names the evaluator knows: the name table (`BindTable`) and its scopes.
//
// A name table maps names (matched without regard to case) to entries: a bound variable, read
// through a `ValueRef` to it; a built-in function; a function the program binds (BindFunction:
// text arguments in, a text out); or an operator keyword (AND, NOT, OR, XOR). A table that is
// empty when it is first used enters the built-in names first, so a cleared table gets them back
// on its next use.
//
// Scopes: PUSHSCOPE saves the current table and starts an empty one; POPSCOPE drops the current
// table and restores the saved one. A name not found in the current table is looked for in the
// saved tables, innermost first, unless a scope pushed with PUSHSCOPE(false) lies in between: such
// a scope sees only its own names (and the built-ins). Users bind a procedure's locals in a pushed
// scope and still reach the globals bound before; PUSHSCOPE(false) gives a clean slate.
//
// The process-wide scopes (CurrentBindScopes and the upper-case functions below) are used from the
// user-interface thread only. A bound variable must outlive the binding; an expression compiled
// against it keeps its own reference to the variable's storage.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/expression_builtins.h"
#include "runtime/value_ref.h"

namespace ordilan {

// A function the program binds under a name of its own. It takes its arguments as texts and
// gives a text; it must be safe to call from any thread that evaluates (a VIEW's filter runs on
// the thread that reads the view), so it keeps no state of its own.
struct BoundFunction {
  int min_args = 1;
  int max_args = 1;
  std::function<std::string(std::span<const std::string> args)> call;
};

struct BindEntry {
  std::string name;  // as bound, or the built-in's name
  BindKind kind = BindKind::kVariable;
  std::unique_ptr<ValueRef> variable;    // kVariable
  const BuiltinName* builtin = nullptr;  // built-in kFunction and kOperator: id, arguments, result
  std::shared_ptr<const BoundFunction> function;  // a bound kFunction (builtin is null)
};

class BindTable {
 public:
  // Enters `variable` under `name` (already cut by CutBindName), replacing an entry of that name.
  // Operator keywords cannot be bound: false.
  bool Bind(std::string_view name, const ValueRef& variable);
  // Enters `function` under `name` the same way; an expression compiled with it keeps it alive.
  bool BindFunction(std::string_view name, std::shared_ptr<const BoundFunction> function);
  // Removes a bound variable or function; a built-in function it had replaced comes back. False
  // when the name is neither.
  bool Unbind(std::string_view name);
  // Frees every entry; the built-in names come back on the next use.
  void Clear() { entries_.clear(); }
  // The entry of `name`, or null.
  const BindEntry* Find(std::string_view name);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  void EnterBuiltins();
  bool Enter(std::string_view name, BindEntry entry);

  std::map<std::string, BindEntry, std::less<>> entries_;  // keyed by the upper-cased name
};

class BindScopes {
 public:
  BindTable& Current() { return current_; }
  // PUSHSCOPE: `see_outer_names` false isolates the new scope from the saved ones.
  void Push(bool see_outer_names);
  // POPSCOPE: false (and nothing changes) when no scope was pushed.
  [[nodiscard]] bool Pop();
  // Looks `name` up in the current table, then through the saved tables it may see.
  const BindEntry* Lookup(std::string_view name);
  std::size_t saved_count() const { return saved_.size(); }

 private:
  struct SavedScope {
    BindTable table;
    bool isolated = false;  // the scope pushed on top of this table does not see it
  };
  BindTable current_;
  std::vector<SavedScope> saved_;
};

// The process's scopes, which BIND, PUSHSCOPE, POPSCOPE and EVALUATE use.
BindScopes& CurrentBindScopes();

// BIND's name rule: at most 100 characters; leading blanks skipped; the name ends after the last
// letter, digit, '_' or ':' of its first run, keeping one trailing '#', '$' or '"'. Empty when the
// text does not start with a letter, '_' or '?' (such a name could never be written in an
// expression).
std::string CutBindName(std::string_view name);

// Binds `variable` under CutBindName(name) in the current table. False when the cut name is empty
// or an operator keyword.
bool BIND(std::string_view name, const ValueRef& variable);
// The same for a function.
bool BindFunction(std::string_view name, std::shared_ptr<const BoundFunction> function);
bool UNBIND(std::string_view name);
// Clears the current name table.
void ClearBindTable();
// Saves the current table; the new one sees the saved names unless `see_outer_names` is false.
void PUSHSCOPE(bool see_outer_names = true);
// Restores the last saved table. Without a matching PUSHSCOPE: error 802 is posted and returned;
// else 0.
int POPSCOPE();

}  // namespace ordilan
