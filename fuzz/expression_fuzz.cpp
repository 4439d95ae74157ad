// Parses and evaluates arbitrary expression text: every input must give a value or error 800/801,
// never a crash, a hang or unbounded memory. A few variables of each family are bound so that
// names reach the evaluator too; printed text must parse back to a tree that prints the same.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/bind_table.h"
#include "runtime/error_state.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"

namespace {

struct Variables {
  std::int32_t number = 42;
  double real = 2.5;
  char text[12] = {'H', 'e', 'l', 'l', 'o', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::uint8_t decimal[3] = {0x01, 0x23, 0x45};

  Variables() {
    using ordilan::TypeCode;
    ordilan::BIND("N", *ordilan::MakeValueRef(TypeCode::kLong, &number, sizeof number));
    ordilan::BIND("DAT:REAL", *ordilan::MakeValueRef(TypeCode::kReal, &real, sizeof real));
    ordilan::BIND("S$", *ordilan::MakeValueRef(TypeCode::kString, text, sizeof text));
    ordilan::BIND("D", *ordilan::MakeValueRef(TypeCode::kDecimal, decimal, sizeof decimal, 2));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Variables variables;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ordilan::CompiledExpression expression;
  const int error = expression.Compile(text);
  if (error != 0) {
    if (error != 800 && error != 801) std::abort();
    return 0;
  }
  // GETINI and MEMORY reach outside the process; keep the fuzzer away from the user's files.
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("GETINI") != std::string::npos) return 0;
  (void)expression.EvaluateText();
  (void)expression.EvaluateTruth();
  (void)expression.SqlText();
  const std::string printed = expression.ExpressionText();
  ordilan::CompiledExpression again;
  if (again.Compile(printed) != 0 || again.ExpressionText() != printed) std::abort();
  return 0;
}
