/*
 * Runs one ordilan-eval command. Every argument is converted from UTF-8 to Windows-1252 first,
 * then the NAME=VALUE arguments are bound in a scope owned by CommandBindings. The expression is
 * then evaluated through EVALUATE, and the result and any posted error are turned back into UTF-8.
 * Usage problems return status 2 with only the errors text set.
 */
#include "runtime/eval_command.h"

#include <deque>
#include <memory>
#include <vector>

#include "runtime/bind_table.h"
#include "runtime/decimal.h"
#include "runtime/error_state.h"
#include "runtime/evaluate.h"
#include "runtime/strings.h"
#include "runtime/utf8_text.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

constexpr std::string_view kUsage = "usage: ordilan-eval 'EXPRESSION' [NAME=VALUE ...]\n";

EvalCommandResult UsageError(std::string message) {
  EvalCommandResult result;
  result.exit_status = 2;
  result.errors = std::move(message);
  return result;
}

// The variables bound for one command, in a scope that is dropped with this object.
class CommandBindings {
 public:
  // The scope is pushed on construction and popped in the destructor, so every return after the
  // bindings are made drops them.
  CommandBindings() { PUSHSCOPE(true); }
  ~CommandBindings() { (void)POPSCOPE(); }
  CommandBindings(const CommandBindings&) = delete;
  CommandBindings& operator=(const CommandBindings&) = delete;

  bool Bind(std::string_view name, std::string_view value) {
    // CutBindName must keep the whole name, so a name such as "A-B", or an empty one, is refused.
    if (name.empty() || CutBindName(name) != name) return false;
    std::unique_ptr<ValueRef> variable;
    // A numeric value such as "007" is bound as the REAL 7, which is why "N & '|'" prints "7|".
    if (Numeric(value)) {
      reals_.push_back(Decimal::FromText(value).ToDouble());
      variable = MakeValueRef(TypeCode::kReal, &reals_.back(), sizeof(double));
    } else {
      texts_.emplace_back(value);
      variable = MakeValueRef(TypeCode::kString, texts_.back().data(), texts_.back().size());
    }
    return variable && BIND(name, *variable);
  }

 private:
  // Deques keep the variables' addresses while they grow.
  std::deque<std::string> texts_;
  std::deque<double> reals_;
};

}  // namespace

EvalCommandResult RunEvalCommand(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return UsageError(std::string(kUsage));
  // Every argument is taken in before anything is bound, so a refused one changes nothing.
  std::vector<std::string> ansi;
  for (std::string_view argument : arguments) {
    AnsiFromUtf8 in = Utf8ToAnsi(argument);
    if (in.malformed) return UsageError("ordilan-eval: an argument is not UTF-8 text\n");
    if (!in.refused.empty()) {
      return UsageError("ordilan-eval: " + NoAnsiFormMessage(in.refused.front()) + "\n");
    }
    ansi.push_back(std::move(in.text));
  }
  CommandBindings bindings;
  // Index 0 is the expression and the rest are bindings. Only the first '=' splits, so "S=a=b"
  // binds "a=b".
  for (std::size_t i = 1; i < ansi.size(); ++i) {
    const std::string_view argument = ansi[i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return UsageError(std::string(kUsage));
    const std::string_view name = argument.substr(0, equals);
    if (!bindings.Bind(name, argument.substr(equals + 1))) {
      return UsageError("ordilan-eval: cannot bind the name '" + AnsiToUtf8(name) + "'\n");
    }
  }
  EvalCommandResult result;
  result.output = AnsiToUtf8(EVALUATE(ansi[0])) + "\n";
  // Compile cleared ERRORCODE before parsing, so a non-zero code here came from this expression.
  if (ErrorCode() != 0) {
    result.output += "error " + std::to_string(ErrorCode()) + ": " + AnsiToUtf8(ErrorText()) + "\n";
    result.exit_status = 1;
  }
  return result;
}

}  // namespace ordilan
