#pragma once
// A call of a built-in function in a parsed expression.
//
// Arguments the caller leaves out take these defaults:
//   AGE(birth [, base = TODAY()])          CENTER/LEFT/RIGHT(text [, width = the text's length])
//   ALL(text [, length = 255])             SUB(text, start [, length = the rest of the text])
//   INSTRING(sub, text [, step = 1 [, start = 1]])
//   DEFORMAT(text [, picture]): without a picture, the number the text shows (its digits, the
//                              first decimal point and a minus sign)
//   GETINI(section, key [, default = '' [, file = the user profile]])
//   MATCH(text, pattern [, mode = 0])      MEMORY([n])
// Meanings beyond the string, picture and date functions (whose rules live in strings.h,
// picture.h and dates.h):
//   CHOOSE(n, v1, ..., vk)  vn; the last value when n is outside 1..k.
//   CHOOSE(condition, a, b) a when the condition (a comparison or logical operator) is true, else
//                           b; CHOOSE(x) alone is 1 when x is true, else 0.
//   INLIST(v, a, b, ...)    the position of the first item that compares equal to v, else 0.
//   INRANGE(v, low, high)   1 when low <= v <= high by the comparison rule.
//   MATCH(text, pattern, mode) 1 or 0; modes: 0 wildcards (* any run, ? any character),
//                           1 extended regular expression, 2 sound-alike (Soundex codes equal),
//                           3 plain equality; add 16 to ignore case. Trailing blanks of text and
//                           pattern never count. A regular expression longer than 256 characters
//                           or with back-references or {} bounds does not match (their cost can
//                           explode).
//   ROUND(x, step)          x rounded half away from zero to a multiple of step (0.01, 1, 100).
//   INT(x)                  truncated toward zero.   ABS, SQRT, LOGE, LOG10, SIN ... (radians).
//   BAND, BOR, BXOR         bitwise on the 32-bit patterns.
//   BSHIFT(x, n)            the 32-bit pattern of x shifted left by n, or right by -n (zeros come
//                           in); 0 once the shift reaches 32.
//   VAL(text)               the character code of the first character (0 for an empty text).
//   CHR(n)                  the one-character text of code n (modulo 256).
//   LEN(text)               the length, trailing blanks included.
//   RANDOM(low, high)       a random integer in low..high (either order).
//   MEMORY(n)               the free physical memory in bytes, at most 2147483647.
//   NULL(x)                 0: no value in this system has a null state (fixed-length fields
//                           always hold a value); an SQL driver gets "x IS NULL " instead.
#include <memory>
#include <string>
#include <vector>

#include "runtime/expression_builtins.h"
#include "runtime/expression_node.h"

namespace ordilan {

class PictureCall;
class RegexMatcher;
struct BoundFunction;

class FunctionNode final : public ExprNode {
 public:
  FunctionNode(const BuiltinName& function, std::vector<ExprNodePtr> args);
  ~FunctionNode() override;

  ExprKind Kind() const override { return function_.result; }
  std::int32_t EvalLong() const override;
  double EvalReal() const override;
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;

  FunctionId id() const { return function_.id; }
  const std::vector<ExprNodePtr>& args() const { return args_; }

 private:
  std::int32_t LongResult() const;
  double RealResult() const;
  std::string TextResult() const;
  // Width-like argument `index` (LEFT's width, ALL's length), bounded by kMaxTextLength; `absent`
  // when the call leaves it out.
  int SizeArgument(std::size_t index, int absent) const;
  const ExprNode& Chosen() const;  // CHOOSE's pick
  std::int32_t Match() const;
  std::string Deformat() const;

  const BuiltinName& function_;
  std::vector<ExprNodePtr> args_;
  bool choose_by_condition_ = false;
  mutable std::unique_ptr<PictureCall> picture_;  // FORMAT and DEFORMAT
  mutable std::unique_ptr<RegexMatcher> regex_;   // MATCH in mode 1
};

// A call of a function the program bound (bind_table.h): its arguments read as texts, its result
// a text, cut at kMaxTextLength.
class BoundFunctionNode final : public ExprNode {
 public:
  BoundFunctionNode(std::string name, std::shared_ptr<const BoundFunction> function,
                    std::vector<ExprNodePtr> args);
  ~BoundFunctionNode() override;

  ExprKind Kind() const override { return ExprKind::kString; }
  std::int32_t EvalLong() const override;
  double EvalReal() const override;
  std::string EvalText() const override;
  void Print(std::string& out, PrintStyle style) const override;

  // The function this call runs: the one bound under its name when the expression was compiled.
  const BoundFunction* function() const { return function_.get(); }
  const std::vector<ExprNodePtr>& args() const { return args_; }

 private:
  std::string name_;
  std::shared_ptr<const BoundFunction> function_;  // kept alive while this call may run
  std::vector<ExprNodePtr> args_;
};

}  // namespace ordilan
