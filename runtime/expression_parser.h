#pragma once
// The expression grammar, lowest precedence first; every two-operand level is left-associative:
//
//   expression    conjunction { (OR | XOR) conjunction }
//   conjunction   negation { AND negation }
//   negation      [ ~ | NOT ] comparison
//   comparison    concatenation { relation concatenation }
//                 relation: = < > <> <= >= =< => ~= ~< (not less) ~> (not greater)
//   concatenation sum { & sum }
//   sum           product { (+ | -) product }
//   product       power { (* | / | %) power }
//   power         unary { ^ unary }
//   unary         { - | + } primary
//   primary       ( expression ) | constant [slice] | picture | function ( arguments )
//                 | bound name [slice]
//   arguments     expressions separated by ',', within the function's argument counts
//   slice         [ expression [ : expression ] ]
//
// Names are looked up while parsing, so a compiled tree reads the variables bound at that moment.
// Bad text never crashes the parser: nesting of (, [ and function calls is limited to
// kMaxExpressionNesting and the tree to kMaxExpressionDepth levels (a long chain of operators
// makes a deep tree), both failing as a parse error.
#include <string>
#include <string_view>

#include "runtime/bind_table.h"
#include "runtime/error_codes.h"
#include "runtime/expression_node.h"

namespace ordilan {

inline constexpr int kMaxExpressionNesting = 100;
inline constexpr int kMaxExpressionDepth = 1000;

struct ParseResult {
  ExprNodePtr root;          // null on failure
  int error = 0;             // 0, kErrorInvalidExpression or kErrorNoBind
  std::string unbound_name;  // the name that has no BIND (kErrorNoBind), as written
  std::size_t position = 0;  // offset of the token where parsing failed
};

// Parses `text` against `scopes`. Posts no error; the caller decides.
ParseResult ParseExpression(std::string_view text, BindScopes& scopes);

}  // namespace ordilan
