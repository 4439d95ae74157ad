/*
 * Turns expression text into a tree of ExprNode objects by recursive descent, one method per
 * grammar level, each calling the level of next higher precedence for its operands. A single
 * Parser holds the tokenizer, the current not-yet-consumed token in token_, the open-nesting count
 * and the first error with its position. Every method returns null on failure and its callers
 * return null at once, so the first recorded error is the one reported. Names are resolved against
 * the BindScopes as they are read and become variables, calls or operator keywords. NestingGuard
 * and Checked bound recursion and tree depth, so hostile input ends as an error.
 */
#include "runtime/expression_parser.h"

#include <utility>
#include <vector>

#include "runtime/expression_functions.h"
#include "runtime/expression_nodes.h"
#include "runtime/expression_tokenizer.h"

namespace ordilan {
namespace {

class Parser {
 public:
  // Reading the first token here keeps the rule every method relies on: token_ is the next token
  // to consume.
  Parser(std::string_view text, BindScopes& scopes) : tokenizer_(text), scopes_(scopes) {
    Advance();
  }

  ParseResult Run() {
    ParseResult result;
    ExprNodePtr root = Expression();
    // Expression stops at the first token it cannot use, so in 'a b' the name b is left over and
    // fails here; a token flagged as an error fails too.
    if (root && (token_.token_class != TokenClass::kEnd || token_.error)) {
      Fail(kErrorInvalidExpression);  // text left over, or a character that is no token
      root.reset();
    }
    result.error = error_;
    result.unbound_name = std::move(unbound_name_);
    result.position = error_position_;
    // A tree is handed out only when no error was recorded, so a caller gets either a root or an
    // error.
    if (error_ == 0) result.root = std::move(root);
    return result;
  }

 private:
  // Counts one level of (, [ or a function call while it is open.
  class NestingGuard {
   public:
    // The count rises before TooDeep is asked, so it includes the level being opened; the
    // destructor lowers it on every return path, failures included.
    explicit NestingGuard(Parser& parser) : parser_(parser) { ++parser_.nesting_; }
    ~NestingGuard() { --parser_.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool TooDeep() const { return parser_.nesting_ > kMaxExpressionNesting; }

   private:
    Parser& parser_;
  };

  void Advance() { token_ = tokenizer_.Next(); }

  ExprToken PeekNext() {
    // Rewinding the tokenizer leaves token_ current. Blanks are skipped between the two tokens, so
    // 'a < = b' still reads as a <= b.
    const std::size_t saved = tokenizer_.position();
    ExprToken next = tokenizer_.Next();
    tokenizer_.set_position(saved);
    return next;
  }

  bool IsOperator(ExprOp op) const {
    return token_.token_class == TokenClass::kOperator && token_.op == op;
  }

  // The operator keyword (AND, NOT, OR, XOR) the current name token stands for, or kNone.
  ExprOp Keyword() {
    if (token_.token_class != TokenClass::kName) return ExprOp::kNone;
    // Keywords are recognised only through the bind table, so a name bound as a variable or
    // function is never taken as AND, OR, XOR or NOT.
    const BindEntry* entry = scopes_.Lookup(token_.text);
    if (!entry || entry->kind != BindKind::kOperator) return ExprOp::kNone;
    return entry->builtin->op;
  }

  ExprNodePtr Fail(int error) {
    // Only the first error and its token position are kept; the failures of callers unwinding
    // after it leave them unchanged.
    if (error_ == 0) {
      error_ = error;
      error_position_ = token_.position;
    }
    return nullptr;
  }

  bool Refuse(int error) {
    Fail(error);
    return false;
  }

  ExprNodePtr Checked(ExprNodePtr node) {
    // On excess the new node, and with it the subtree it owns, is dropped and null goes up like
    // any other failure.
    if (node->Depth() > kMaxExpressionDepth) return Fail(kErrorInvalidExpression);
    return node;
  }

