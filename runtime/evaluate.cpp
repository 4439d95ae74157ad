/*
 * Compiles expression text into a node tree through ParseExpression, then evaluates or prints that
 * tree. EVALUATE compiles and then evaluates as text on a temporary CompiledExpression. Until a
 * compile succeeds, every Evaluate call gives only the empty defaults, and a failed compile leaves
 * root_ null.
 */
#include "runtime/evaluate.h"

#include "runtime/error_state.h"
#include "runtime/expression_nodes.h"
#include "runtime/expression_parser.h"

namespace ordilan {
namespace {

// ERROR holds at most 79 characters.
constexpr std::size_t kMaxErrorText = 79;

// For 801, the unbound name is appended after the table text, then the whole text is cut back to
// 79.
void PostParseError(const ParseResult& result) {
  PostError(result.error);
  if (result.error == kErrorNoBind) {
    std::string& text = CurrentErrorState().text;
    text += " (" + result.unbound_name + ")";
    if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  }
}

}  // namespace

int CompiledExpression::Compile(std::string_view text) {
  return Compile(text, CurrentBindScopes());
}

int CompiledExpression::Compile(std::string_view text, BindScopes& scopes) {
  // Clearing first leaves ERRORCODE 0 after a successful compile. Resetting root_ stops a failed
  // recompile from keeping the old tree.
  ClearError();
  root_.reset();
  ParseResult result = ParseExpression(text, scopes);
  if (result.error != 0) {
    PostParseError(result);
    return result.error;
  }
  root_ = std::move(result.root);
  return 0;
}

std::string CompiledExpression::EvaluateText() const {
  return root_ ? root_->EvalText() : std::string();
}

std::int32_t CompiledExpression::EvaluateLong() const { return root_ ? root_->EvalLong() : 0; }

double CompiledExpression::EvaluateReal() const { return root_ ? root_->EvalReal() : 0.0; }

bool CompiledExpression::EvaluateTruth() const { return root_ && root_->EvalTruth(); }

std::string CompiledExpression::ExpressionText() const {
  std::string out;
  if (root_) root_->Print(out, PrintStyle::kExpression);
  return out;
}

std::string CompiledExpression::SqlText() const {
  std::string out;
  if (root_) root_->Print(out, PrintStyle::kSql);
  return out;
}

std::string SqlSortField(const ExprNode& node) {
  std::string out;
  // Only a top-level negation counts as descending, and the cast assumes every kNegate node is a
  // UnaryNode. Any other node prints whole.
  if (node.Operator() == ExprOp::kNegate) {
    static_cast<const UnaryNode&>(node).operand().Print(out, PrintStyle::kSql);
    out += " DESC";
  } else {
    node.Print(out, PrintStyle::kSql);
  }
  return out;
}

std::string EVALUATE(std::string_view text) {
  CompiledExpression expression;
  // A failed compile returns "" and leaves its error posted for the caller.
  if (expression.Compile(text) != 0) return {};
  return expression.EvaluateText();
}

}  // namespace ordilan
