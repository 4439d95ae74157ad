/*
 * Implements evaluation and printing of the literal, picture, variable, slice, unary and binary
 * nodes. Each constructor sets the node's depth to one more than its deepest child. A parent pulls
 * values from its children through EvalLong, EvalReal or EvalText, converting whenever the child's
 * kind differs, and arithmetic runs in doubles passed through FiniteOrZero. Printing goes through
 * PrintOperand, which adds parentheses by PrintLevel. In SQL style, variables drop their prefix,
 * slices become SUBSTR, and BinaryNode first tries to turn two query-by-example shapes into LIKE
 * patterns.
 */
#include "runtime/expression_nodes.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/expression_functions.h"
#include "runtime/expression_tokenizer.h"
#include "runtime/reals.h"

namespace ordilan {
namespace {

// Absent children are null and count as depth 0.
int MaxDepth(const ExprNodePtr& a, const ExprNodePtr& b = nullptr, const ExprNodePtr& c = nullptr) {
  int depth = 0;
  for (const ExprNodePtr* node : {&a, &b, &c}) {
    if (*node && (*node)->Depth() > depth) depth = (*node)->Depth();
  }
  return depth;
}

// The decimal family evaluates as the real kind, but VariableNode::EvalText still shows a
// decimal's own digits.
ExprKind KindOfVariable(const ValueRef& variable) {
  switch (variable.Family()) {
    case ValueFamily::kInteger:
      return ExprKind::kInteger;
    case ValueFamily::kReal:
    case ValueFamily::kDecimal:
      return ExprKind::kReal;
    case ValueFamily::kString:
      break;
  }
  return ExprKind::kString;
}

std::string NumberText(const ExprNode& node) {
  if (node.Kind() == ExprKind::kInteger) return std::to_string(node.EvalLong());
  return RealToText(node.EvalReal());
}

// A LIKE pattern's literal part: quotes doubled, and %, _ and \ escaped with \ (the caller adds
// the ESCAPE clause when `escaped` comes back true).
std::string LikeLiteral(std::string_view text, bool& escaped) {
  std::string out;
  for (char c : text) {
    // 'a_b' becomes a\_b and sets `escaped`. A quote is doubled rather than escaped with a
    // backslash.
    if (c == '%' || c == '_' || c == '\\') {
      out.push_back('\\');
      escaped = true;
    }
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  return out;
}

// Only the class of the last token matters. An empty text ends with kEnd, not with a picture.
bool EndsWithPicture(std::string_view text) {
  ExprTokenizer tokenizer(text);
  TokenClass last = TokenClass::kEnd;
  for (ExprToken token = tokenizer.Next(); token.token_class != TokenClass::kEnd;
       token = tokenizer.Next()) {
    last = token.token_class;
  }
  return last == TokenClass::kPicture;
}

const TextNode* AsText(const ExprNode& node) { return dynamic_cast<const TextNode*>(&node); }

// Matches only a literal NumberNode of integer kind, so 1.0 or a computed 1 does not match.
bool IsIntegerConstant(const ExprNode& node, std::int32_t value) {
  const auto* number = dynamic_cast<const NumberNode*>(&node);
  return number && number->Kind() == ExprKind::kInteger && number->EvalLong() == value;
}

}  // namespace

// ---- NumberNode

NumberNode::NumberNode(std::string text) : ExprNode(1), text_(std::move(text)) {
  // from_chars, unlike strtod, does not depend on the C locale's decimal point.
  std::string_view digits = text_;
  // A text that begins with a point gets a leading zero before parsing, so ".01" is parsed as
  // "0.01".
  if (!digits.empty() && digits.front() == '.') {
    std::string with_zero = "0" + text_;
    std::from_chars(with_zero.data(), with_zero.data() + with_zero.size(), real_);
  } else {
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), real_);
    // A literal that does not fit a double, such as 1e999, reads as 0.
    if (result.ec == std::errc::result_out_of_range) real_ = 0;
  }
  real_ = FiniteOrZero(real_);
  // A literal with no point or exponent that fits in LONG is of integer kind: "12" is an integer,
  // while "12.0", "1e3" and "3000000000" are reals, and RealToLong saturates the last one's LONG
  // value.
  const bool whole = text_.find_first_of(".eE") == std::string::npos;
  if (whole && real_ <= std::numeric_limits<std::int32_t>::max()) {
    kind_ = ExprKind::kInteger;
    long_ = static_cast<std::int32_t>(real_);
  } else {
    kind_ = ExprKind::kReal;
    long_ = RealToLong(real_);
  }
}

