/*
 * Compiles a covered subset of an expression tree into a flat vector of nodes that read fields
 * straight from the view's record buffers, then evaluates that vector once per record.
 * Builder::Add pushes children before their parent, so each node refers only to lower indexes and
 * the root is always last. Compile returns null as soon as any part is not covered, which leaves
 * that tree to the general evaluator. Text and integer nodes are kept apart at compile time; Text
 * and Integer recurse through the indexes, and folded text is written into a buffer kept on the
 * node between records.
 */
#include "storage/view/buffer_expression.h"

#include <limits>

#include "runtime/char_tables.h"
#include "runtime/code_pages.h"
#include "runtime/expression_builtins.h"
#include "runtime/expression_functions.h"
#include "runtime/expression_nodes.h"
#include "runtime/strings.h"

namespace ordilan::view {

// Holds references to the view and to the vector being filled, so it must not outlive Compile.
class BufferExpression::Builder {
 public:
  Builder(ViewDesc& view, std::vector<Node>& nodes) : view_(view), nodes_(nodes) {}

  // Adds the nodes of `node` and returns its index; -1 when a part is not covered.
  int Add(const ExprNode& node) {
    if (const auto* variable = dynamic_cast<const VariableNode*>(&node)) return Field(*variable);
    if (dynamic_cast<const TextNode*>(&node) != nullptr) {
      Node constant{Kind::kTextConstant};
      constant.is_text = true;
      constant.text = node.EvalText();
      return Push(std::move(constant));
    }
    if (dynamic_cast<const NumberNode*>(&node) != nullptr) {
      // Only integer constants are covered; any other number kind returns -1.
      if (node.Kind() != ExprKind::kInteger) return -1;
      Node constant{Kind::kIntegerConstant};
      constant.number = node.EvalLong();
      return Push(std::move(constant));
    }
    if (const auto* bound = dynamic_cast<const BoundFunctionNode*>(&node)) {
      return CodePageUpper(*bound);
    }
    if (const auto* function = dynamic_cast<const FunctionNode*>(&node)) {
      // INSTRING is tried first. Any other function must be UPPER with one text argument.
      if (function->id() == FunctionId::kInString) return Find(*function);
      if (function->id() != FunctionId::kUpper || function->args().size() != 1) return -1;
      const int text = Add(*function->args()[0]);
      if (text < 0 || !nodes_[static_cast<std::size_t>(text)].is_text) return -1;
      Node upper{Kind::kUpper};
      upper.is_text = true;
      upper.left = text;
      return Push(std::move(upper));
    }
    if (const auto* unary = dynamic_cast<const UnaryNode*>(&node)) {
      const int operand = Add(unary->operand());
      if (operand < 0) return -1;
      // NOT accepts a text or an integer operand, since NodeTruth reads either kind.
      if (unary->Operator() == ExprOp::kNot)
        return Push(Node(Kind::kNot, false, ExprOp::kNot, operand));
      // Besides NOT, only NEGATE of an integer is covered.
      if (unary->Operator() != ExprOp::kNegate ||
          nodes_[static_cast<std::size_t>(operand)].is_text) {
        return -1;
      }
      return Push(Node(Kind::kNegate, false, ExprOp::kNegate, operand));
    }
    if (const auto* binary = dynamic_cast<const BinaryNode*>(&node)) return Binary(*binary);
    return -1;
  }

