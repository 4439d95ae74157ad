#pragma once
// A VIEW's filter and ORDER components compiled once more, from the evaluator's tree into a form
// that reads the record buffers directly: a text field is the bytes where the record holds them,
// not a copied string behind a value reference; UPPER writes into a buffer kept between rows; a
// comparison of two texts compares those bytes. The results are the general evaluator's, rule for
// rule (runtime/expression_node.h).
//
// Covered: fields of the view's files of type STRING and of the integer family (BYTE to ULONG,
// DATE, TIME); text and integer constants, a minus sign before an integer; UPPER of a text; a
// call of the code page's upper-case function (Windows1252UpperFunction, which the list's find
// binds) whatever name it is bound under; INSTRING of a constant text in a text from position 1
// in steps of 1; the comparisons = <> < > <= >= of two texts or of two integers; NOT, AND, OR,
// XOR; the truth of any of these. An expression with any other part is not compiled (Compile
// gives null) and the view keeps evaluating it through the general evaluator.
//
// INSTRING of a constant in the code page's upper case of a text compares byte by byte through
// the code page's 256-byte table as it goes, so the find's filter neither copies nor folds a field
// before searching it.
//
// Evaluated by one thread at a time, as the view state that owns it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expression_node.h"
#include "runtime/value_ref.h"
#include "storage/view/row.h"
#include "storage/view_desc.h"

namespace ordilan::view {

class BufferExpression {
 public:
  // The compiled form of `root` over the fields of `view`'s files; null when a part is not covered.
  static std::unique_ptr<BufferExpression> Compile(const ExprNode& root, ViewDesc& view);

  // The expression as a condition (ExprNode::EvalTruth).
  bool Truth() const;
  // The expression as an ORDER component's value (OrderComponent::Evaluate).
  SortValue Value() const;
  // The same without copying: a text refers to the record buffer or to a buffer of this
  // expression, valid until the buffers change or the expression is evaluated again.
  SortValueView ValueView() const;

 private:
  enum class Kind : std::uint8_t {
    kTextField,
    kIntegerField,
    kTextConstant,
    kIntegerConstant,
    kUpper,
    kCodePageUpper,  // the code page's upper-case function bound by the program
    kFind,           // INSTRING(constant, text, 1, 1)
    kNegate,
    kCompareTexts,
    kCompareIntegers,
    kNot,
    kAnd,
    kOr,
    kXor,
  };
  struct Node {
    explicit Node(Kind node_kind, bool text_kind = false, ExprOp node_op = ExprOp::kNone,
                  int left_operand = -1, int right_operand = -1)
        : kind(node_kind),
          is_text(text_kind),
          op(node_op),
          left(left_operand),
          right(right_operand) {}
    Kind kind;
    bool is_text;  // the node's own kind: text, else integer
    ExprOp op;     // of a comparison
    int left;      // operands: indexes into nodes_
    int right;
    const FileDesc* file = nullptr;  // a text field's record buffer
    std::size_t offset = 0;
    std::size_t size = 0;
    std::unique_ptr<ValueRef> integer;  // an integer field
    std::string text;         // a text constant; INSTRING's constant; UPPER's result between rows
    std::int32_t number = 0;  // an integer constant
    // kCodePageUpper: its table. kFind: the table `left` is read through (its operand's upper
    // case), or null to search `left` as it is.
    const std::array<std::uint8_t, 256>* fold = nullptr;
    // kUpper: the upper case of every byte by the character tables of `map_version`
    // (CharTablesVersion), derived again when they change.
    std::array<std::uint8_t, 256> upper_map{};
    std::uint64_t map_version = 0;
    bool has_map = false;
  };
  class Builder;

  bool NodeTruth(int index) const;
  std::string_view Text(int index) const;
  std::int32_t Integer(int index) const;
  std::int32_t Find(const Node& node) const;
  static std::string_view Fold(Node& node, std::string_view text,
                               const std::array<std::uint8_t, 256>& map);

  // Children come before their parents; the root is the last node.
  mutable std::vector<Node> nodes_;
};

}  // namespace ordilan::view