  ExprNodePtr Binary(ExprOp op, ExprNodePtr left, ExprNodePtr right) {
    return Checked(std::make_unique<BinaryNode>(op, std::move(left), std::move(right)));
  }

  // OR and XOR share the lowest level and group from the left: a OR b XOR c is (a OR b) XOR c.
  ExprNodePtr Expression() {
    ExprNodePtr left = Conjunction();
    while (left) {
      const ExprOp op = Keyword();
      if (op != ExprOp::kOr && op != ExprOp::kXor) break;
      Advance();
      ExprNodePtr right = Conjunction();
      if (!right) return nullptr;
      left = Binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  ExprNodePtr Conjunction() {
    ExprNodePtr left = Negation();
    while (left && Keyword() == ExprOp::kAnd) {
      Advance();
      ExprNodePtr right = Negation();
      if (!right) return nullptr;
      left = Binary(ExprOp::kAnd, std::move(left), std::move(right));
    }
    return left;
  }

  ExprNodePtr Negation() {
    // The operand is a comparison, not another negation, so NOT NOT a fails: the second NOT
    // reaches Name as an operator entry.
    if (IsOperator(ExprOp::kNot) || Keyword() == ExprOp::kNot) {
      Advance();
      ExprNodePtr operand = Comparison();
      if (!operand) return nullptr;
      return Checked(std::make_unique<UnaryNode>(ExprOp::kNot, std::move(operand)));
    }
    return Comparison();
  }

  // Consumes a relation of one or two tokens; kNone (consuming nothing) when none stands here.
  ExprOp Relation() {
    if (token_.token_class != TokenClass::kOperator) return ExprOp::kNone;
    // Relations arrive as separate one-character operator tokens and are paired here. A ~ not
    // followed by =, < or > gives kNone and consumes nothing, so 'a ~ b' fails later as leftover
    // text.
    const ExprToken next = PeekNext();
    const ExprOp second = next.token_class == TokenClass::kOperator ? next.op : ExprOp::kNone;
    ExprOp relation = ExprOp::kNone;
    bool two_tokens = true;
    switch (token_.op) {
      case ExprOp::kEqual:
        if (second == ExprOp::kLess) {
          relation = ExprOp::kLessEqual;
        } else if (second == ExprOp::kGreater) {
          relation = ExprOp::kGreaterEqual;
        } else {
          relation = ExprOp::kEqual;
          two_tokens = false;
        }
        break;
      case ExprOp::kLess:
        if (second == ExprOp::kGreater) {
          relation = ExprOp::kNotEqual;
        } else if (second == ExprOp::kEqual) {
          relation = ExprOp::kLessEqual;
        } else {
          relation = ExprOp::kLess;
          two_tokens = false;
        }
        break;
      case ExprOp::kGreater:
        if (second == ExprOp::kEqual) {
          relation = ExprOp::kGreaterEqual;
        } else {
          relation = ExprOp::kGreater;
          two_tokens = false;
        }
        break;
      case ExprOp::kNot:
        if (second == ExprOp::kEqual) relation = ExprOp::kNotEqual;
        if (second == ExprOp::kLess) relation = ExprOp::kGreaterEqual;  // not less
        if (second == ExprOp::kGreater) relation = ExprOp::kLessEqual;  // not greater
        break;
      default:
        break;
    }
    if (relation == ExprOp::kNone) return relation;
    Advance();
    if (two_tokens) Advance();
    return relation;
  }

  // Relations chain from the left: a < b < c builds (a < b) < c.
  ExprNodePtr Comparison() {
    ExprNodePtr left = Concatenation();
    while (left) {
      const ExprOp relation = Relation();
      if (relation == ExprOp::kNone) break;
      ExprNodePtr right = Concatenation();
      if (!right) return nullptr;
      left = Binary(relation, std::move(left), std::move(right));
    }
    return left;
  }

  // One left-associative level: operands from `operand`, operators from `ops`.
  template <typename Operand>
  ExprNodePtr LeftAssociative(Operand operand, std::initializer_list<ExprOp> ops) {
    // Operand is a pointer to a Parser method; the loop over ops just finds which listed operator
    // the current token is.
    ExprNodePtr left = (this->*operand)();
    while (left) {
      ExprOp found = ExprOp::kNone;
      for (ExprOp op : ops) {
        if (IsOperator(op)) found = op;
      }
      if (found == ExprOp::kNone) break;
      Advance();
      ExprNodePtr right = (this->*operand)();
      if (!right) return nullptr;
      left = Binary(found, std::move(left), std::move(right));
    }
    return left;
  }

  ExprNodePtr Concatenation() { return LeftAssociative(&Parser::Sum, {ExprOp::kConcatenate}); }
  ExprNodePtr Sum() { return LeftAssociative(&Parser::Product, {ExprOp::kAdd, ExprOp::kSubtract}); }
  ExprNodePtr Product() {
    return LeftAssociative(&Parser::Power, {ExprOp::kMultiply, ExprOp::kDivide, ExprOp::kModulus});
  }
  ExprNodePtr Power() { return LeftAssociative(&Parser::Unary, {ExprOp::kPower}); }

  // Unary signs sit inside the operands of ^, so -2^2 parses as (-2)^2 and 2^-1 is accepted. A '+'
  // is consumed and dropped; each '-' is counted, capped at kMaxExpressionDepth, then wrapped
  // around the primary: --x becomes Negate(Negate(x)).
  ExprNodePtr Unary() {
    int negations = 0;
    while (IsOperator(ExprOp::kSubtract) || IsOperator(ExprOp::kAdd)) {
      if (IsOperator(ExprOp::kSubtract) && ++negations > kMaxExpressionDepth) {
        return Fail(kErrorInvalidExpression);
      }
      Advance();
    }
    ExprNodePtr node = Primary();
    for (; node && negations > 0; --negations) {
      node = Checked(std::make_unique<UnaryNode>(ExprOp::kNegate, std::move(node)));
    }
    return node;
  }

  ExprNodePtr Primary() {
    switch (token_.token_class) {
      // Parentheses make no node: the inner tree is returned as is. No slice follows ')', so in
      // (a)[1] the '[' is left over and Run fails.
      case TokenClass::kOpenParen: {
        NestingGuard nesting(*this);
        if (nesting.TooDeep()) return Fail(kErrorInvalidExpression);
        Advance();
        ExprNodePtr inner = Expression();
        if (!inner) return nullptr;
        if (token_.token_class != TokenClass::kCloseParen) return Fail(kErrorInvalidExpression);
        Advance();
        return inner;
      }
      case TokenClass::kConstant: {
        ExprNodePtr constant;
        // Moving the text out of token_ is fine, as Advance overwrites token_ straight after.
        if (token_.is_string) {
          constant = std::make_unique<TextNode>(std::move(token_.text));
        } else {
          constant = std::make_unique<NumberNode>(std::move(token_.text));
        }
        Advance();
        return MaybeSlice(std::move(constant));
      }
      case TokenClass::kPicture: {
        // A picture takes no slice; a following '[' is left over.
        auto picture = std::make_unique<PictureNode>(std::move(token_.text));
        Advance();
        return picture;
      }
      case TokenClass::kName:
        return Name();
      default:
        return Fail(kErrorInvalidExpression);
    }
  }

  ExprNodePtr Name() {
    const BindEntry* entry = scopes_.Lookup(token_.text);
    // The name is kept for the caller, and the error position is the name's own token.
    if (!entry) {
      unbound_name_ = token_.text;
      return Fail(kErrorNoBind);
    }
    switch (entry->kind) {
      case BindKind::kVariable: {
        // Clone gives the node its own reference to the variable bound now, so later rebinding
        // does not change an already parsed tree.
        auto variable = std::make_unique<VariableNode>(entry->name, entry->variable->Clone());
        Advance();
        return MaybeSlice(std::move(variable));
      }
      case BindKind::kFunction:
        // A non-null function pointer marks a bound function; otherwise the entry is a built-in.
        if (entry->function != nullptr) return CallBound(*entry);
        return Call(*entry->builtin);
      case BindKind::kOperator:
        break;
    }
    // An operator keyword where an operand belongs, as in 'a AND AND b', fails here.
    return Fail(kErrorInvalidExpression);
  }

  ExprNodePtr Call(const BuiltinName& function) {
    std::vector<ExprNodePtr> args;
    if (!Arguments(function.min_args, function.max_args, args)) return nullptr;
    return Checked(std::make_unique<FunctionNode>(function, std::move(args)));
  }

  ExprNodePtr CallBound(const BindEntry& entry) {
    std::vector<ExprNodePtr> args;
    if (!Arguments(entry.function->min_args, entry.function->max_args, args)) return nullptr;
    return Checked(std::make_unique<BoundFunctionNode>(entry.name, entry.function, std::move(args)));
  }

  // The parenthesised arguments of a call whose name is the current token.
  bool Arguments(int min_args, int max_args, std::vector<ExprNodePtr>& args) {
    // Advance moves past the function name; parentheses are required even for no arguments, so a
    // bare function name fails.
    Advance();
    if (token_.token_class != TokenClass::kOpenParen) return Refuse(kErrorInvalidExpression);
    NestingGuard nesting(*this);
    if (nesting.TooDeep()) return Refuse(kErrorInvalidExpression);
    Advance();
    if (token_.token_class != TokenClass::kCloseParen) {
      while (true) {
        // The maximum is tested before each argument is parsed, so with max_args 2, f(a, b, c)
        // fails at the token c. A trailing comma fails inside Expression on ')'.
        if (static_cast<int>(args.size()) == max_args) {
          return Refuse(kErrorInvalidExpression);
        }
        ExprNodePtr arg = Expression();
        if (!arg) return false;
        args.push_back(std::move(arg));
        if (!IsOperator(ExprOp::kArgumentSeparator)) break;
        Advance();
      }
    }
    if (token_.token_class != TokenClass::kCloseParen) return Refuse(kErrorInvalidExpression);
    // The minimum can be checked only once ')' is reached; '()' gives zero arguments.
    if (static_cast<int>(args.size()) < min_args) return Refuse(kErrorInvalidExpression);
    Advance();
    return true;
  }

  ExprNodePtr MaybeSlice(ExprNodePtr base) {
    if (token_.token_class != TokenClass::kOpenBracket) return base;
    NestingGuard nesting(*this);
    if (nesting.TooDeep()) return Fail(kErrorInvalidExpression);
    Advance();
    // Each position is a full expression; last_ stays null when no ':' follows, making a
    // one-character slice.
    ExprNodePtr first = Expression();
    if (!first) return nullptr;
    ExprNodePtr last;
    if (IsOperator(ExprOp::kSliceSeparator)) {
      Advance();
      last = Expression();
      if (!last) return nullptr;
    }
    if (token_.token_class != TokenClass::kCloseBracket) return Fail(kErrorInvalidExpression);
    Advance();
    return Checked(std::make_unique<SliceNode>(std::move(base), std::move(first), std::move(last)));
  }

  ExprTokenizer tokenizer_;
  BindScopes& scopes_;
  ExprToken token_;
  int nesting_ = 0;
  int error_ = 0;
  std::size_t error_position_ = 0;
  std::string unbound_name_;
};

}  // namespace

// Each call builds a fresh Parser, so no state carries over between parses.
ParseResult ParseExpression(std::string_view text, BindScopes& scopes) {
  return Parser(text, scopes).Run();
}

}  // namespace ordilan