 private:
  int Push(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Prints the variable as it appears in an expression and looks for that name in every file of
  // the view. A name that no file has gives -1.
  int Field(const VariableNode& variable) {
    std::string name;
    variable.Print(name, PrintStyle::kExpression);
    FileDesc* owner = nullptr;
    int number = 0;
    for (FileDesc* file : view_.Files()) {
      const int found = file->FieldNumber(name);
      if (found == 0) continue;
      if (owner != nullptr) return -1;  // two files with the name: leave it to the evaluator
      owner = file;
      number = found;
    }
    const FieldDesc* field = owner != nullptr ? owner->Field(number) : nullptr;
    if (field == nullptr) return -1;
    if (field->type == TypeCode::kString && variable.Kind() == ExprKind::kString) {
      // A field reaching past the record buffer is refused, so Text can later read the field
      // without checking bounds.
      if (field->offset + field->size > owner->record.size()) return -1;
      Node text{Kind::kTextField};
      text.is_text = true;
      text.file = owner;
      text.offset = field->offset;
      text.size = field->size;
      return Push(std::move(text));
    }
    // Other fields are read through the file's value reference, by GetLong on each record. Only
    // integer-family fields used as integers are covered.
    std::unique_ptr<ValueRef> value = owner->FieldValue(number);
    if (value == nullptr || value->Family() != ValueFamily::kInteger ||
        variable.Kind() != ExprKind::kInteger) {
      return -1;
    }
    Node integer{Kind::kIntegerField};
    integer.integer = std::move(value);
    return Push(std::move(integer));
  }

  // Only the code page's own function object: a program may bind the same name to another.
  int CodePageUpper(const BoundFunctionNode& call) {
    // Matched by identity with the code page's function object, not by name.
    if (call.function() != Windows1252UpperFunction().get() || call.args().size() != 1) return -1;
    const int text = Add(*call.args()[0]);
    if (text < 0 || !nodes_[static_cast<std::size_t>(text)].is_text) return -1;
    Node upper{Kind::kCodePageUpper};
    upper.is_text = true;
    upper.left = text;
    // The node keeps a pointer to the table, not a copy.
    upper.fold = &Windows1252UpperTable();
    return Push(std::move(upper));
  }

  static bool IsIntegerOne(const ExprNode& node) {
    return dynamic_cast<const NumberNode*>(&node) != nullptr && node.Kind() == ExprKind::kInteger &&
           node.EvalLong() == 1;
  }

  // INSTRING(constant, text [, 1 [, 1]]). The search reads through the code page's table when
  // the text is that upper case of another, instead of folding it into a buffer first.
  int Find(const FunctionNode& call) {
    const std::vector<ExprNodePtr>& args = call.args();
    // The needle must be a text constant, evaluated once here; any third or fourth argument must
    // be the integer 1.
    if (args.size() < 2 || dynamic_cast<const TextNode*>(args[0].get()) == nullptr) return -1;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (!IsIntegerOne(*args[i])) return -1;
    }
    const int text = Add(*args[1]);
    if (text < 0 || !nodes_[static_cast<std::size_t>(text)].is_text) return -1;
    Node find{Kind::kFind};
    find.text = args[0]->EvalText();
    find.left = text;
    const Node& searched = nodes_[static_cast<std::size_t>(text)];
    // When the searched text is a code-page upper, the find reads the unfolded text through that
    // table. The upper node stays in the vector but is never evaluated by this find.
    if (searched.kind == Kind::kCodePageUpper) {
      find.fold = searched.fold;
      find.left = searched.left;
    }
    return Push(std::move(find));
  }

  int Binary(const BinaryNode& binary) {
    const ExprOp op = binary.Operator();
    // AND is the default kind; OR and XOR replace it, and relations replace it further down.
    Kind kind = Kind::kAnd;
    if (op == ExprOp::kOr) kind = Kind::kOr;
    if (op == ExprOp::kXor) kind = Kind::kXor;
    if (!IsRelation(op) && !IsLogical(op)) return -1;
    const int left = Add(binary.left());
    // The right side is compiled only when the left one succeeded.
    const int right = left < 0 ? -1 : Add(binary.right());
    if (right < 0) return -1;
    if (IsRelation(op)) {
      const bool left_text = nodes_[static_cast<std::size_t>(left)].is_text;
      // Mixed kinds compare as reals: not covered.
      if (left_text != nodes_[static_cast<std::size_t>(right)].is_text) return -1;
      kind = left_text ? Kind::kCompareTexts : Kind::kCompareIntegers;
    }
    return Push(Node(kind, false, op, left, right));
  }

  ViewDesc& view_;
  std::vector<Node>& nodes_;
};

// On failure the partly filled vector is discarded along with the object.
std::unique_ptr<BufferExpression> BufferExpression::Compile(const ExprNode& root, ViewDesc& view) {
  auto compiled = std::unique_ptr<BufferExpression>(new BufferExpression());
  Builder builder(view, compiled->nodes_);
  if (builder.Add(root) < 0) return nullptr;
  return compiled;
}

std::string_view BufferExpression::Text(int index) const {
  // Written to despite the const method, to cache the upper map and the fold buffer.
  Node& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.kind) {
    case Kind::kTextField:
      return {reinterpret_cast<const char*>(node.file->record.data()) + node.offset, node.size};
    case Kind::kUpper: {
      const std::uint64_t version = CharTablesVersion();
      // The map is rebuilt only when CharTablesVersion reports that the character tables changed
      // since it was last built.
      if (!node.has_map || node.map_version != version) {
        const CharTables& tables = CurrentCharTables();
        for (int c = 0; c < 256; ++c) {
          node.upper_map[static_cast<std::size_t>(c)] =
              tables.ToUpper(static_cast<std::uint8_t>(c));
        }
        node.map_version = version;
        node.has_map = true;
      }
      // The result views node.text, so it holds only until this node is evaluated again.
      return Fold(node, Text(node.left), node.upper_map);
    }
    case Kind::kCodePageUpper:
      return Fold(node, Text(node.left), *node.fold);
    default:
      return node.text;
  }
}