std::int32_t NumberNode::EvalLong() const { return long_; }

std::string NumberNode::EvalText() const {
  return kind_ == ExprKind::kInteger ? std::to_string(long_) : RealToText(real_);
}

void NumberNode::Print(std::string& out, PrintStyle) const { out += text_; }

// ---- TextNode, PictureNode

std::int32_t TextNode::EvalLong() const { return RealToLong(TextToReal(value_)); }

// The literal prints between quotes with embedded quotes doubled, so it parses back to the same
// text.
void TextNode::Print(std::string& out, PrintStyle) const { AppendQuoted(value_, out); }

// SQL receives the picture as a quoted text; expression style writes the picture token as it was.
void PictureNode::Print(std::string& out, PrintStyle style) const {
  if (style == PrintStyle::kSql) {
    AppendQuoted(text_, out);
  } else {
    out += text_;
  }
}

// ---- VariableNode

VariableNode::VariableNode(std::string name, std::unique_ptr<ValueRef> variable)
    : ExprNode(1),
      name_(std::move(name)),
      variable_(std::move(variable)),
      kind_(KindOfVariable(*variable_)) {}

// The kind is fixed at construction from the variable's family. A string is read for its leading
// number, then truncated and saturated.
std::int32_t VariableNode::EvalLong() const {
  switch (kind_) {
    case ExprKind::kInteger:
      return variable_->GetLong();
    case ExprKind::kReal:
      return RealToLong(variable_->GetReal());
    case ExprKind::kString:
      break;
  }
  return RealToLong(TextToReal(variable_->GetText()));
}

double VariableNode::EvalReal() const {
  switch (kind_) {
    case ExprKind::kInteger:
      return variable_->GetLong();
    case ExprKind::kReal:
      return FiniteOrZero(variable_->GetReal());
    case ExprKind::kString:
      break;
  }
  return TextToReal(variable_->GetText());
}

std::string VariableNode::EvalText() const {
  // A decimal shows its own digits and places ("12.50"), not a double's rounding of them.
  if (kind_ == ExprKind::kString || variable_->Family() == ValueFamily::kDecimal) {
    std::string text = variable_->GetText();
    // A text read from a variable is cut to kMaxTextLength like every other text.
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
    return text;
  }
  return NumberText(*this);
}

void VariableNode::Print(std::string& out, PrintStyle style) const {
  if (style == PrintStyle::kSql) {
    // A driver that takes SQL knows the column, not the file prefix.
    const std::size_t colon = name_.rfind(':');
    // Only the part after the last colon prints, so "A:B:Col" prints "Col"; a name without a colon
    // prints unchanged.
    out += colon == std::string::npos ? name_ : name_.substr(colon + 1);
  } else {
    out += name_;
  }
}

// ---- SliceNode

SliceNode::SliceNode(ExprNodePtr text, ExprNodePtr first, ExprNodePtr last)
    : ExprNode(1 + MaxDepth(text, first, last)),
      text_(std::move(text)),
      first_(std::move(first)),
      last_(std::move(last)) {}

std::int32_t SliceNode::EvalLong() const { return RealToLong(TextToReal(EvalText())); }

