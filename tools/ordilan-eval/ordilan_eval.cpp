// ordilan-eval: evaluates one expression of the language from the command line.
//
//   ordilan-eval 'EXPR' [NAME=VALUE ...]
//
// The behaviour (bindings, output lines, exit status) is RunEvalCommand's, runtime/eval_command.h.
#include <cstdio>
#include <string_view>
#include <vector>

#include "runtime/eval_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ordilan::EvalCommandResult result = ordilan::RunEvalCommand(arguments);
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  std::fwrite(result.errors.data(), 1, result.errors.size(), stderr);
  return result.exit_status;
}
