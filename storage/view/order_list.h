#pragma once
// The ORDER list of a VIEW: comma-separated expressions, each with an optional leading "-"
// (descending) or "+" (ascending) sign. Blanks and tabs around a component are skipped. The text
// comes from declarations and from property assignments (7CE6h) made at run time, so the parser
// takes any bytes: an empty component is kept (it fails later, when compiled).
#include <string>
#include <string_view>
#include <vector>

namespace ordilan::view {

struct OrderComponentText {
  std::string expression;  // without the sign and the surrounding blanks
  bool descending = false;
};

// Splits `order` into its components. An empty or all-blank text gives none. Commas inside
// quoted strings ('a,b') and inside parentheses do not split.
std::vector<OrderComponentText> ParseOrderList(std::string_view order);

}  // namespace ordilan::view