// Positions are 1-based and inclusive: 'abcdef'[2:4] is 'bcd', and a missing last position gives
// one character. The first position is raised to 1 and the last lowered to the end, and a first
// past the last gives an empty text. Using int64 keeps last - first + 1 within range even for
// extreme LONG positions.
std::string SliceNode::EvalText() const {
  const std::string text = text_->EvalText();
  std::int64_t first = first_->EvalLong();
  std::int64_t last = last_ ? last_->EvalLong() : first;
  if (first < 1) first = 1;
  if (last > static_cast<std::int64_t>(text.size())) last = static_cast<std::int64_t>(text.size());
  if (first > last) return {};
  return text.substr(static_cast<std::size_t>(first - 1),
                     static_cast<std::size_t>(last - first + 1));
}

void SliceNode::Print(std::string& out, PrintStyle style) const {
  // SUBSTR takes a length, so the slice prints as last - first + 1. Printing `last` at sum level
  // and `first` at product level keeps the needed parentheses: a first of i + 1 prints as "- (i +
  // 1) + 1".
  if (style == PrintStyle::kSql) {
    out += "SUBSTR(";
    text_->Print(out, style);
    out += ", ";
    first_->Print(out, style);
    out += ", ";
    if (last_) {
      PrintOperand(*last_, PrintLevel::kSum, out, style);
      out += " - ";
      PrintOperand(*first_, PrintLevel::kProduct, out, style);
      out += " + 1";
    } else {
      out += "1";
    }
    out += ")";
    return;
  }
  PrintOperand(*text_, PrintLevel::kPrimary, out, style);
  out += "[";
  std::string positions;
  first_->Print(positions, style);
  if (last_) {
    positions += OperatorText(ExprOp::kSliceSeparator);
    last_->Print(positions, style);
  }
  out += positions;
  // A picture runs up to a blank, so one that ends the positions must not swallow the bracket.
  out += EndsWithPicture(positions) ? " ]" : "]";
}

// ---- UnaryNode

UnaryNode::UnaryNode(ExprOp op, ExprNodePtr operand)
    : ExprNode(1 + MaxDepth(operand)), op_(op), operand_(std::move(operand)) {}

// NOT is always of integer kind. Negation keeps an integer operand's kind and makes any other
// operand, a text included, real.
ExprKind UnaryNode::Kind() const {
  if (op_ == ExprOp::kNot) return ExprKind::kInteger;
  return operand_->Kind() == ExprKind::kInteger ? ExprKind::kInteger : ExprKind::kReal;
}

std::int32_t UnaryNode::EvalLong() const {
  // NOT gives 1 when the operand is false and 0 when it is true.
  if (op_ == ExprOp::kNot) return operand_->EvalTruth() ? 0 : 1;
  if (operand_->Kind() == ExprKind::kInteger) {
    // Negating the lowest LONG saturates instead of overflowing.
    const std::int64_t negated = -static_cast<std::int64_t>(operand_->EvalLong());
    // For example, -2147483648 negates to 2147483648, which is clamped to 2147483647.
    return negated > std::numeric_limits<std::int32_t>::max()
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(negated);
  }
  return RealToLong(EvalReal());
}

double UnaryNode::EvalReal() const {
  if (op_ == ExprOp::kNot) return EvalLong();
  if (operand_->Kind() == ExprKind::kInteger) return -static_cast<double>(operand_->EvalLong());
  return -operand_->EvalReal();
}

std::string UnaryNode::EvalText() const { return NumberText(*this); }

PrintLevel UnaryNode::Level() const {
  return op_ == ExprOp::kNot ? PrintLevel::kNot : PrintLevel::kUnary;
}

void UnaryNode::Print(std::string& out, PrintStyle style) const {
  if (op_ == ExprOp::kNot) {
    out += style == PrintStyle::kSql ? "NOT " : "~";
    // Placing the operand at comparison level keeps the parentheses of "~(a AND b)".
    PrintOperand(*operand_, PrintLevel::kComparison, out, style);
  } else {
    out += OperatorText(op_);
    // The operand is placed at unary level, so -(a + b) keeps its parentheses.
    PrintOperand(*operand_, PrintLevel::kUnary, out, style);
  }
}

// ---- BinaryNode

