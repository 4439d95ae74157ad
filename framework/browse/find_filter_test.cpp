#include "framework/browse/find_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

#include "runtime/bind_table.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// Two bound text fields the filters run against.
class FindFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindFindUpper());
    ASSERT_TRUE(BIND("FFT:NAME", *name_));
    ASSERT_TRUE(BIND("FFT:NOTE", *note_));
  }
  void TearDown() override {
    UNBIND("FFT:NAME");
    UNBIND("FFT:NOTE");
    UnbindFindUpper();
  }
  struct Case {
    const char* text;
    const char* name;
    const char* note;
    bool admitted;
  };
  void ExpectEach(std::span<const Case> cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(Admits(c.text, c.name, c.note), c.admitted) << c.text << " in " << c.name;
    }
  }
  // Whether the find for `text` admits a record holding `name` and `note`.
  bool Admits(std::string_view text, const char* name, const char* note) {
    name_->SetText(name);
    note_->SetText(note);
    const std::string filter = FindFilterText(text, {"FFT:NAME", "FFT:NOTE"});
    if (filter.empty()) return true;
    CompiledExpression expression;
    EXPECT_EQ(expression.Compile(filter), 0) << filter;
    return expression.EvaluateTruth();
  }

  std::array<char, 20> name_bytes_{};
  std::array<char, 30> note_bytes_{};
  std::unique_ptr<ValueRef> name_ =
      MakeValueRef(TypeCode::kString, name_bytes_.data(), name_bytes_.size());
  std::unique_ptr<ValueRef> note_ =
      MakeValueRef(TypeCode::kString, note_bytes_.data(), note_bytes_.size());
};

TEST_F(FindFilterTest, ContainsInAnyFieldWithoutRegardToCase) {
  const Case cases[] = {
      {"acme", "ACME Rewards", "", true},
      {"REW", "Acme rewards", "", true},
      {"paid", "Acme", "Paid twice", true},
      {"zz", "Acme", "Paid twice", false},
      {"o'br", "O'Brien", "", true},
      {"'", "Acme", "", false},
      // Whatever is typed stays inside the literal: it can neither widen nor break the filter.
      {"x' OR 1=1 OR 'x", "Acme", "anything", false},
      {"x') <> 0 OR (1", "Acme", "anything", false},
      {"x' OR 1=1 OR 'x", "x' OR 1=1 OR 'x", "", true},
      {"a\nb", "ab", "", true},  // control characters are dropped
      {"", "Acme", "", true},
      {"   ", "Acme", "", true},
  };
  ExpectEach(cases);
}

// Windows-1252 text: the bytes are the code page's, as the records hold them.
TEST_F(FindFilterTest, LettersOfEitherCaseAcrossTheWholeCodePage) {
  const Case cases[] = {
      {"caf\xE9", "CAF\xC9 NOIR", "", true},            // é finds É
      {"CAF\xC9", "caf\xE9 noir", "", true},            // and the other way
      {"m\xFC" "ller", "M\xDCLLER GmbH", "", true},     // ü / Ü
      {"espa\xF1" "a", "", "ESPA\xD1" "A rewards", true},  // ñ / Ñ, in the second field
      {"\xF8ster", "\xD8STERBRO", "", true},             // ø / Ø
      {"\x9A" "koda", "\x8A" "KODA", "", true},          // š / Š
      {"\x9C" "uvre", "\x8C" "UVRE", "", true},          // œ / Œ
      {"\xFF", "A\x9F", "", true},                       // ÿ / Ÿ
      {"stra\xDF" "e", "STRA\xDF" "E", "", true},        // ß has no capital: it finds itself
      {"strasse", "STRA\xDF" "E", "", false},            // and is not two letters
      {"\xF7", "5 \xD7 3", "", false},                   // ÷ and × are signs, not a case pair
      {"\xB5", "10 \xB5m", "", true},                    // µ finds itself
      {"e", "CAF\xC9", "", false},                       // no accent folding: é is not e
      {"acme", "ACME", "", true},                        // plain ASCII as before
      {"EXAMPLE.COM/R?ID=7", "", "https://example.com/r?id=7", true},  // a needle in a URL
      {"example.org", "", "https://example.com/r?id=7", false},
  };
  ExpectEach(cases);
}

// The process's case tables stay ASCII-only for UPPER while the find folds the whole code page.
TEST_F(FindFilterTest, LeavesTheProcessCaseTablesAlone) {
  CompiledExpression upper;
  ASSERT_EQ(upper.Compile("UPPER('caf\xE9')"), 0);
  EXPECT_EQ(upper.EvaluateText(), "CAF\xE9");
  EXPECT_TRUE(Admits("caf\xE9", "CAF\xC9", ""));
}

TEST_F(FindFilterTest, FilterNeedsTheFunctionBound) {
  UnbindFindUpper();
  CompiledExpression expression;
  EXPECT_NE(expression.Compile(FindFilterText("x", {"FFT:NAME"})), 0);
  ASSERT_TRUE(BindFindUpper());
  EXPECT_EQ(expression.Compile(FindFilterText("x", {"FFT:NAME"})), 0);
}

TEST(FindFilterText, QuotesUpperCasesAndJoinsEveryField) {
  const std::pair<const char*, std::string> cases[] = {
      {"it's",
       "INSTRING('IT''S',FINDUPPER(A:X),1,1) <> 0 OR INSTRING('IT''S',FINDUPPER(A:Y),1,1) <> 0"},
      {"d\xE9j\xE0", "INSTRING('D\xC9J\xC0',FINDUPPER(A:X),1,1) <> 0 OR "
                     "INSTRING('D\xC9J\xC0',FINDUPPER(A:Y),1,1) <> 0"},
      {"  ", ""},
      {"\x01\x1f", ""},
  };
  for (const auto& [text, filter] : cases) {
    EXPECT_EQ(FindFilterText(text, {"A:X", "A:Y"}), filter) << text;
  }
}

TEST(FindFilterText, CutsTheTextToItsLimit) {
  const std::string long_text(kFindTextLimit + 50, 'q');
  EXPECT_EQ(CleanFindText(long_text), std::string(kFindTextLimit, 'q'));
  EXPECT_EQ(CleanFindText("ab  "), "ab");
  EXPECT_EQ(CleanFindText("  ab"), "  ab");
}

}  // namespace
}  // namespace ordilan
