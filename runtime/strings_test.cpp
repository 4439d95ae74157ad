/*
 * Tests the string functions on fixed cases and checks substring search against the plain scan on
 * random inputs. Comparison runs under the default tables and under custom collation, case and
 * digraph tables installed for one test. Each case table is driven from a single loop, either in
 * both argument orders or through several functions.
 */
#include "runtime/strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/char_tables.h"

namespace ordilan {
namespace {

// Installs other character tables for one test and restores the defaults afterwards.
class ScopedCharTables {
 public:
  // The destructor restores the defaults even when an ASSERT ends the test early, so later tests
  // see default tables.
  explicit ScopedCharTables(const CharTables& tables) { SetCharTables(tables); }
  ~ScopedCharTables() { SetCharTables(CharTables::Defaults()); }
};

// Reduces a comparison to -1, 0 or 1, because CompareStrings returns a weight difference whose
// size varies.
int SignOf(int value) { return (value > 0) - (value < 0); }

TEST(CompareStringsTest, ByteOrderWithBlankPadding) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"abc", "abc   ", 0}, {"", "   ", 0}, {"abc", "abd", -1},    {"b", "abc", 1},
      {"ab", "ab\x01", 1},  {"Z", "a", -1}, {"a\xe9", "a\x7f", 1},
  };
  // Running both orders checks the signs are opposite; "ab" beats "ab\x01" because its blank
  // padding outweighs \x01, and byte 0xE9 outweighs 0x7F because bytes are weighed unsigned.
  for (const auto& c : cases) {
    EXPECT_EQ(SignOf(CompareStrings(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(SignOf(CompareStrings(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
  EXPECT_EQ(CompareStrings("abc", "abd"), 'c' - 'd');  // the difference of the weights
  EXPECT_EQ(CompareStringsNoCase("Hello", "hELLO   "), 0);
  EXPECT_LT(CompareStringsNoCase("apple", "BANANA"), 0);
  EXPECT_GT(CompareStrings("apple", "BANANA"), 0);
}

TEST(CompareStringsTest, InstalledTablesTakeEffect) {
  CharTables tables = CharTables::Defaults();
  // Weigh lower-case letters just after their capitals: A a B b ...
  for (int c = 'A'; c <= 'Z'; ++c) {
    // Capitals A to Z get the odd weights 65 to 115 and each small letter the even weight just
    // above its capital, so "B" (67) < "b" (68) < "C" (69).
    tables.collation[c] = static_cast<std::uint8_t>(65 + 2 * (c - 'A'));
    tables.collation[c + 32] = static_cast<std::uint8_t>(66 + 2 * (c - 'A'));
  }
  tables.collation[0xE9] = tables.collation['e'];  // é weighs as e
  tables.char_class[0xE9] = kCharLower;
  tables.char_class[0xC9] = kCharUpper;
  tables.case_partner[0xE9] = 0xC9;
  tables.case_partner[0xC9] = 0xE9;
  tables.digraphs.push_back({0xDF, 's', 's'});  // ß expands to ss
  const ScopedCharTables scoped(tables);
  EXPECT_LT(CompareStrings("apple", "BANANA"), 0);
  EXPECT_LT(CompareStrings("B", "b"), 0);
  EXPECT_LT(CompareStrings("b", "C"), 0);
  EXPECT_EQ(CompareStrings("caf\xe9", "cafe"), 0);  // equal weights do not decide
  EXPECT_LT(CompareStrings("caf\xe9"
                           "a",
                           "cafeb"),
            0);  // ... the next character does
  // With ß expanded, "Straße" reads as "Strasse"; against "Strasd" the sixth character s (weight
  // 102) beats d (72).
  EXPECT_EQ(CompareStrings("Stra\xdf"
                           "e",
                           "Strasse"),
            0);
  EXPECT_GT(CompareStrings("Stra\xdf"
                           "e",
                           "Strasd"),
            0);
  EXPECT_EQ(Upper("caf\xe9"), "CAF\xc9");
  EXPECT_EQ(Lower("CAF\xc9"), "caf\xe9");
  EXPECT_EQ(CompareStringsNoCase("CAF\xc9", "caf\xe9"), 0);
}

TEST(StringFunctionsTest, UpperLowerClip) {
  EXPECT_EQ(Upper("abc xyz 123 \xe9"), "ABC XYZ 123 \xe9");  // default tables: ASCII only
  EXPECT_EQ(Lower("ABC Xyz"), "abc xyz");
  EXPECT_EQ(Clip("  a b  "), "  a b");
  EXPECT_EQ(Clip("   "), "");
}

TEST(StringFunctionsTest, Alignment) {
  struct Case {
    char function;
    const char* text;
    int width;
    const char* result;
  } const cases[] = {
      {'L', "  abc", 5, "abc  "},
      {'L', "  abc", -1, "abc  "},
      {'L', "  abcdef", 3, "abc"},
      {'R', "abc  ", 6, "   abc"},
      {'R', "abc  ", -1, "  abc"},
      {'R', "abcdef", 3, "def"},
      {'C', "  ab", 6, "  ab  "},
      {'C', "ab", 5, " ab  "},
      {'C', "  abc", -1, " abc "},
      {'C', "abcdefg", 3, "cde"},
      {'C', "abcdef", 3, "bcd"},
      {'L', "", 2, "  "},
      {'R', "", 0, ""},
      {'C', "   ", 2, "  "},
  };
  for (const auto& c : cases) {
    // The letter in each case selects Left, Right or Center.
    const std::string result = c.function == 'L'   ? Left(c.text, c.width)
                               : c.function == 'R' ? Right(c.text, c.width)
                                                   : Center(c.text, c.width);
    EXPECT_EQ(result, c.result) << c.function << "('" << c.text << "', " << c.width << ")";
  }
}

TEST(StringFunctionsTest, AllAndSub) {
  EXPECT_EQ(All("ab", 5), "ababa");
  EXPECT_EQ(All("-").size(), 255u);
  EXPECT_EQ(All("", 3), "   ");
  EXPECT_EQ(All("x", -1), "");
  struct Case {
    int start, length;
    const char* result;
  } const cases[] = {
      {1, 3, "abc"}, {0, 2, "ab"},   {5, 10, "ef"}, {7, 1, ""},  {100, 1, ""},
      {-2, 5, "ef"}, {-10, 2, "ab"}, {3, 0, ""},    {3, -4, ""},
  };
  // On "abcdef", start 0 acts as 1, start 5 with length 10 is cut at the end to "ef", and starts 7
  // and 100 lie past the end and give empty text.
  for (const auto& c : cases) {
    EXPECT_EQ(Sub("abcdef", c.start, c.length), c.result) << c.start << "," << c.length;
  }
}

TEST(InStringTest, Cases) {
  struct Case {
    const char* sub;
    const char* text;
    int step, start, result;
  } const cases[] = {
      {"b", "abcabc", 1, 1, 2},   {"b", "abcabc", 1, 3, 5},   {"bc", "abcabc", 1, 1, 2},
      {"", "abc", 1, 1, 0},       {"a", "abc", 1, 0, 0},      {"abcd", "abc", 1, 1, 0},
      {"ab", "xxabab", 2, 1, 3},  {"ab", "xabab", 2, 1, 0},   {"ab", "xxabab", 0, 1, 3},
      {"c", "abcabc", 1, 7, 0},   {"c", "abcabc", -1, 6, 6},  {"a", "abcabc", -3, 4, 4},
      {"bc", "abcabc", -1, 4, 2}, {"bc", "abcabc", -1, 6, 5}, {"ab", "abcabc", -2, 6, 4},
      {"ab", "abcabc", -4, 6, 0}, {"z", "abc", 1, 1, 0},      {"c", "abc", 1, 3, 3},
  };
  // Both InString and InStringPlain must give the listed position; negative steps search backwards
  // from start.
  for (const auto& c : cases) {
    EXPECT_EQ(InString(c.sub, c.text, c.step, c.start), c.result)
        << c.sub << " in " << c.text << " step " << c.step << " start " << c.start;
    EXPECT_EQ(InStringPlain(c.sub, c.text, c.step, c.start), c.result) << c.sub;
  }
}

// The skip-table path (step 1, sub of 5 or more, text of 257 or more) and the character scan
// must find exactly what trying every position finds.
TEST(InStringTest, FastPathsAgreeWithPlainScanOnRandomInputs) {
  // A fixed seed makes each failing round reproducible.
  std::mt19937 random(20261213);
  const auto random_text = [&](std::size_t length, int alphabet) {
    std::string text(length, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % alphabet);
    return text;
  };
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    // An alphabet of one to four letters makes repeats and matches frequent, and a text of at
    // least 257 characters keeps the skip-table path open.
    const int alphabet = 1 + static_cast<int>(random() % 4);
    const std::string text = random_text(257 + random() % 700, alphabet);
    std::string sub;
    // Every tenth round uses a one-character sub for the memchr path; other rounds divisible by 7
    // allow subs of up to 404 characters, so their skips reach the 255 cap.
    const std::size_t sub_length = round % 10 == 0 ? 1 : 5 + random() % (round % 7 == 0 ? 400 : 12);
    // Even rounds cut sub out of text so that a match exists, though start may already be past it.
    if (round % 2 == 0 && sub_length <= text.size()) {
      sub = text.substr(random() % (text.size() - sub_length + 1), sub_length);
    } else {
      sub = random_text(sub_length, alphabet);
    }
    const int start = 1 + static_cast<int>(random() % 300);
    const int expected = InStringPlain(sub, text, 1, start);
    ASSERT_EQ(InString(sub, text, 1, start), expected)
        << "sub length " << sub.size() << " text length " << text.size() << " start " << start;
    if (expected != 0) ++found;
  }
  EXPECT_GT(found, 500);  // the inputs do exercise matches, not only misses
}

TEST(InStringTest, LongSubWithRepeatsBeyondTwoHundredFiftyFiveCharacters) {
  // The last character of sub also occurs early: a skip measured only from the first 255
  // characters would jump over the occurrence.
  const std::string sub = "z" + std::string(300, 'a') + "z";
  // The text is 400 + 302 + 10 = 712 characters and sub is 302, so InString takes the skip-table
  // path and must find sub right after the 400 leading a's, at 401.
  const std::string text = std::string(400, 'a') + sub + std::string(10, 'b');
  EXPECT_EQ(InString(sub, text), 401);
}

TEST(NumericTest, Cases) {
  struct Case {
    const char* text;
    int result;
  } const cases[] = {
      {"12", 1},  {"  -3.5  ", 1}, {"1e3", 1}, {"1,5", 1}, {"", 0},      {"   ", 0},
      {"12a", 0}, {"-", 0},        {"1e", 0},  {".", 0},   {"1.2.3", 0}, {"+1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Numeric(c.text), c.result) << "'" << c.text << "'";
}

}  // namespace
}  // namespace ordilan
