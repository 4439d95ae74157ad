#pragma once
// The evaluator's entry points: `EVALUATE` for text known only at run time, and CompiledExpression
// for an expression parsed once and evaluated many times (a VIEW filter is evaluated for every
// record; the variables it names are read afresh at each evaluation, so changing a bound variable
// changes the next result).
//
// Names are resolved through the process's BIND scopes (bind_table.h) when the text is compiled.
// Errors are posted to the thread's error state:
//   800 "Invalid expression for EVALUATE"  the text does not parse
//   801 "No BIND on variable (NAME)"       a name that is neither a function nor bound
// EVALUATE and Compile clear ERRORCODE first, so after a successful call it is 0.
// Use from the user-interface thread (the scopes are process-wide); a compiled expression may be
// evaluated on another thread as long as one thread at a time does so.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/bind_table.h"
#include "runtime/expression_node.h"

namespace ordilan {

class CompiledExpression {
 public:
  CompiledExpression() = default;

  // Parses `text` against the current scopes (or `scopes`). Returns 0, 800 or 801; on failure
  // the error is posted and the expression is empty.
  [[nodiscard]] int Compile(std::string_view text);
  [[nodiscard]] int Compile(std::string_view text, BindScopes& scopes);

  bool IsCompiled() const { return root_ != nullptr; }
  // The compiled tree, or null.
  const ExprNode* Root() const { return root_.get(); }

  // Evaluations of an empty expression give 0, an empty text and false.
  std::string EvaluateText() const;
  std::int32_t EvaluateLong() const;
  double EvaluateReal() const;
  bool EvaluateTruth() const;

  // The expression printed back in the language (parses back to the same tree), or as an
  // SQL-like condition.
  std::string ExpressionText() const;
  std::string SqlText() const;

 private:
  ExprNodePtr root_;
};

// A sort field for an SQL driver: a negated field (-DAT:NAME) is descending and prints as the
// field followed by " DESC".
std::string SqlSortField(const ExprNode& node);

// EVALUATE: parses and evaluates `text`; the result as text ("" after an error).
std::string EVALUATE(std::string_view text);

}  // namespace ordilan
