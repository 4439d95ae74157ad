// The ORDER list of a VIEW, as assigned at run time: any bytes must split into components without
// surrounding blanks, no more components than the text has commas plus one, and a text of blanks
// only must give none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/view/order_list.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto components = ordilan::view::ParseOrderList(text);
  std::size_t commas = 0;
  bool only_blanks = true;
  for (char c : text) {
    if (c == ',') ++commas;
    if (!IsBlank(c)) only_blanks = false;
  }
  Check(components.size() <= commas + 1);
  Check(only_blanks == components.empty());
  std::size_t length = 0;
  for (const auto& component : components) {
    const std::string_view expression = component.expression;
    Check(expression.empty() || (!IsBlank(expression.front()) && !IsBlank(expression.back())));
    length += expression.size();
  }
  Check(length <= text.size());
  return 0;
}