std::int32_t BufferExpression::Integer(int index) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  auto compared = [&]() {
    // Integers compare to -1, 0 or 1: 3 against 7 gives 0 - 1 = -1.
    if (node.kind == Kind::kCompareTexts) return CompareStrings(Text(node.left), Text(node.right));
    const std::int32_t left = Integer(node.left);
    const std::int32_t right = Integer(node.right);
    return (left > right) - (left < right);
  };
  switch (node.kind) {
    case Kind::kIntegerField:
      return node.integer->GetLong();
    case Kind::kIntegerConstant:
      return node.number;
    case Kind::kFind:
      return Find(node);
    case Kind::kNegate: {
      // Negating the lowest LONG saturates, as the evaluator does.
      const std::int64_t negated = -static_cast<std::int64_t>(Integer(node.left));
      // The lowest LONG, -2147483648, negates to 2147483648 in 64 bits; that is above the maximum,
      // so the result is 2147483647.
      return negated > std::numeric_limits<std::int32_t>::max()
                 ? std::numeric_limits<std::int32_t>::max()
                 : static_cast<std::int32_t>(negated);
    }
    case Kind::kCompareTexts:
    case Kind::kCompareIntegers: {
      const int c = compared();
      switch (node.op) {
        case ExprOp::kEqual:
          return c == 0;
        case ExprOp::kNotEqual:
          return c != 0;
        case ExprOp::kLess:
          return c < 0;
        case ExprOp::kGreater:
          return c > 0;
        case ExprOp::kLessEqual:
          return c <= 0;
        default:
          // Covers greater-or-equal and any other relation that reaches this switch.
          return c >= 0;
      }
    }
    case Kind::kNot:
      return NodeTruth(node.left) ? 0 : 1;
    case Kind::kAnd:
      // The built-in operators short-circuit, so the right side is skipped when the left one
      // decides.
      return NodeTruth(node.left) && NodeTruth(node.right);
    case Kind::kOr:
      return NodeTruth(node.left) || NodeTruth(node.right);
    case Kind::kXor:
      return NodeTruth(node.left) != NodeTruth(node.right);
    default:
      return 0;  // a text node is never read as an integer (Compile keeps the kinds apart)
  }
}

// `text` through `map` into the node's buffer, kept between records.
std::string_view BufferExpression::Fold(Node& node, std::string_view text,
                                        const std::array<std::uint8_t, 256>& map) {
  // Resizing reuses the node's capacity, so records of the same length don't allocate again.
  node.text.resize(text.size());
  // Through a local pointer, as a store through char* could alias the string's own.
  char* out = node.text.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char>(map[static_cast<std::uint8_t>(text[i])]);
  }
  return {out, text.size()};
}

// InString(needle, text, 1, 1), where text is read through `fold` when there is one.
std::int32_t BufferExpression::Find(const Node& node) const {
  const std::string_view needle = node.text;
  const std::string_view text = Text(node.left);
  if (node.fold == nullptr) return InString(needle, text, 1, 1);
  // An empty needle, or one longer than the text, finds nothing.
  if (needle.empty() || needle.size() > text.size()) return 0;
  const std::array<std::uint8_t, 256>& fold = *node.fold;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* wanted = reinterpret_cast<const std::uint8_t*>(needle.data());
  const std::size_t last = text.size() - needle.size();
  for (std::size_t at = 0; at <= last; ++at) {
    // Only the text bytes are folded, and the needle is compared as given. With an upper-case
    // table, "AB" in "xab" matches at index 1 and returns 2.
    if (fold[bytes[at]] != wanted[0]) continue;
    std::size_t matched = 1;
    while (matched < needle.size() && fold[bytes[at + matched]] == wanted[matched]) ++matched;
    if (matched == needle.size()) return static_cast<std::int32_t>(at + 1);
  }
  return 0;
}

bool BufferExpression::NodeTruth(int index) const {
  if (nodes_[static_cast<std::size_t>(index)].is_text) return TextTruth(Text(index));
  return Integer(index) != 0;
}

// The root is the last node because Builder pushes children first.
bool BufferExpression::Truth() const { return NodeTruth(static_cast<int>(nodes_.size()) - 1); }

SortValue BufferExpression::Value() const {
  const SortValueView view = ValueView();
  // The text is copied because the view points into record or node buffers that change with the
  // next record.
  return {view.is_text, std::string(view.text), view.number};
}

SortValueView BufferExpression::ValueView() const {
  const int root = static_cast<int>(nodes_.size()) - 1;
  SortValueView value;
  // Trailing spaces are trimmed from a text value before it is used as a sort value.
  if (nodes_.back().is_text) {
    std::string_view text = Text(root);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    value.is_text = true;
    value.text = text;
  } else if (nodes_.back().kind == Kind::kNegate) {
    // Read as a real, the lowest LONG negated is not saturated (UnaryNode::EvalReal).
    value.number = -static_cast<double>(Integer(nodes_.back().left));
  } else {
    value.number = Integer(root);
  }
  return value;
}

}  // namespace ordilan::view
