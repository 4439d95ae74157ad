#pragma once
// Names the evaluator knows: the name table (`BindTable`) and its scopes.
//
// A name table maps names (matched without regard to case) to entries: a bound variable, read
// through a `ValueRef` to it; a built-in function; or an operator keyword (AND, NOT, OR, XOR). A
// table that is empty when it is first used enters the built-in names first, so a cleared table
// gets them back on its next use.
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
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expression_builtins.h"
#include "runtime/value_ref.h"

namespace ordilan {

struct BindEntry {
  std::string name;  // as bound, or the built-in's name
  BindKind kind = BindKind::kVariable;
  std::unique_ptr<ValueRef> variable;    // kVariable
  const BuiltinName* builtin = nullptr;  // kFunction and kOperator: id, arguments, result kind
};

class BindTable {
 public:
  // Enters `variable` under `name` (already cut by CutBindName), replacing an entry of that name.
  // Operator keywords cannot be bound: false.
  bool Bind(std::string_view name, const ValueRef& variable);
  // Removes a bound variable; a built-in function it had replaced comes back. False when the name
  // is not a bound variable.
  bool Unbind(std::string_view name);
  // Frees every entry; the built-in names come back on the next use.
  void Clear() { entries_.clear(); }
  // The entry of `name`, or null.
  const BindEntry* Find(std::string_view name);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  void EnterBuiltins();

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
bool UNBIND(std::string_view name);
// Clears the current name table.
void ClearBindTable();
// Saves the current table; the new one sees the saved names unless `see_outer_names` is false.
void PUSHSCOPE(bool see_outer_names = true);
// Restores the last saved table. Without a matching PUSHSCOPE: error 802 is posted and returned;
// else 0.
int POPSCOPE();

}  // namespace ordilan
