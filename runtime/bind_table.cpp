/*
 * Implements name tables and their scope stack. A table keys entries by the upper-cased name in a
 * map and enters the built-ins lazily whenever it is empty at Enter or Find. BindScopes keeps one
 * current table and a stack of saved ones, and Lookup walks outward until it reaches an isolated
 * boundary. The free functions cut the name first and then act on the current table of the
 * process-wide scopes.
 */
#include "runtime/bind_table.h"

#include <utility>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"

namespace ordilan {
namespace {

constexpr std::size_t kMaxBindName = 100;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNamePart(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

// Only ASCII letters change; every other byte is kept as it is.
std::string UpperKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

BindEntry BuiltinEntry(const BuiltinName& builtin) {
  BindEntry entry;
  entry.name = std::string(builtin.name);
  entry.kind = builtin.kind;
  entry.builtin = &builtin;
  return entry;
}

}  // namespace

std::string CutBindName(std::string_view name) {
  // The cut comes before blanks are skipped, so leading blanks count toward the 100 characters.
  name = name.substr(0, kMaxBindName);
  std::size_t start = 0;
  while (start < name.size() && (name[start] == ' ' || name[start] == '\t')) ++start;
  if (start >= name.size()) return {};
  const char first = name[start];
  if (!IsAsciiLetter(first) && first != '_' && first != '?') return {};
  std::size_t end = start + 1;
  while (end < name.size() && IsNamePart(name[end])) ++end;
  // At most one suffix is kept: "Count##" gives "Count#".
  if (end < name.size() && (name[end] == '#' || name[end] == '$' || name[end] == '"')) ++end;
  return std::string(name.substr(start, end - start));
}

void BindTable::EnterBuiltins() {
  for (const BuiltinName& builtin : BuiltinNames()) {
    entries_.emplace(std::string(builtin.name), BuiltinEntry(builtin));
  }
}

bool BindTable::Enter(std::string_view name, BindEntry entry) {
  if (name.empty()) return false;
  // The built-ins must go in before the first binding; otherwise the table would no longer be
  // empty and Find would never enter them.
  if (entries_.empty()) EnterBuiltins();
  std::string key = UpperKey(name);
  auto it = entries_.find(key);
  // Built-in functions may be replaced, but operator keywords may not.
  if (it != entries_.end() && it->second.kind == BindKind::kOperator) return false;
  // The entry keeps the caller's spelling while the key is upper case: "Amount" is stored under
  // "AMOUNT".
  entry.name = std::string(name);
  entries_.insert_or_assign(std::move(key), std::move(entry));
  return true;
}

bool BindTable::Bind(std::string_view name, const ValueRef& variable) {
  BindEntry entry;
  entry.kind = BindKind::kVariable;
  entry.variable = variable.Clone();
  return Enter(name, std::move(entry));
}

bool BindTable::BindFunction(std::string_view name,
                             std::shared_ptr<const BoundFunction> function) {
  if (function == nullptr || !function->call || function->min_args < 0 ||
      function->max_args < function->min_args) {
    return false;
  }
  BindEntry entry;
  entry.kind = BindKind::kFunction;
  entry.function = std::move(function);
  return Enter(name, std::move(entry));
}

bool BindTable::Unbind(std::string_view name) {
  const std::string key = UpperKey(name);
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  // Built-in entries have no variable kind and a null function, so they cannot be unbound.
  const bool bound = it->second.kind == BindKind::kVariable || it->second.function != nullptr;
  if (!bound) return false;
  entries_.erase(it);
  // If a built-in shares the name, it is re-entered, undoing the replacement.
  for (const BuiltinName& builtin : BuiltinNames()) {
    if (builtin.name == key) entries_.emplace(key, BuiltinEntry(builtin));
  }
  return true;
}

const BindEntry* BindTable::Find(std::string_view name) {
  if (entries_.empty()) EnterBuiltins();
  auto it = entries_.find(UpperKey(name));
  return it == entries_.end() ? nullptr : &it->second;
}

void BindScopes::Push(bool see_outer_names) {
  // The flag is stored on the saved table and means that the new scope on top of it cannot see it.
  // The new current table is empty and gets the built-ins on first use.
  saved_.push_back(SavedScope{std::move(current_), !see_outer_names});
  current_ = BindTable();
}

bool BindScopes::Pop() {
  if (saved_.empty()) return false;
  current_ = std::move(saved_.back().table);
  saved_.pop_back();
  return true;
}

const BindEntry* BindScopes::Lookup(std::string_view name) {
  if (const BindEntry* entry = current_.Find(name)) return entry;
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    // After Push(true) then Push(false), the innermost saved table is marked isolated, so a lookup
    // from the current table stops here and never reaches the outer names.
    if (it->isolated) break;
    if (const BindEntry* entry = it->table.Find(name)) return entry;
  }
  return nullptr;
}

BindScopes& CurrentBindScopes() {
  static BindScopes scopes;
  return scopes;
}

bool BIND(std::string_view name, const ValueRef& variable) {
  return CurrentBindScopes().Current().Bind(CutBindName(name), variable);
}

bool BindFunction(std::string_view name, std::shared_ptr<const BoundFunction> function) {
  return CurrentBindScopes().Current().BindFunction(CutBindName(name), std::move(function));
}

bool UNBIND(std::string_view name) {
  return CurrentBindScopes().Current().Unbind(CutBindName(name));
}

void ClearBindTable() { CurrentBindScopes().Current().Clear(); }

void PUSHSCOPE(bool see_outer_names) { CurrentBindScopes().Push(see_outer_names); }

int POPSCOPE() {
  if (CurrentBindScopes().Pop()) return 0;
  // The error is posted for ErrorCode and ErrorText and also returned.
  PostError(kErrorScopeMismatch);
  return kErrorScopeMismatch;
}

}  // namespace ordilan
