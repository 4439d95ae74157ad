/*
 * Runs RunEvalCommand in-process and checks exit status, output and error text. The cases cover
 * plain results, bindings, evaluation errors, bad usage and the UTF-8 to Windows-1252 round trip.
 * A last test checks that bound names are gone after the command returns.
 */
#include "runtime/eval_command.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "runtime/evaluate.h"

namespace ordilan {
namespace {

// Takes a vector so cases can pass brace lists; it converts to the span the command expects.
EvalCommandResult RunCommand(std::vector<std::string_view> arguments) {
  return RunEvalCommand(arguments);
}

TEST(EvalCommand, PrintsTheResultAndBindsNumbersAsRealsAndOtherTextsAsStrings) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* output;
  } cases[] = {
      {{"1 + 2 * 3"}, "7\n"},
      {{"N * 2", "N=2.5"}, "5\n"},
      {{"N & '|'", "N=007"}, "7|\n"},                    // numeric: a REAL
      {{"S & '|'", "S=Hello world"}, "Hello world|\n"},  // a STRING of its own length
      {{"LEN(S)", "S="}, "0\n"},
      {{"UPPER(DAT:COMPANY) >= 'M'", "DAT:COMPANY=mega"}, "1\n"},
      {{"A = B", "A=x", "B=x  "}, "1\n"},
      {{"'It''s'"}, "It's\n"},
  };
  // The rows show that "007" is bound as a REAL and prints 7, and that "S=" binds an empty STRING.
  // They also show that A = B is true although B carries two trailing blanks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const EvalCommandResult result = RunCommand(c.arguments);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
  }
}

TEST(EvalCommand, ErrorsFollowOnASecondLineWithStatusOne) {
  EvalCommandResult result = RunCommand({"X + 1"});
  EXPECT_EQ(result.exit_status, 1);
  // The first line is empty because EVALUATE gives "" after an error. The 801 text carries the
  // unbound name in parentheses.
  EXPECT_EQ(result.output, "\nerror 801: No BIND on variable (X)\n");
  result = RunCommand({"(1"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, "\nerror 800: Invalid expression for EVALUATE\n");
}

TEST(EvalCommand, BadUsageGivesStatusTwo) {
  EXPECT_EQ(RunCommand({}).exit_status, 2);
  // "NOEQUALS" has no '=', so it fails before any binding is tried.
  EXPECT_EQ(RunCommand({"1", "NOEQUALS"}).exit_status, 2);
  const EvalCommandResult result = RunCommand({"1", "A-B=1"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "ordilan-eval: cannot bind the name 'A-B'\n");
  // "AND" is refused by Bind like "A-B", giving status 2.
  EXPECT_EQ(RunCommand({"1", "AND=1"}).exit_status, 2);
}

// At a UTF-8 terminal: characters count once, come out whole, and one with no Windows-1252 form
// is refused by name before anything is evaluated.
TEST(EvalCommand, TextIsUtf8OutsideAndWindows1252Inside) {
  const struct {
    std::vector<std::string_view> arguments;
    int exit_status;
    const char* output;
    const char* errors;
  } cases[] = {
      {{"LEN('\xC3\xA9')"}, 0, "1\n", ""},
      {{"SUB('Caf\xC3\xA9',4,1)"}, 0, "\xC3\xA9\n", ""},
      {{"LEN(S) & S",
        "S=\xE2\x82\xAC"
        "5"},
       0,
       "2\xE2\x82\xAC"
       "5\n",
       ""},
      {{"SUB(S,3,1)", "S=na\xC3\xAFve"}, 0, "\xC3\xAF\n", ""},
      {{"'\xCE\xA9'"}, 2, "", "ordilan-eval: \"\xCE\xA9\" has no Windows-1252 form (U+03A9)\n"},
      {{"S", "S=\xE2\x86\x92"},
       2,
       "",
       "ordilan-eval: \"\xE2\x86\x92\" has no Windows-1252 form (U+2192)\n"},
      {{"'caf\xE9'"}, 2, "", "ordilan-eval: an argument is not UTF-8 text\n"},
  };
  // Refused rows stop before binding or evaluating, so their output stays empty. A byte sequence
  // that is not UTF-8 gets the general message rather than a named character.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const EvalCommandResult result = RunCommand(c.arguments);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(EvalCommand, BindingsDoNotOutliveTheCommand) {
  ASSERT_EQ(RunCommand({"N", "N=1"}).exit_status, 0);
  // The unbound name now gives "", as any name with no binding does.
  EXPECT_EQ(EVALUATE("N"), "");  // the command's scope is gone
}

}  // namespace
}  // namespace ordilan
