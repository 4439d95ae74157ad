// ordilan-eval: evaluates one expression of the language from the command line.
//
//   ordilan-eval 'EXPR' [NAME=VALUE ...]
//
// Each NAME is bound before evaluating: as a REAL when VALUE is numeric, else as a STRING of
// VALUE's length. The result is printed on the first line; when ERRORCODE is not 0 afterwards,
// "error N: TEXT" follows on a second line and the exit status is 1. Bad usage exits with 2.
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bind_table.h"
#include "runtime/decimal.h"
#include "runtime/error_state.h"
#include "runtime/evaluate.h"
#include "runtime/strings.h"
#include "runtime/value_ref.h"

namespace {

int Usage() {
  std::fputs("usage: ordilan-eval 'EXPRESSION' [NAME=VALUE ...]\n", stderr);
  return 2;
}

void PrintLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ordilan;
  if (argc < 2) return Usage();

  // The bound variables' storage; deques keep their addresses while growing.
  std::deque<std::string> texts;
  std::deque<double> reals;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return Usage();
    const std::string_view name = argument.substr(0, equals);
    const std::string_view value = argument.substr(equals + 1);
    std::unique_ptr<ValueRef> variable;
    if (Numeric(value)) {
      reals.push_back(Decimal::FromText(value).ToDouble());
      variable = MakeValueRef(TypeCode::kReal, &reals.back(), sizeof(double));
    } else {
      texts.emplace_back(value);
      variable = MakeValueRef(TypeCode::kString, texts.back().data(), texts.back().size());
    }
    if (!variable || CutBindName(name) != name || !BIND(name, *variable)) {
      std::fprintf(stderr, "ordilan-eval: cannot bind the name '%.*s'\n",
                   static_cast<int>(name.size()), name.data());
      return 2;
    }
  }

  const std::string result = EVALUATE(argv[1]);
  PrintLine(result);
  if (ErrorCode() != 0) {
    PrintLine("error " + std::to_string(ErrorCode()) + ": " + ErrorText());
    return 1;
  }
  return 0;
}
