/*
 * Exercises the built-in functions end to end: each case is an expression text run through
 * EVALUATE, and its result text is compared with the expected one. A fixture opens a scope before
 * every test and closes it after. The cases pin the rules stated in expression_functions.h and
 * expression_node.h, such as 0 for non-finite results, bounded texts and the comparison rule. One
 * test calls WildcardMatch and Soundex directly. Date cases install a fixed clock, and the GETINI
 * case binds a variable that names a profile written to a temporary directory.
 */
#include "runtime/expression_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/clock.h"
#include "runtime/error_state.h"
#include "runtime/evaluate.h"
#include "runtime/expression_match.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

class FunctionTest : public ::testing::Test {
 protected:
  // The scope pushed here is popped in TearDown, which expects POPSCOPE to return 0.
  void SetUp() override { PUSHSCOPE(false); }
  void TearDown() override { EXPECT_EQ(POPSCOPE(), 0); }
};

struct Case {
  const char* expression;
  const char* result;
};

// SCOPED_TRACE tags any failure with its expression. Each case must also leave ErrorCode() at 0,
// so a result that looks right but came with a posted error still fails.
void ExpectResults(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(EVALUATE(c.expression), c.result);
    EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  }
}

// Non-finite results read 0 (SQRT(-1), LOG10(0), ASIN(2)). ROUND with step 0 keeps the value, a
// step of -1 rounds like 1, and halves go away from zero. BSHIFT(-1, -28) lets zeros in from the
// left and leaves 15; shifts of 32 or more give 0.
TEST_F(FunctionTest, Numbers) {
  ExpectResults({
      {"INT(3.7)", "3"},
      {"INT(-3.7)", "-3"},
      {"INT('12.9x')", "12"},
      {"ABS(-2.5)", "2.5"},
      {"SQRT(16)", "4"},
      {"SQRT(-1)", "0"},
      {"LOGE(1)", "0"},
      {"LOG10(1000)", "3"},
      {"LOG10(0)", "0"},
      {"SIN(0)", "0"},
      {"COS(0)", "1"},
      {"TAN(0)", "0"},
      {"ASIN(1) * 2", "3.1415926535898"},
      {"ACOS(1)", "0"},
      {"ATAN(1) * 4", "3.1415926535898"},
      {"ASIN(2)", "0"},
      {"ROUND(2.345, .01)", "2.35"},
      {"ROUND(-2.345, .01)", "-2.35"},
      {"ROUND(1234, 100)", "1200"},
      {"ROUND(1250, 100)", "1300"},
      {"ROUND(2.5, 1)", "3"},
      {"ROUND(-2.5, 1)", "-3"},
      {"ROUND(7.25, 0)", "7.25"},
      {"ROUND(2.4, -1)", "2"},
      {"BAND(12, 10)", "8"},
      {"BOR(12, 10)", "14"},
      {"BXOR(12, 10)", "6"},
      {"BSHIFT(1, 4)", "16"},
      {"BSHIFT(256, -4)", "16"},
      {"BSHIFT(1, 31)", "-2147483648"},
      {"BSHIFT(1, 32)", "0"},
      {"BSHIFT(-1, -28)", "15"},
      {"BSHIFT(5, -40)", "0"},
      {"NULL(1)", "0"},
      {"MEMORY(0) > 0", "1"},
      {"MEMORY() = MEMORY()", "1"},
  });
}

// CHR takes its code modulo 256, so 321 gives 65, 'A'. A negative SUB start counts from the end.
// INSTRING's fourth argument is where the search begins, so starting at 4 finds the second 'c' at
// 6. Two billion repetitions are cut to kMaxTextLength, 1 << 20.
TEST_F(FunctionTest, Strings) {
  ExpectResults({
      {"VAL('A')", "65"},
      {"VAL('')", "0"},
      {"CHR(65)", "A"},
      {"CHR(321)", "A"},
      {"LEN('abc  ')", "5"},
      {"LEN('')", "0"},
      {"NUMERIC('12.5')", "1"},
      {"NUMERIC('12a')", "0"},
      {"NUMERIC('')", "0"},
      {"UPPER('aBc')", "ABC"},
      {"LOWER('aBc')", "abc"},
      {"CLIP('ab  ')", "ab"},
      {"LEFT('  ab', 4)", "ab  "},
      {"LEFT('  ab')", "ab  "},
      {"RIGHT('ab', 4)", "  ab"},
      {"CENTER('ab', 6)", "  ab  "},
      {"ALL('ab', 5)", "ababa"},
      {"LEN(ALL('-'))", "255"},
      {"ALL('x', -3)", ""},
      {"SUB('abcdef', 2, 3)", "bcd"},
      {"SUB('abcdef', -2, 2)", "ef"},
      {"SUB('abcdef', 3)", "cdef"},
      {"INSTRING('c', 'abcabc', 1, 1)", "3"},
      {"INSTRING('c', 'abcabc', 1, 4)", "6"},
      {"INSTRING('bc', 'abcabc')", "2"},
      {"INSTRING('z', 'abc')", "0"},
      {"INSTRING('', 'abc')", "0"},
      {"LEN(ALL('ab', 2000000000))", "1048576"},  // texts are bounded
  });
}

