/*
 * Checks EVALUATE and CompiledExpression against expected texts: operator precedence, relations,
 * constants and slices, truth and overflow rules, parse and binding errors with their codes, size
 * bounds, bound variables read afresh at each evaluation, and printing back as expression text and
 * as an SQL condition. Most tests use the EvaluateTest fixture, which pushes a scope before each
 * test and pops it after. Table-driven cases go through ExpectResults, which also requires
 * ERRORCODE to be 0 after each success. The error tests instead read ErrorCode and ErrorText right
 * after the failing call.
 */
#include "runtime/evaluate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/error_state.h"
#include "runtime/expression_nodes.h"

namespace ordilan {
namespace {

// Every test binds in a scope of its own and leaves the process's scopes as it found them.
class EvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override { PUSHSCOPE(false); }
  // A POPSCOPE result other than 0 fails the test after its body has run.
  void TearDown() override { EXPECT_EQ(POPSCOPE(), 0); }
};

// One row of a table test: an expression and the exact text expected back. In most tests that text
// is EVALUATE's result; in the print tests it is the printed form.
struct Case {
  const char* expression;
  const char* result;
};

// Checks each case in [begin, end) in turn. SCOPED_TRACE labels any failure with the expression.
// The ERRORCODE check catches a call that returns the right text but still posts an error.
void ExpectResults(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->expression);
    EXPECT_EQ(EVALUATE(c->expression), c->result);
    EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  }
}

TEST_F(EvaluateTest, PrecedenceAndAssociativity) {
  // Worked readings: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64, not 2 ^ 9; -2 ^ 2 is (-2) ^ 2 = 4; -7 % 3
  // keeps the dividend's sign, giving -1; 'n' & 1 + 2 adds first, so the text joins 3; 0 OR 1 XOR
  // 1 is (0 OR 1) XOR 1 = 0.
  const Case cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"2 ^ 3 ^ 2", "64"},  // left-associative
      {"-2 ^ 2", "4"},      // the unary minus binds tighter than ^
      {"2 ^ -1", "0.5"},
      {"--3", "3"},
      {"+-+3", "-3"},
      {"10 - 4 - 3", "3"},
      {"100 / 10 / 5", "2"},
      {"7 / 2", "3.5"},
      {"7 % 3", "1"},
      {"-7 % 3", "-1"},
      {"2 * 3 % 4", "2"},
      {"'a' & 'b' = 'ab'", "1"},  // & binds tighter than =
      {"'n' & 1 + 2", "n3"},
      {"NOT 1 = 2", "1"},  // NOT applies to the whole comparison
      {"~1 = 1", "0"},
      {"1 = 1 OR 1 = 2 AND 0", "1"},  // (1 = 1) OR ((1 = 2) AND 0)
      {"(1 = 1 OR 1 = 2) AND 0", "0"},
      {"1 XOR 1", "0"},
      {"1 XOR 0 OR 0", "1"},
      {"0 OR 1 XOR 1", "0"},  // left to right on one level
      {"1 < 2 = 1", "1"},     // comparisons chain left to right
      {"1.5 * 2 = 3", "1"},
  };
  ExpectResults(std::begin(cases), std::end(cases));
}

TEST_F(EvaluateTest, Relations) {
  // ~< reads as not less and ~> as not greater, so 3 ~< 2 and 2 ~> 2 both hold. 2147483647 + 1
  // exceeds 2147483647 because the sum is not wrapped to 32 bits.
  const Case cases[] = {
      {"3 ~< 2", "1"},
      {"2 ~< 3", "0"},
      {"3 ~> 2", "0"},
      {"2 ~> 2", "1"},
      {"1 ~= 2", "1"},
      {"1 <> 1", "0"},
      {"1 <= 1", "1"},
      {"1 =< 0", "0"},
      {"2 => 2", "1"},
      {"2 >= 3", "0"},
      {"1 < > 2", "1"},  // two tokens, blanks between them allowed
      {"'abc' < 'abd'", "1"},
      {"'abc  ' = 'abc'", "1"},  // trailing blanks never decide
      {"'ABC' = 'abc'", "0"},    // case does
      {"'10' < '9'", "1"},       // two texts compare as texts
      {"'10' < 9", "0"},         // a text and a number compare as numbers
      {"0.1 + 0.2 = 0.3", "1"},  // reals compare with the equality test
      {"2147483647 + 1 > 2147483647", "1"},
  };
  ExpectResults(std::begin(cases), std::end(cases));
}