PrintLevel BinaryLevel(ExprOp op) {
  // OR and XOR share the lowest level; the relations and any other operator fall to comparison
  // level.
  switch (op) {
    case ExprOp::kOr:
    case ExprOp::kXor:
      return PrintLevel::kOr;
    case ExprOp::kAnd:
      return PrintLevel::kAnd;
    case ExprOp::kConcatenate:
      return PrintLevel::kConcatenation;
    case ExprOp::kAdd:
    case ExprOp::kSubtract:
      return PrintLevel::kSum;
    case ExprOp::kMultiply:
    case ExprOp::kDivide:
    case ExprOp::kModulus:
      return PrintLevel::kProduct;
    case ExprOp::kPower:
      return PrintLevel::kPower;
    default:
      return PrintLevel::kComparison;
  }
}

BinaryNode::BinaryNode(ExprOp op, ExprNodePtr left, ExprNodePtr right)
    : ExprNode(1 + MaxDepth(left, right)),
      op_(op),
      left_(std::move(left)),
      right_(std::move(right)) {}

PrintLevel BinaryNode::Level() const { return BinaryLevel(op_); }

// Arithmetic is of real kind even on two integers, so 2 + 3 evaluates as the double 5.
ExprKind BinaryNode::Kind() const {
  if (IsRelation(op_) || IsLogical(op_)) return ExprKind::kInteger;
  if (op_ == ExprOp::kConcatenate) return ExprKind::kString;
  return ExprKind::kReal;
}

std::int32_t BinaryNode::EvalLong() const {
  switch (op_) {
    case ExprOp::kEqual:
      return CompareNodes(*left_, *right_) == 0;
    case ExprOp::kNotEqual:
      return CompareNodes(*left_, *right_) != 0;
    case ExprOp::kLess:
      return CompareNodes(*left_, *right_) < 0;
    case ExprOp::kGreater:
      return CompareNodes(*left_, *right_) > 0;
    case ExprOp::kLessEqual:
      return CompareNodes(*left_, *right_) <= 0;
    case ExprOp::kGreaterEqual:
      return CompareNodes(*left_, *right_) >= 0;
    case ExprOp::kAnd: {
      // Both sides are always evaluated: no short cut.
      const bool left = left_->EvalTruth();
      const bool right = right_->EvalTruth();
      return left && right;
    }
    case ExprOp::kOr: {
      const bool left = left_->EvalTruth();
      const bool right = right_->EvalTruth();
      return left || right;
    }
    case ExprOp::kXor:
      return left_->EvalTruth() != right_->EvalTruth();
    case ExprOp::kPower:
    case ExprOp::kMultiply:
    case ExprOp::kDivide:
    case ExprOp::kModulus:
    case ExprOp::kAdd:
    case ExprOp::kSubtract:
    case ExprOp::kConcatenate:
      // The double result is truncated and saturated by RealToLong, and a concatenation reads its
      // leading number: '12' & '3' is 123.
      return RealToLong(EvalReal());
    default:
      // The parser never builds such a node; one made by hand is an internal error.
      PostError(kErrorNoReturnValue);
      return 0;
  }
}

double BinaryNode::EvalReal() const {
  switch (op_) {
    case ExprOp::kPower:
      // Non-finite powers become 0; for example, 0 ^ -1 is infinite and gives 0.
      return FiniteOrZero(std::pow(left_->EvalReal(), right_->EvalReal()));
    case ExprOp::kMultiply:
      return FiniteOrZero(left_->EvalReal() * right_->EvalReal());
    case ExprOp::kDivide: {
      const double dividend = left_->EvalReal();
      const double divisor = right_->EvalReal();
      // The zero divisor is checked before dividing, so x / 0 is 0 without producing an infinity.
      return divisor == 0 ? 0.0 : FiniteOrZero(dividend / divisor);
    }
    case ExprOp::kModulus: {
      const double dividend = left_->EvalReal();
      const double divisor = right_->EvalReal();
      // fmod keeps the sign of the dividend: -7 % 3 is -1 and 7 % -3 is 1.
      return divisor == 0 ? 0.0 : FiniteOrZero(std::fmod(dividend, divisor));
    }
    case ExprOp::kAdd:
      return FiniteOrZero(left_->EvalReal() + right_->EvalReal());
    case ExprOp::kSubtract:
      return FiniteOrZero(left_->EvalReal() - right_->EvalReal());
    case ExprOp::kConcatenate:
      return TextToReal(EvalText());
    default:
      // Relations and logical operators give 0.0 or 1.0 here.
      return EvalLong();
  }
}

