#include "runtime/bind_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "runtime/evaluate.h"

namespace ordilan {
namespace {

std::unique_ptr<ValueRef> LongRef(std::int32_t& value) {
  return MakeValueRef(TypeCode::kLong, &value, sizeof value);
}

TEST(BindTable, BuiltinsInEntryOrderWithKeywords) {
  std::vector<std::string> names;
  for (const BuiltinName& entry : BuiltinNames()) names.emplace_back(entry.name);
  const std::vector<std::string> expected = {
      "INT",   "CENTER", "ASIN",    "AGE",      "ABS",    "ACOS",   "ALL",      "AND",    "BOR",
      "ATAN",  "BAND",   "BSHIFT",  "BXOR",     "DAY",    "CLOCK",  "CHOOSE",   "CHR",    "CLIP",
      "COS",   "DATE",   "INRANGE", "DEFORMAT", "FORMAT", "GETINI", "INSTRING", "RANDOM", "LOWER",
      "LOG10", "LEFT",   "LEN",     "LOGE",     "NOT",    "MATCH",  "MEMORY",   "MONTH",  "NUMERIC",
      "OR",    "TAN",    "SIN",     "RIGHT",    "ROUND",  "SQRT",   "SUB",      "VAL",    "TODAY",
      "UPPER", "XOR",    "YEAR",    "NULL",     "INLIST"};
  EXPECT_EQ(names, expected);

  struct Row {
    const char* name;
    int id;
    int max_args;
    ExprKind result;
  };
  const Row rows[] = {{"INT", 19, 1, ExprKind::kInteger},    {"AGE", 41, 2, ExprKind::kString},
                      {"CHOOSE", 42, 25, ExprKind::kString}, {"INLIST", 43, 25, ExprKind::kInteger},
                      {"ROUND", 23, 2, ExprKind::kReal},     {"GETINI", 44, 4, ExprKind::kString},
                      {"MEMORY", 1, 1, ExprKind::kInteger},  {"NULL", 46, 1, ExprKind::kInteger}};
  BindTable table;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const BindEntry* entry = table.Find(row.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, BindKind::kFunction);
    EXPECT_EQ(static_cast<int>(entry->builtin->id), row.id);
    EXPECT_EQ(entry->builtin->max_args, row.max_args);
    EXPECT_EQ(entry->builtin->result, row.result);
    EXPECT_EQ(entry->builtin->flag, 0);
  }
  EXPECT_EQ(table.Find("xor")->kind, BindKind::kOperator);
  EXPECT_EQ(table.Find("xor")->builtin->op, ExprOp::kXor);
}

TEST(BindTable, NameCutting) {
  const struct {
    const char* given;
    const char* bound;
  } cases[] = {
      {"DAT:COMPANY", "DAT:COMPANY"},
      {"Total  ", "Total"},
      {"  Lead", "Lead"},
      {"Name$ and more", "Name$"},
      {"Count##", "Count#"},
      {"Quote\"x", "Quote\""},
      {"A-B", "A"},
      {"?Prompt", "?Prompt"},
      {"9Lives", ""},
      {"", ""},
      {"-x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutBindName(c.given), c.bound) << c.given;
  const std::string long_name(150, 'N');
  EXPECT_EQ(CutBindName(long_name), std::string(100, 'N'));
}

TEST(BindTable, BindFindUnbindClear) {
  std::int32_t value = 5;
  BindTable table;
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(table.Bind("Amount", *LongRef(value)));
  EXPECT_EQ(table.size(), BuiltinNames().size() + 1);  // the built-ins came first

  const BindEntry* entry = table.Find("AMOUNT");  // names match without regard to case
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, BindKind::kVariable);
  EXPECT_EQ(entry->name, "Amount");
  value = 9;
  EXPECT_EQ(entry->variable->GetLong(), 9);  // a reference to the variable, not a copy

  EXPECT_FALSE(table.Bind("and", *LongRef(value)));  // keywords cannot be bound
  EXPECT_FALSE(table.Bind("", *LongRef(value)));

  // Binding a function's name hides the function; unbinding brings it back.
  EXPECT_TRUE(table.Bind("Day", *LongRef(value)));
  EXPECT_EQ(table.Find("DAY")->kind, BindKind::kVariable);
  EXPECT_TRUE(table.Unbind("day"));
  EXPECT_EQ(table.Find("DAY")->kind, BindKind::kFunction);
  EXPECT_FALSE(table.Unbind("DAY"));  // a function is not a bound variable
  EXPECT_TRUE(table.Unbind("amount"));
  EXPECT_EQ(table.Find("AMOUNT"), nullptr);

  table.Clear();
  EXPECT_TRUE(table.empty());
  EXPECT_NE(table.Find("UPPER"), nullptr);  // built-ins come back on the next use
}

// Joins its texts with '+': shows each argument arrives as a text, in order.
std::shared_ptr<const BoundFunction> JoinFunction(int min_args, int max_args) {
  return std::make_shared<const BoundFunction>(BoundFunction{
      .min_args = min_args,
      .max_args = max_args,
      .call =
          [](std::span<const std::string> args) {
            std::string joined;
            for (const std::string& arg : args) joined += (joined.empty() ? "" : "+") + arg;
            return joined;
          },
  });
}

TEST(BindTable, BoundFunctionsAreCalledWithTextArguments) {
  PUSHSCOPE(false);
  ASSERT_TRUE(BindFunction("Join", JoinFunction(1, 3)));
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"JOIN('a')", "a"},
      {"join('a', 2 + 3, 'c')", "a+5+c"},
      {"JOIN('x') & 'y'", "xy"},
      {"JOIN(JOIN('a', 'b'), 'c')", "a+b+c"},
      {"JOIN('7') + 1", "8"},  // read as a number where a number is needed
      {"JOIN()", ""},          // fewer arguments than it takes: no parse
      {"JOIN('a','b','c','d')", ""},  // more: no parse
      {"JOIN", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EVALUATE(c.expression), c.result) << c.expression;

  CompiledExpression printed;
  ASSERT_EQ(printed.Compile("join('a',1)"), 0);
  EXPECT_EQ(printed.ExpressionText(), "Join('a', 1)");

  // A compiled call keeps its function after the name is gone.
  EXPECT_TRUE(UNBIND("join"));
  EXPECT_EQ(printed.EvaluateText(), "a+1");
  EXPECT_EQ(EVALUATE("JOIN('a')"), "");
  EXPECT_EQ(ErrorCode(), 801);
  EXPECT_EQ(POPSCOPE(), 0);
}

TEST(BindTable, BoundFunctionsReplaceAndRestoreLikeVariables) {
  BindTable table;
  EXPECT_FALSE(table.BindFunction("OR", JoinFunction(1, 1)));  // keywords cannot be bound
  EXPECT_FALSE(table.BindFunction("F", nullptr));
  EXPECT_FALSE(table.BindFunction("F", JoinFunction(2, 1)));  // no count of arguments fits
  EXPECT_FALSE(table.BindFunction("F", std::make_shared<const BoundFunction>()));  // nothing to call

  ASSERT_TRUE(table.BindFunction("Upper", JoinFunction(1, 1)));
  EXPECT_NE(table.Find("UPPER")->function, nullptr);
  EXPECT_EQ(table.Find("UPPER")->builtin, nullptr);
  EXPECT_TRUE(table.Unbind("UPPER"));
  EXPECT_EQ(table.Find("UPPER")->builtin->id, FunctionId::kUpper);  // the built-in is back
  EXPECT_FALSE(table.Unbind("UPPER"));
}

TEST(BindScopes, PushedScopesSeeOuterNamesUnlessIsolated) {
  std::int32_t outer = 1;
  std::int32_t inner = 2;
  BindScopes scopes;
  ASSERT_TRUE(scopes.Current().Bind("OUTER", *LongRef(outer)));
  ASSERT_TRUE(scopes.Current().Bind("SHARED", *LongRef(outer)));

  scopes.Push(true);
  EXPECT_EQ(scopes.saved_count(), 1u);
  ASSERT_TRUE(scopes.Current().Bind("SHARED", *LongRef(inner)));
  EXPECT_EQ(scopes.Lookup("OUTER")->variable->GetLong(), 1);   // falls through
  EXPECT_EQ(scopes.Lookup("SHARED")->variable->GetLong(), 2);  // the inner binding wins

  scopes.Push(false);  // isolated: only its own names and the built-ins
  EXPECT_EQ(scopes.Lookup("OUTER"), nullptr);
  EXPECT_EQ(scopes.Lookup("SHARED"), nullptr);
  EXPECT_NE(scopes.Lookup("UPPER"), nullptr);

  scopes.Push(true);  // sees the isolated scope, but not beyond it
  EXPECT_EQ(scopes.Lookup("OUTER"), nullptr);

  ASSERT_TRUE(scopes.Pop());
  ASSERT_TRUE(scopes.Pop());
  EXPECT_EQ(scopes.Lookup("SHARED")->variable->GetLong(), 2);
  ASSERT_TRUE(scopes.Pop());
  EXPECT_EQ(scopes.Lookup("SHARED")->variable->GetLong(), 1);  // the saved table is back
  EXPECT_FALSE(scopes.Pop());
  EXPECT_EQ(scopes.Lookup("OUTER")->variable->GetLong(), 1);  // a failed pop changes nothing
}

TEST(BindScopes, ProcessWideStatements) {
  std::int32_t value = 42;
  PUSHSCOPE(false);
  EXPECT_TRUE(BIND("Answer  ", *LongRef(value)));
  EXPECT_EQ(EVALUATE("answer + 1"), "43");
  PUSHSCOPE();
  EXPECT_EQ(EVALUATE("ANSWER"), "42");
  ClearBindTable();  // clears the inner table only
  EXPECT_EQ(EVALUATE("ANSWER"), "42");
  EXPECT_EQ(POPSCOPE(), 0);
  EXPECT_TRUE(UNBIND("Answer"));
  EXPECT_EQ(EVALUATE("ANSWER"), "");
  EXPECT_EQ(ErrorCode(), 801);
  EXPECT_EQ(POPSCOPE(), 0);

  ClearError();
  EXPECT_EQ(POPSCOPE(), 802);  // no matching PUSHSCOPE
  EXPECT_EQ(ErrorCode(), 802);
  EXPECT_EQ(ErrorText(), "Mismatched PUSHSCOPE/POPSCOPE");
}

}  // namespace
}  // namespace ordilan