TEST_F(EvaluateTest, ConstantsAndSlices) {
  // Slices are 1-based and include both ends: 'abcdef'[2 : 4] is characters 2 to 4, bcd. A single
  // index takes one character. A number is sliced as its text, so 12345[2 : 3] is 23.
  const Case cases[] = {
      {"'It''s'", "It's"},
      {"LEN('It''s')", "4"},
      {"12.50", "12.5"},
      {".5 + 1", "1.5"},
      {"1E3", "1000"},
      {"2.5e-1", "0.25"},
      {"2147483648", "2147483648"},  // beyond LONG: a real
      {"'abcdef'[2 : 4]", "bcd"},
      {"'abcdef'[3]", "c"},
      {"'abcdef'[0 : 2]", "ab"},  // clamped to the text
      {"'abcdef'[5 : 99]", "ef"},
      {"'abcdef'[4 : 2]", ""},
      {"12345[2 : 3]", "23"},
      {"'abc'[1+1]", "b"},
  };
  ExpectResults(std::begin(cases), std::end(cases));
}

// What the language leaves open, decided as users of such a language expect.
TEST_F(EvaluateTest, TruthOverflowAndDivisionByZero) {
  // Saturation traced: INT(2147483647 + 1) reads 2147483648 as a long and stops at 2147483647.
  // BAND(3E10, -1) first saturates 3E10 to 2147483647, and ANDing with all bits set leaves that
  // unchanged.
  const Case cases[] = {
      // Truth of texts: non-blank, except a number that is zero.
      {"NOT ''", "1"},
      {"NOT '   '", "1"},
      {"NOT 'x'", "0"},
      {"NOT '0'", "1"},
      {"NOT ' 0.00 '", "1"},
      {"NOT '2'", "0"},
      // Truth of reals: not equal to 0 under the equality test.
      {"NOT 0.5", "0"},
      {"NOT (0.1 + 0.2 - 0.3)", "1"},
      {"0.5 AND 1", "1"},
      // Division and modulus by zero give 0.
      {"1 / 0", "0"},
      {"5 % 0", "0"},
      {"1 / 0 = 0", "1"},
      // Non-finite results give 0.
      {"1E308 * 10", "0"},
      {"(-8) ^ 0.5", "0"},
      // Arithmetic is done in doubles; reading beyond 32 bits as an integer saturates.
      {"2147483647 + 1", "2147483648"},
      {"INT(2147483647 + 1)", "2147483647"},
      {"INT(-3E10)", "-2147483648"},
      {"-(-2147483647 - 1)", "2147483648"},
      {"INT(2.9999999999999996)", "3"},
      {"BAND(3E10, -1)", "2147483647"},
  };
  ExpectResults(std::begin(cases), std::end(cases));
}

TEST(ExprNode, AnOperatorThatIsNotBinaryIsAnInternalError) {
  // The node is built directly rather than parsed. ClearError runs first so that the 406 checked
  // below can only come from this evaluation; the plain TEST pushes no scope because nothing is
  // bound.
  ClearError();
  const BinaryNode node(ExprOp::kNot, std::make_unique<NumberNode>("1"),
                        std::make_unique<NumberNode>("2"));
  EXPECT_EQ(node.EvalLong(), 0);
  EXPECT_EQ(ErrorCode(), 406);
  EXPECT_EQ(node.EvalReal(), 0.0);
}

TEST_F(EvaluateTest, ParseErrorsPost800) {
  // Each text must fail to parse, return an empty result and post 800 with the fixed message. The
  // argument-count cases follow the built-in table: UPPER takes at least 1 argument, SUB at least
  // 2, DATE exactly 3 and LEN at most 1. TODAY is a function name written without its parentheses.
  const char* cases[] = {
      "",
      "1 +",
      "(1 + 2",
      "1 + 2)",
      "'open",
      "1 2",
      "* 3",
      "UPPER('a'",
      "UPPER 'a'",
      "'a'[1",
      "'a'[1 : ]",
      "1 ; 2",
      "AND",
      "1 AND",
      "NOT NOT 1",
      "~ ~ 1",
      "UPPER()",
      "SUB('a')",
      "DATE(1,2)",
      "TODAY",
      "@P###",
      "1 $",
      "[1]",
      "1 = = 1",
      "LEN('a', 'b')",  // more arguments than LEN takes
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Clearing before each call keeps an earlier case's 800 from satisfying the check for this
    // one.
    ClearError();
    EXPECT_EQ(EVALUATE(text), "");
    EXPECT_EQ(ErrorCode(), 800);
    EXPECT_EQ(ErrorText(), "Invalid expression for EVALUATE");
  }
}

