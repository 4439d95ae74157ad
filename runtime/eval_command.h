#pragma once
// The ordilan-eval command, as a function so that it can be tested without a process:
//
//   ordilan-eval 'EXPR' [NAME=VALUE ...]
//
// Arguments are UTF-8 text; they are taken into Windows-1252 before anything is bound or evaluated
// (a character with no Windows-1252 form is refused, naming it), and the output is UTF-8 again.
// Each NAME is bound before evaluating: as a REAL when VALUE is numeric (NUMERIC), else as a
// STRING of VALUE's length in Windows-1252. The bindings live in a scope of their own that is
// dropped afterwards. The result is the first output line; when ERRORCODE is not 0 afterwards,
// "error N: TEXT" follows on a second line and the exit status is 1. Bad usage (no expression, an
// argument without '=', a name that cannot be bound) writes a message to `errors` and gives exit
// status 2.
#include <span>
#include <string>
#include <string_view>

namespace ordilan {

struct EvalCommandResult {
  int exit_status = 0;
  std::string output;  // for standard output, lines ended by '\n'
  std::string errors;  // for standard error
};

// `arguments` are the command's arguments without the program name.
EvalCommandResult RunEvalCommand(std::span<const std::string_view> arguments);

}  // namespace ordilan
