#pragma once
// Parse nodes of the expression evaluator (`ExprNode`).
//
// A parsed expression is a tree of nodes owned by its root. Every node reads its value in three
// ways, as its parent needs it: a 32-bit integer (EvalLong), a double (EvalReal) or a text
// (EvalText); Kind() says which of the three is the node's own. Nodes print themselves back as
// expression text or as an SQL-like condition.
//
// Rules every node keeps (the language leaves these to us; users of such a language expect them):
//   - Arithmetic (^ * / % + -) is done in doubles. Reading a real as an integer truncates toward
//     zero (a value within rounding noise of the next integer takes that integer) and saturates at
//     the LONG range: 3E10 reads as 2147483647, never as an undefined value.
//   - Division and modulus by zero give 0; a result that is not a finite number (SQRT(-1),
//     LOG10(0), 1E308 * 10) gives 0. Evaluating raises no signal and posts no error (only a node
//     built by hand with an operator that is not binary posts internal error 406).
//   - A text read as a number takes its leading number ('12abc' is 12, 'abc' is 0).
//   - Truth (NOT, AND, OR, XOR, a CHOOSE condition): an integer is true when not 0; a real when
//     it does not compare equal to 0 under the real equality test (so 0.5 is true and
//     0.1 + 0.2 - 0.3 is false); a text when it holds a non-blank character, except that a text
//     holding only a number is true when that number is not 0 ('0' and ' 0.00' are false).
//   - No text grows beyond kMaxTextLength bytes; longer results are cut there, so an expression
//     cannot exhaust memory.
//
// A tree is evaluated by one thread at a time (nodes keep small caches, such as the compiled
// picture of FORMAT); distinct trees are independent.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ordilan {

// Result kinds, as in the built-in function table.
enum class ExprKind : std::uint8_t { kInteger = 1, kReal = 2, kString = 4 };

// Operator codes, shared by the tokenizer and the nodes.
enum class ExprOp : std::uint8_t {
  kNone = 0,
  kPower = 2,
  kMultiply = 3,
  kDivide = 4,
  kModulus = 5,
  kNegate = 6,
  kAdd = 7,
  kSubtract = 8,
  kConcatenate = 9,
  kEqual = 10,
  kNotEqual = 11,
  kLess = 12,
  kGreater = 13,
  kLessEqual = 14,
  kGreaterEqual = 15,
  kNot = 16,
  kAnd = 17,
  kOr = 18,
  kXor = 19,
  kArgumentSeparator = 20,
  kSliceSeparator = 21,
};

// The text an operator prints as (" ^ ", "-", " <> ", "~", ...); empty for kNone.
std::string_view OperatorText(ExprOp op);
bool IsRelation(ExprOp op);  // = <> < > <= >=
bool IsLogical(ExprOp op);   // NOT AND OR XOR

// Texts longer than this are cut (see the rules above).
inline constexpr std::size_t kMaxTextLength = std::size_t{1} << 20;

enum class PrintStyle : std::uint8_t {
  kExpression,  // the language's own syntax; parses back to the same tree
  kSql,         // an SQL-like condition for drivers that take one
};

// Binding strength of a printed node, lowest first; a child that binds less tightly than its
// place in the parent needs parentheses.
enum class PrintLevel : std::uint8_t {
  kOr = 1,
  kAnd,
  kNot,
  kComparison,
  kConcatenation,
  kSum,
  kProduct,
  kPower,
  kUnary,
  kPrimary,
};

class ExprNode {
 public:
  virtual ~ExprNode() = default;
  ExprNode(const ExprNode&) = delete;
  ExprNode& operator=(const ExprNode&) = delete;

  virtual ExprKind Kind() const = 0;
  virtual std::int32_t EvalLong() const = 0;
  virtual double EvalReal() const = 0;
  virtual std::string EvalText() const = 0;
  // The node's value as a condition (rules in the header comment).
  bool EvalTruth() const;

  // Appends the node's text in the given style.
  virtual void Print(std::string& out, PrintStyle style) const = 0;
  virtual PrintLevel Level() const { return PrintLevel::kPrimary; }
  // The operator of an operator node; kNone for every other node.
  virtual ExprOp Operator() const { return ExprOp::kNone; }

  // Nodes on the longest path from here to a leaf, this one included.
  int Depth() const { return depth_; }

 protected:
  explicit ExprNode(int depth) : depth_(depth) {}

 private:
  int depth_;
};

using ExprNodePtr = std::unique_ptr<ExprNode>;

// Conversions every node shares.
double FiniteOrZero(double value);         // infinities and NaN become 0
double TextToReal(std::string_view text);  // the leading number of a text; 0 when none
bool TextTruth(std::string_view text);
// Compares two nodes by the comparison rule: both integer kind as integers, both string kind as
// texts with the runtime's string comparison, otherwise as doubles (equal under the real equality
// test, else by <). Returns <0, 0 or >0.
int CompareNodes(const ExprNode& left, const ExprNode& right);
// Prints `child` at `place`, adding parentheses when it binds less tightly.
void PrintOperand(const ExprNode& child, PrintLevel place, std::string& out, PrintStyle style);
// A text between single quotes, every embedded quote doubled.
void AppendQuoted(std::string_view text, std::string& out);

}  // namespace ordilan
