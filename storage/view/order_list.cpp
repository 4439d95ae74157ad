/*
 * Splits an ORDER text at commas that are outside quotes and parentheses, trims blanks and tabs
 * from each part, and turns one leading sign into the descending flag. Each component is found by
 * one left-to-right scan from where the last one ended.
 */
#include "storage/view/order_list.h"

namespace ordilan::view {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The end of the component starting at `from`: the next comma outside quotes and parentheses.
std::size_t ComponentEnd(std::string_view order, std::size_t from) {
  bool quoted = false;
  int depth = 0;
  for (std::size_t i = from; i < order.size(); ++i) {
    const char c = order[i];
    if (c == '\'') {
      quoted = !quoted;  // a doubled quote toggles twice and stays inside
    } else if (!quoted && c == '(') {
      ++depth;
    } else if (!quoted && c == ')' && depth > 0) {
      --depth;
    } else if (!quoted && depth == 0 && c == ',') {
      return i;
    }
  }
  // With no splitting comma the component runs to the end; an unclosed quote or '(' therefore
  // takes in the rest, as in "((A,B)".
  return order.size();
}

}  // namespace

std::vector<OrderComponentText> ParseOrderList(std::string_view order) {
  std::vector<OrderComponentText> components;
  // Only an all-blank text gives no components; "A," gives "A" and then an empty last component.
  if (TrimBlanks(order).empty()) return components;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = ComponentEnd(order, start);
    std::string_view part = TrimBlanks(order.substr(start, end - start));
    OrderComponentText component;
    if (!part.empty() && (part.front() == '-' || part.front() == '+')) {
      component.descending = part.front() == '-';
      part = TrimBlanks(part.substr(1));
    }
    component.expression = std::string(part);
    components.push_back(std::move(component));
    // For "A," the first end is 1 and start becomes 2; the next ComponentEnd returns 2, an empty
    // part is pushed, and end >= size stops the loop.
    if (end >= order.size()) break;
    start = end + 1;
  }
  return components;
}

}  // namespace ordilan::view
