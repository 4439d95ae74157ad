/*
 * A table test of ParseOrderList. Each text's components are compared, as expression and
 * descending pairs, with the expected list. The cases cover signs, blanks and tabs, commas inside
 * quotes and parentheses, a doubled quote, empty components and an unclosed parenthesis.
 */
#include "storage/view/order_list.h"

#include <gtest/gtest.h>

namespace ordilan::view {
namespace {

TEST(OrderListTest, SplitsSignsAndBlanks) {
  const struct {
    const char* text;
    std::vector<std::pair<std::string, bool>> components;  // expression, descending
  } cases[] = {
      {"-DAT:COMPANY,+DAT:PAYRATE", {{"DAT:COMPANY", true}, {"DAT:PAYRATE", false}}},
      {" \t- UPPER(DAT:COMPANY) \t, DAT:ID", {{"UPPER(DAT:COMPANY)", true}, {"DAT:ID", false}}},
      {"SUB(DAT:NAME,1,3), -'a,b'", {{"SUB(DAT:NAME,1,3)", false}, {"'a,b'", true}}},
      {"'it''s,x'", {{"'it''s,x'", false}}},
      {"", {}},
      {" \t ", {}},
      {"A,,B", {{"A", false}, {"", false}, {"B", false}}},
      {"A,", {{"A", false}, {"", false}}},
      {"-", {{"", true}}},
      {"((A,B)", {{"((A,B)", false}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& component : ParseOrderList(c.text)) {
      got.emplace_back(component.expression, component.descending);
    }
    EXPECT_EQ(got, c.components) << c.text;
  }
}

}  // namespace
}  // namespace ordilan::view