TEST_F(EvaluateTest, ChooseAndInlistTakeUpTo25Arguments) {
  // CHOOSE(24, 10, ..., 240) has 25 arguments, the table's maximum, and picks its 24th value, 240.
  // INLIST(24, 1, ..., 24) finds 24 at list position 24. One more argument makes 26, which does
  // not parse.
  std::string choose = "CHOOSE(24";
  std::string inlist = "INLIST(24";
  for (int i = 1; i <= 24; ++i) {
    choose += "," + std::to_string(i * 10);
    inlist += "," + std::to_string(i);
  }
  EXPECT_EQ(EVALUATE(choose + ")"), "240");
  EXPECT_EQ(EVALUATE(inlist + ")"), "24");
  EXPECT_EQ(EVALUATE(choose + ",250)"), "");
  EXPECT_EQ(ErrorCode(), 800);
  EXPECT_EQ(EVALUATE(inlist + ",25)"), "");
  EXPECT_EQ(ErrorCode(), 800);
}

TEST_F(EvaluateTest, UnboundNamePosts801WithTheName) {
  // The message names the variable as written in the expression, so Dat:Company keeps its case. A
  // call to an unknown name such as NOSUCH(1) posts the same 801.
  EXPECT_EQ(EVALUATE("X + 1"), "");
  EXPECT_EQ(ErrorCode(), 801);
  EXPECT_EQ(ErrorText(), "No BIND on variable (X)");
  EXPECT_EQ(EVALUATE("UPPER(Dat:Company)"), "");
  EXPECT_EQ(ErrorText(), "No BIND on variable (Dat:Company)");
  EXPECT_EQ(EVALUATE("NOSUCH(1)"), "");  // neither a function nor bound
  EXPECT_EQ(ErrorCode(), 801);
  // A success clears ERRORCODE.
  EXPECT_EQ(EVALUATE("1"), "1");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(EvaluateTest, NestingAndDepthAreBounded) {
  // Ten thousand parentheses, a hundred thousand minus signs and a 5001-term sum all exceed the
  // parser's bounds and post 800, while 50 parentheses and a 501-term sum stay inside. A
  // 50000-letter name posts 801, and its message is cut to 79 characters.
  const std::string parens(10000, '(');
  EXPECT_EQ(EVALUATE(parens + "1" + std::string(10000, ')')), "");
  EXPECT_EQ(ErrorCode(), 800);
  EXPECT_EQ(EVALUATE(parens), "");
  EXPECT_EQ(ErrorCode(), 800);
  EXPECT_EQ(EVALUATE(std::string(100000, '-') + "1"), "");
  EXPECT_EQ(ErrorCode(), 800);
  EXPECT_EQ(EVALUATE(std::string(50000, 'U')), "");
  EXPECT_EQ(ErrorCode(), 801);
  EXPECT_EQ(ErrorText().size(), 79u);  // ERROR holds 79 characters

  std::string long_chain = "1";
  for (int i = 0; i < 5000; ++i) long_chain += " + 1";
  EXPECT_EQ(EVALUATE(long_chain), "");
  EXPECT_EQ(ErrorCode(), 800);

  // Within the bounds all is well.
  EXPECT_EQ(EVALUATE(std::string(50, '(') + "2" + std::string(50, ')')), "2");
  std::string chain = "0";
  for (int i = 0; i < 500; ++i) chain += " + 1";
  EXPECT_EQ(EVALUATE(chain), "500");
}

TEST_F(EvaluateTest, CompiledExpressionReadsBoundVariablesAtEachEvaluation) {
  // The three bound buffers are rewritten between evaluations. Each Evaluate call reads their
  // current contents through the tree compiled once.
  char company[20];
  char url[40];
  std::int32_t count = 0;
  auto company_ref = MakeValueRef(TypeCode::kString, company, sizeof company);
  auto url_ref = MakeValueRef(TypeCode::kString, url, sizeof url);
  auto count_ref = MakeValueRef(TypeCode::kLong, &count, sizeof count);
  ASSERT_TRUE(BIND("DAT:COMPANY", *company_ref));
  ASSERT_TRUE(BIND("DAT:REFURL", *url_ref));
  ASSERT_TRUE(BIND("Count", *count_ref));

  CompiledExpression filter;
  ASSERT_EQ(filter.Compile("UPPER(DAT:COMPANY) >= 'M' AND INSTRING('X',DAT:REFURL,1,1) <> 0"), 0);
  const struct {
    const char* company;
    const char* url;
    bool passes;
  } records[] = {
      {"acme", "http://x.example", false}, {"Mega", "http://X.example", true},
      {"Mega", "http://x.example", false},  // INSTRING is case-sensitive
      {"zeta", "http://y.example", false}, {"nova", "http://X", true},
  };
  for (const auto& record : records) {
    company_ref->SetText(record.company);
    url_ref->SetText(record.url);
    EXPECT_EQ(filter.EvaluateTruth(), record.passes) << record.company;
  }

  CompiledExpression counter;
  ASSERT_EQ(counter.Compile("Count * 2"), 0);
  // count is the bound variable itself, so each loop step changes what Count * 2 reads: 0, 2, 4,
  // 6, 8.
  for (count = 0; count < 5; ++count) EXPECT_EQ(counter.EvaluateLong(), count * 2);

  // The compiled tree keeps its own reference: unbinding later does not disturb it.
  ASSERT_TRUE(UNBIND("Count"));
  // 21 * 2 = 42 shows the tree still reads count after the name is unbound.
  count = 21;
  EXPECT_EQ(counter.EvaluateText(), "42");
}

// The shapes query by example builds: comparisons in parentheses, Contains, Begins, and Contains
// on a formatted numeric column.
TEST_F(EvaluateTest, QueryByExampleFilters) {
  char company[20];
  double rate = 12.5;
  auto company_ref = MakeValueRef(TypeCode::kString, company, sizeof company);
  ASSERT_TRUE(BIND("DAT:COMPANY", *company_ref));
  ASSERT_TRUE(BIND("DAT:RATE", *MakeValueRef(TypeCode::kReal, &rate, sizeof rate)));
  company_ref->SetText("O'Brien Rewards");
  // FORMAT(12.5, @N9.2) yields text containing 12.5, so the first INSTRING test is 1. The @N$9.2
  // form contains no 13, so the second is 0. A doubled quote stands for one quote, as in O''Brien.
  const Case cases[] = {
      {"(UPPER(DAT:COMPANY) = 'O''BRIEN REWARDS')", "1"},
      {"(DAT:COMPANY <> 'x') AND (DAT:RATE >= 10)", "1"},
      {"(DAT:RATE =< 12.5) AND (DAT:RATE => 12.50)", "1"},
      {"INSTRING('REW',UPPER(DAT:COMPANY),1,1) <> 0", "1"},
      {"SUB(DAT:COMPANY,1,3) = 'O''B'", "1"},
      {"INSTRING('12.5',FORMAT(DAT:RATE,@N9.2),1,1) <> 0", "1"},
      {"INSTRING('13',FORMAT(DAT:RATE,@N$9.2),1,1) <> 0", "0"},
  };
  ExpectResults(std::begin(cases), std::end(cases));
}

TEST_F(EvaluateTest, BoundVariablesOfEveryFamily) {
  std::int32_t number = 7;
  double ratio = 2.5;
  std::uint8_t price[3] = {0x01, 0x23, 0x45};  // DECIMAL(5,2) 123.45
  char name[8];
  std::memcpy(name, "Lee     ", 8);
  ASSERT_TRUE(BIND("N", *MakeValueRef(TypeCode::kLong, &number, 4)));
  ASSERT_TRUE(BIND("R", *MakeValueRef(TypeCode::kReal, &ratio, 8)));
  ASSERT_TRUE(BIND("P", *MakeValueRef(TypeCode::kDecimal, price, 3, 2)));
  ASSERT_TRUE(BIND("S", *MakeValueRef(TypeCode::kString, name, 8)));
  // S keeps its blank padding when read alone or joined with &, but compares equal to 'Lee'
  // because trailing blanks do not decide. N[1] slices the text 7. The decimal P reads as 123.45,
  // so P + 1 is 124.45.
  const Case cases[] = {
      {"N", "7"},         {"R", "2.5"},        {"P", "123.45"},    {"S", "Lee     "},
      {"N * R", "17.5"},  {"P + 1", "124.45"}, {"S = 'Lee'", "1"}, {"S & '!'", "Lee     !"},
      {"S[1 : 2]", "Le"}, {"N[1]", "7"},       {"N = 7", "1"},     {"CLIP(S) & N", "Lee7"},
  };
  ExpectResults(std::begin(cases), std::end(cases));
}

TEST_F(EvaluateTest, PrintsBackAsExpressionText) {
  std::int32_t value = 0;
  ASSERT_TRUE(BIND("DAT:COMPANY", *MakeValueRef(TypeCode::kLong, &value, 4)));
  // Keywords and bound names come back in capitals, while pictures and number constants keep their
  // written spelling. NOT prints as ~, ~< as >= and =< as <=. Parentheses that change the grouping
  // are kept, as in 2 ^ (3 ^ 2) against 2 ^ 3 ^ 2.
  const Case cases[] = {
      {"1+2*3", "1 + 2 * 3"},
      {"(1+2)*3", "(1 + 2) * 3"},
      {"2^3^2", "2 ^ 3 ^ 2"},
      {"2^(3^2)", "2 ^ (3 ^ 2)"},
      {"-2^2", "-2 ^ 2"},
      {"-(2^2)", "-(2 ^ 2)"},
      {"1-(2-3)", "1 - (2 - 3)"},
      {"NOT 1=2", "~1 = 2"},
      {"~(1 AND 0)", "~(1 AND 0)"},
      {"(NOT 1) = 0", "(~1) = 0"},
      {"1 ~< 2", "1 >= 2"},
      {"1 =< 2 or 0 xor 1", "1 <= 2 OR 0 XOR 1"},
      {"'It''s' & dat:company", "'It''s' & DAT:COMPANY"},
      {"sub('abc',2,1)", "SUB('abc', 2, 1)"},
      {"'abc'[2:3]", "'abc'[2 : 3]"},
      {"FORMAT(1,@n9.2)", "FORMAT(1, @n9.2)"},
      {"'abc'[2 : @n9 ]", "'abc'[2 : @n9 ]"},  // the picture must not take the bracket
      {"1.50e2", "1.50e2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    CompiledExpression expression;
    ASSERT_EQ(expression.Compile(c.expression), 0);
    const std::string printed = expression.ExpressionText();
    EXPECT_EQ(printed, c.result);
    // Printing is a fixed point: the printed text parses to a tree that prints the same.
    CompiledExpression again;
    ASSERT_EQ(again.Compile(printed), 0);
    EXPECT_EQ(again.ExpressionText(), printed);
    // The reparsed tree must also evaluate to the same text, so printing keeps the meaning as well
    // as the form.
    EXPECT_EQ(again.EvaluateText(), expression.EvaluateText());
  }
}

TEST_F(EvaluateTest, PrintsBackAsSqlCondition) {
  char company[20] = {};
  ASSERT_TRUE(BIND("DAT:COMPANY", *MakeValueRef(TypeCode::kString, company, sizeof company)));
  ASSERT_TRUE(BIND("DAT:REFURL", *MakeValueRef(TypeCode::kString, company, sizeof company)));
  // Field names print without their DAT: prefix. Two shapes become LIKE patterns: SUB from 1 whose
  // length equals the compared text's length, and INSTRING(...) <> 0. Any % and _ in the text are
  // escaped by a backslash. SUB(..., 1, 2) against a 3-character text stays a SUB call.
  const Case cases[] = {
      {"SUB(DAT:COMPANY,1,3) = 'Acm'", "COMPANY LIKE 'Acm%'"},
      {"INSTRING('x',DAT:REFURL,1,1) <> 0", "REFURL LIKE '%x%'"},
      {"SUB(UPPER(DAT:COMPANY),1,4) = 'O''BR'", "UPPER(COMPANY) LIKE 'O''BR%'"},
      {"SUB(DAT:COMPANY,1,4) = '50%_'", "COMPANY LIKE '50\\%\\_%' ESCAPE '\\'"},
      {"SUB(DAT:COMPANY,1,2) = 'Acm'", "SUB(COMPANY, 1, 2) = 'Acm'"},  // not a prefix test
      {"NOT DAT:COMPANY = 'x'", "NOT COMPANY = 'x'"},
      {"NULL(DAT:COMPANY)", "COMPANY IS NULL "},
      {"(DAT:COMPANY = 'a') AND (DAT:REFURL <> 'b')", "COMPANY = 'a' AND REFURL <> 'b'"},
      {"DAT:COMPANY & 'x' = 'ax'", "COMPANY || 'x' = 'ax'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    CompiledExpression expression;
    ASSERT_EQ(expression.Compile(c.expression), 0);
    EXPECT_EQ(expression.SqlText(), c.result);
  }
  // SqlSortField turns a leading minus into DESC and prints a bare name unchanged. Calling Compile
  // again on the same object replaces the tree that Root returns.
  CompiledExpression descending;
  ASSERT_EQ(descending.Compile("-DAT:COMPANY"), 0);
  EXPECT_EQ(SqlSortField(*descending.Root()), "COMPANY DESC");
  ASSERT_EQ(descending.Compile("DAT:REFURL"), 0);
  EXPECT_EQ(SqlSortField(*descending.Root()), "REFURL");
}

}  // namespace
}  // namespace ordilan