std::string BinaryNode::EvalText() const {
  if (op_ != ExprOp::kConcatenate) return NumberText(*this);
  std::string text = left_->EvalText();
  if (text.size() < kMaxTextLength) {
    const std::string right = right_->EvalText();
    // Only the remaining room is appended: a left side of 1048570 bytes takes 6 bytes of the
    // right.
    text.append(right, 0, kMaxTextLength - text.size());
  } else {
    right_->EvalText();  // evaluated all the same, as every operand is
  }
  return text;
}

void BinaryNode::Print(std::string& out, PrintStyle style) const {
  if (style == PrintStyle::kSql && PrintSqlPattern(out)) return;
  const PrintLevel level = Level();
  PrintOperand(*left_, level, out, style);
  if (style == PrintStyle::kSql && op_ == ExprOp::kConcatenate) {
    out += " || ";
  } else {
    out += OperatorText(op_);
  }
  // The right operand is placed one level tighter than this operator, so a right child of the same
  // level keeps its parentheses. a - (b - c) prints unchanged, while (a - b) - c prints as a - b -
  // c.
  PrintOperand(*right_, static_cast<PrintLevel>(static_cast<int>(level) + 1), out, style);
}

// The two tests query by example builds are pattern matches for an SQL driver:
//   SUB(field, 1, n) = 'text'            (n the length of text)  ->  field LIKE 'text%'
//   INSTRING('text', field, 1, 1) <> 0                           ->  field LIKE '%text%'
bool BinaryNode::PrintSqlPattern(std::string& out) const {
  // Only a left side that is a FunctionNode call can take either shape.
  const auto* call = dynamic_cast<const FunctionNode*>(left_.get());
  if (!call) return false;
  const auto& args = call->args();
  const ExprNode* field = nullptr;
  std::string_view text;
  bool contains = false;
  // SUB must have all three arguments, a literal start of 1, and a literal length equal to the
  // text's byte length: SUB(F, 1, 3) = 'abc' prints as F LIKE 'abc%'.
  if (op_ == ExprOp::kEqual && call->id() == FunctionId::kSub && args.size() == 3) {
    const TextNode* value = AsText(*right_);
    if (!value || !IsIntegerConstant(*args[1], 1) ||
        !IsIntegerConstant(*args[2], static_cast<std::int32_t>(value->value().size()))) {
      return false;
    }
    field = args[0].get();
    text = value->value();
  } else if (op_ == ExprOp::kNotEqual && call->id() == FunctionId::kInString && args.size() == 4 &&
             IsIntegerConstant(*right_, 0)) {
    const TextNode* value = AsText(*args[0]);
    if (!value || !IsIntegerConstant(*args[2], 1) || !IsIntegerConstant(*args[3], 1)) {
      return false;
    }
    field = args[1].get();
    text = value->value();
    contains = true;
  } else {
    return false;
  }
  bool escaped = false;
  PrintOperand(*field, PrintLevel::kConcatenation, out, PrintStyle::kSql);
  out += " LIKE '";
  if (contains) out += "%";
  out += LikeLiteral(text, escaped);
  out += "%'";
  // The ESCAPE clause is added only when LikeLiteral escaped something: 'a_b' gives F LIKE 'a\_b%'
  // ESCAPE '\'.
  if (escaped) out += " ESCAPE '\\'";
  return true;
}

}  // namespace ordilan