// An index past either end selects the last value. A comparison or NOT as the first argument
// selects the condition form. INLIST uses the comparison rule: 2 equals 2.0 as doubles, and 'b  '
// equals 'b' as texts.
TEST_F(FunctionTest, ChoicesAndLists) {
  ExpectResults({
      {"CHOOSE(2, 'a', 'b', 'c')", "b"},
      {"CHOOSE(9, 'a', 'b', 'c')", "c"},
      {"CHOOSE(0, 'a', 'b')", "b"},
      {"CHOOSE(1 = 1, 'yes', 'no')", "yes"},
      {"CHOOSE(1 = 2, 'yes', 'no')", "no"},
      {"CHOOSE(NOT 0, 'yes', 'no')", "yes"},
      {"CHOOSE(5 > 3)", "1"},
      {"CHOOSE(0)", "0"},
      {"CHOOSE(2, 10, 20) + 1", "21"},
      {"INLIST('b', 'a', 'b', 'c')", "2"},
      {"INLIST('z', 'a', 'b')", "0"},
      {"INLIST(2, 1, 2.0)", "2"},
      {"INLIST('b  ', 'a', 'b')", "2"},
      {"INRANGE(5, 1, 10)", "1"},
      {"INRANGE(11, 1, 10)", "0"},
      {"INRANGE(1, 1, 1)", "1"},
      {"INRANGE('m', 'a', 'z')", "1"},
  });
}

// Adding 16 to modes 0, 1 and 3 (16, 17, 19) ignores case. Refused or uncompilable patterns give 0
// and post no error, because ExpectResults also checks ErrorCode().
TEST_F(FunctionTest, Match) {
  ExpectResults({
      {"MATCH('Hello World', 'H*W?rld')", "1"},
      {"MATCH('hello', 'H*')", "0"},
      {"MATCH('hello', 'H*', 16)", "1"},
      {"MATCH('abc   ', 'abc')", "1"},  // trailing blanks never count
      {"MATCH('abc', '*b*c*')", "1"},
      {"MATCH('abc', 'a?')", "0"},
      {"MATCH('abc123', '^[a-c]+[0-9]+$', 1)", "1"},
      {"MATCH('ABC', 'abc', 17)", "1"},
      {"MATCH('abc123', '^[a-c]+[0-9]{3}$', 1)", "0"},  // {} bounds are refused
      {"MATCH('aa', '(a)\\1', 1)", "0"},                // back-references are refused
      {"MATCH('abc', '(', 1)", "0"},                    // does not compile
      {"MATCH(ALL('a', 80000), 'a+c', 1)", "0"},        // one pass, not one per start
      {"MATCH('Robert', 'Rupert', 2)", "1"},
      {"MATCH('Tymczak', 'Tymczack', 2)", "1"},
      {"MATCH('Robert', 'Rubin', 2)", "0"},
      {"MATCH('abc  ', 'abc', 3)", "1"},
      {"MATCH('abc', 'ABC', 3)", "0"},
      {"MATCH('abc', 'ABC', 19)", "1"},
      {"MATCH('abc', 'abc', 9)", "0"},  // an unknown mode matches nothing
  });
}

