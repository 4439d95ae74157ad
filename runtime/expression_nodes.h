#pragma once
// The node classes of a parsed expression: constants, pictures, bound variables, slices, and the
// unary and binary operators. Function calls are in expression_functions.h.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/expression_node.h"
#include "runtime/value_ref.h"

namespace ordilan {

// A number as written: integer kind when it has no point or exponent and fits 32 bits, else real.
class NumberNode final : public ExprNode {
 public:
  explicit NumberNode(std::string text);
  ExprKind Kind() const override { return kind_; }
  std::int32_t EvalLong() const override;
  double EvalReal() const override { return real_; }
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;

 private:
  std::string text_;
  ExprKind kind_;
  std::int32_t long_ = 0;
  double real_ = 0;
};

class TextNode final : public ExprNode {
 public:
  explicit TextNode(std::string value) : ExprNode(1), value_(std::move(value)) {}
  ExprKind Kind() const override { return ExprKind::kString; }
  std::int32_t EvalLong() const override;
  double EvalReal() const override { return TextToReal(value_); }
  std::string EvalText() const override { return value_; }
  void Print(std::string& out, PrintStyle style) const override;
  const std::string& value() const { return value_; }

 private:
  std::string value_;
};

// A picture constant (@n9.2): its value is the picture text.
class PictureNode final : public ExprNode {
 public:
  explicit PictureNode(std::string text) : ExprNode(1), text_(std::move(text)) {}
  ExprKind Kind() const override { return ExprKind::kString; }
  std::int32_t EvalLong() const override { return 0; }
  double EvalReal() const override { return 0; }
  std::string EvalText() const override { return text_; }
  void Print(std::string& out, PrintStyle style) const override;

 private:
  std::string text_;
};

// A bound variable, read through its own reference to the variable's storage at every evaluation.
class VariableNode final : public ExprNode {
 public:
  VariableNode(std::string name, std::unique_ptr<ValueRef> variable);
  ExprKind Kind() const override { return kind_; }
  std::int32_t EvalLong() const override;
  double EvalReal() const override;
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;

 private:
  std::string name_;
  std::unique_ptr<ValueRef> variable_;
  ExprKind kind_;
};

// text[first] or text[first : last]: characters from position `first` to `last` (from 1). Positions
// outside the text are clamped to it; first beyond last gives an empty text.
class SliceNode final : public ExprNode {
 public:
  SliceNode(ExprNodePtr text, ExprNodePtr first, ExprNodePtr last);
  ExprKind Kind() const override { return ExprKind::kString; }
  std::int32_t EvalLong() const override;
  double EvalReal() const override { return TextToReal(EvalText()); }
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;

 private:
  ExprNodePtr text_;
  ExprNodePtr first_;
  ExprNodePtr last_;  // null for a single character
};

// Negate (-x) and NOT (~x).
class UnaryNode final : public ExprNode {
 public:
  UnaryNode(ExprOp op, ExprNodePtr operand);
  ExprKind Kind() const override;
  std::int32_t EvalLong() const override;
  double EvalReal() const override;
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;
  PrintLevel Level() const override;
  ExprOp Operator() const override { return op_; }
  const ExprNode& operand() const { return *operand_; }

 private:
  ExprOp op_;
  ExprNodePtr operand_;
};

class BinaryNode final : public ExprNode {
 public:
  BinaryNode(ExprOp op, ExprNodePtr left, ExprNodePtr right);
  ExprKind Kind() const override;
  std::int32_t EvalLong() const override;
  double EvalReal() const override;
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;
  PrintLevel Level() const override;
  ExprOp Operator() const override { return op_; }
  const ExprNode& left() const { return *left_; }
  const ExprNode& right() const { return *right_; }

 private:
  bool PrintSqlPattern(std::string& out) const;

  ExprOp op_;
  ExprNodePtr left_;
  ExprNodePtr right_;
};

// The printing level of a binary operator.
PrintLevel BinaryLevel(ExprOp op);

}  // namespace ordilan
