#include "runtime/eval_command.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "runtime/evaluate.h"

namespace ordilan {
namespace {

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
  EXPECT_EQ(result.output, "\nerror 801: No BIND on variable (X)\n");
  result = RunCommand({"(1"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, "\nerror 800: Invalid expression for EVALUATE\n");
}

TEST(EvalCommand, BadUsageGivesStatusTwo) {
  EXPECT_EQ(RunCommand({}).exit_status, 2);
  EXPECT_EQ(RunCommand({"1", "NOEQUALS"}).exit_status, 2);
  const EvalCommandResult result = RunCommand({"1", "A-B=1"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "ordilan-eval: cannot bind the name 'A-B'\n");
  EXPECT_EQ(RunCommand({"1", "AND=1"}).exit_status, 2);
}

TEST(EvalCommand, BindingsDoNotOutliveTheCommand) {
  ASSERT_EQ(RunCommand({"N", "N=1"}).exit_status, 0);
  EXPECT_EQ(EVALUATE("N"), "");  // the command's scope is gone
}

}  // namespace
}  // namespace ordilan