TEST(MatchHelpers, WildcardsStayLinearAndSoundexCodes) {
  // Many stars against a long text that fails at the end: quick, not exponential.
  const std::string text(20000, 'a');
  EXPECT_FALSE(WildcardMatch(text, "*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(WildcardMatch(text + "b", "*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(WildcardMatch("", "*"));
  EXPECT_FALSE(WildcardMatch("", "?"));
  // Leading non-letters are skipped and lower case counts as upper ("  tymczak" is T522). Short
  // codes are padded with zeros (Lee is L000). A text with no letter gives an empty code.
  const struct {
    const char* word;
    const char* code;
  } codes[] = {{"Robert", "R163"}, {"Rupert", "R163"},    {"Ashcraft", "A261"}, {"Pfister", "P236"},
               {"Lee", "L000"},    {"  tymczak", "T522"}, {"123", ""}};
  for (const auto& c : codes) EXPECT_EQ(Soundex(c.word), c.code) << c.word;
}

// The fixed clock makes TODAY, CLOCK, AGE and the two-digit year deterministic. An out-of-range
// day or month rolls forward: February 30, 2001 becomes March 2, and month 13 of 2000 becomes
// January 2001.
TEST_F(FunctionTest, Dates) {
  FixedClock clock(LocalDateTime{2026, 12, 13, 13, 5, 0, 0});
  ScopedClock installed(clock);
  ExpectResults({
      {"DATE(1, 1, 1801)", "4"},
      {"DATE(12, 31, 9999)", "2994626"},
      {"DATE(13, 1, 2000) = DATE(1, 1, 2001)", "1"},
      {"DAY(DATE(2, 30, 2001))", "2"},
      {"MONTH(DATE(2, 30, 2001))", "3"},
      {"YEAR(4)", "1801"},
      {"DAY(0)", "0"},
      {"TODAY() = DATE(12, 13, 2026)", "1"},
      {"CLOCK()", "4710001"},
      {"AGE(TODAY() - 30)", "30 DAYS"},
      {"AGE(DATE(1, 1, 2000), DATE(1, 1, 2026))", "26 YRS"},
      {"DATE(1, 1, 45) = DATE(1, 1, 2045)", "1"},
  });
}

// A picture can be written as a picture token or as a text, and a B picture blanks a zero.
TEST_F(FunctionTest, Pictures) {
  ExpectResults({
      {"FORMAT(1234567, @n9)", "1,234,567"},
      {"FORMAT(-5, @n-3)", " -5"},
      {"FORMAT(1234.5, @n12`2)", "    1.234,50"},
      {"FORMAT(0.5, '@n3.2')", ".50"},  // a picture given as text
      {"FORMAT(DATE(1, 1, 1999), @d1)", " 1/01/99"},
      {"FORMAT('abc', @s5)", "abc  "},
      {"FORMAT(123456789, @p###-##-####p)", "123-45-6789"},
      {"FORMAT(0, @n9.2B)", "         "},
      {"DEFORMAT('1,234.50', @n10.2)", "1234.50"},
      {"DEFORMAT('$1,234.5-')", "-1234.5"},
      {"DEFORMAT('01/02/99', @d1) = DATE(1, 2, 1999)", "1"},
  });
}

// Sections and keys are found without regard to case, and a missing key gives the default
// argument.
TEST_F(FunctionTest, GetIniReadsThePrivateProfile) {
  testing::TempDir dir;
  const std::string file = dir.File("settings.ini");
  testing::WriteWholeFile(file, "[Colours]\nBack=Blue\n");
  std::string name = file;
  // The path is copied into a 200-byte buffer padded with blanks, and BIND exposes that buffer as
  // the string variable IniName for the evaluations below.
  char buffer[200];
  name.resize(sizeof buffer, ' ');
  std::copy(name.begin(), name.end(), buffer);
  ASSERT_TRUE(BIND("IniName", *MakeValueRef(TypeCode::kString, buffer, sizeof buffer)));
  ExpectResults({
      {"GETINI('Colours', 'Back', 'Red', IniName)", "Blue"},
      {"GETINI('colours', 'BACK', '', IniName)", "Blue"},
      {"GETINI('Colours', 'Fore', 'Red', IniName)", "Red"},
      {"GETINI('None', 'Back', '', IniName)", ""},
  });
}

// Bounds given in reverse order still bound the result, and equal bounds give that bound.
TEST_F(FunctionTest, RandomStaysInItsRange) {
  for (int i = 0; i < 200; ++i) {
    const int low_high = std::stoi(EVALUATE("RANDOM(3, 5)"));
    EXPECT_GE(low_high, 3);
    EXPECT_LE(low_high, 5);
    const int reversed = std::stoi(EVALUATE("RANDOM(-1, -2)"));
    EXPECT_GE(reversed, -2);
    EXPECT_LE(reversed, -1);
  }
  EXPECT_EQ(EVALUATE("RANDOM(7, 7)"), "7");
}

}  // namespace
}  // namespace ordilan
