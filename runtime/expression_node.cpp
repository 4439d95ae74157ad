/*
 * Provides the helpers that every expression node shares: operator texts for printing, the
 * operator-class tests, conversion of texts to numbers and to truth, the comparison rule, and
 * printing with parentheses. EvalTruth, the relational operators and every Print go through these
 * functions, so a change here changes how all node kinds evaluate or print.
 */
#include "runtime/expression_node.h"

#include <cmath>

#include "runtime/decimal.h"
#include "runtime/reals.h"
#include "runtime/strings.h"

namespace ordilan {

std::string_view OperatorText(ExprOp op) {
  switch (op) {
    case ExprOp::kPower:
      return " ^ ";
    case ExprOp::kMultiply:
      return " * ";
    case ExprOp::kDivide:
      return " / ";
    case ExprOp::kModulus:
      return " % ";
    case ExprOp::kNegate:
      return "-";
    case ExprOp::kAdd:
      return " + ";
    case ExprOp::kSubtract:
      return " - ";
    case ExprOp::kConcatenate:
      return " & ";
    case ExprOp::kEqual:
      return " = ";
    case ExprOp::kNotEqual:
      return " <> ";
    case ExprOp::kLess:
      return " < ";
    case ExprOp::kGreater:
      return " > ";
    case ExprOp::kLessEqual:
      return " <= ";
    case ExprOp::kGreaterEqual:
      return " >= ";
    case ExprOp::kNot:
      return "~";
    case ExprOp::kAnd:
      return " AND ";
    case ExprOp::kOr:
      return " OR ";
    case ExprOp::kXor:
      return " XOR ";
    case ExprOp::kArgumentSeparator:
      return ", ";
    case ExprOp::kSliceSeparator:
      return " : ";
    case ExprOp::kNone:
      break;
  }
  return {};
}

// Both tests depend on the enum order: kEqual..kGreaterEqual are 10 to 15 and kNot..kXor are 16 to
// 19. Inserting an operator inside either range would change its class.
bool IsRelation(ExprOp op) { return op >= ExprOp::kEqual && op <= ExprOp::kGreaterEqual; }
bool IsLogical(ExprOp op) { return op >= ExprOp::kNot && op <= ExprOp::kXor; }

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

double TextToReal(std::string_view text) {
  return FiniteOrZero(Decimal::FromText(text).ToDouble());
}

bool TextTruth(std::string_view text) {
  const std::string clipped = Clip(text);
  std::size_t start = 0;
  while (start < clipped.size() && clipped[start] == ' ') ++start;
  // A text that is empty or all blanks is false.
  if (start == clipped.size()) return false;
  // Only a text that Numeric accepts goes by its value; '12a' is true like any other non-blank
  // text.
  if (Numeric(clipped)) return !RealsEqual(TextToReal(clipped), 0.0);
  return true;
}

bool ExprNode::EvalTruth() const {
  switch (Kind()) {
    case ExprKind::kInteger:
      return EvalLong() != 0;
    case ExprKind::kReal:
      return !RealsEqual(EvalReal(), 0.0);
    case ExprKind::kString:
      return TextTruth(EvalText());
  }
  // Reached only for a Kind value outside the three enumerators.
  return false;
}

int CompareNodes(const ExprNode& left, const ExprNode& right) {
  const ExprKind left_kind = left.Kind();
  const ExprKind right_kind = right.Kind();
  if (left_kind == ExprKind::kInteger && right_kind == ExprKind::kInteger) {
    const std::int32_t a = left.EvalLong();
    const std::int32_t b = right.EvalLong();
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  if (left_kind == ExprKind::kString && right_kind == ExprKind::kString) {
    return CompareStrings(left.EvalText(), right.EvalText());
  }
  // Mixed kinds compare as doubles, including a text against a number: '12abc' against 12 compares
  // 12 with 12 and gives 0.
  const double a = left.EvalReal();
  const double b = right.EvalReal();
  if (RealsEqual(a, b)) return 0;
  return a < b ? -1 : 1;
}

void PrintOperand(const ExprNode& child, PrintLevel place, std::string& out, PrintStyle style) {
  // For example, an OR child placed at AND level is parenthesised, because kOr is lower than kAnd.
  const bool parenthesize = child.Level() < place;
  if (parenthesize) out.push_back('(');
  child.Print(out, style);
  if (parenthesize) out.push_back(')');
}

void AppendQuoted(std::string_view text, std::string& out) {
  out.push_back('\'');
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
}

}  // namespace ordilan
