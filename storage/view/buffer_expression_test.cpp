// The compiled form of filters and ORDER components against the general evaluator: on random
// expressions over random records both give the same truth and the same ORDER value, and exactly
// the expressions with an uncovered part are left to the evaluator.
#include "storage/view/buffer_expression.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "runtime/bind_table.h"
#include "runtime/char_tables.h"
#include "runtime/code_pages.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"
#include "storage/testing_declarations.h"
#include "storage/view/view_state.h"

namespace ordilan::view {
namespace {

// With letters beyond ASCII: é É, ß (no capital), ÿ and its capital Ÿ at 0x9F, š Š.
constexpr const char* kWords[] = {"",  "a",      "A",         "ab",       "Ab",   "mz",   "MZ",
                                  "m", "0",      " 0 ",       "0.00",     "12",   "a b",  "~",
                                  "_", "zzzzzz", "\xE9t\xC9", "\xDF\xFF", "\x9F", "\x9A", "B\x8A"};
// The name the list's find binds the code page's upper case under.
constexpr const char* kFold = "FINDUPPER";
constexpr const char* kRelations[] = {"=", "<>", "<", ">", "<=", ">="};

class BufferExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.label = "F";
    file_.prefix = "F";
    RecordLayout layout;
    using ordilan::testing::MakeField;
    layout.fields = {MakeField(TypeCode::kString, 0, 6, "F:NAME", "@s6"),
                     MakeField(TypeCode::kString, 6, 4, "F:CITY", "@s4"),
                     MakeField(TypeCode::kLong, 10, 4, "F:NUM", "@n-12"),
                     MakeField(TypeCode::kByte, 14, 1, "F:SMALL", "@n3"),
                     MakeField(TypeCode::kReal, 15, 8, "F:AMOUNT", "@n10.2")};
    layout.size = 23;
    file_.SetRecord(layout);
    view_.primary = &file_;
    ASSERT_TRUE(BindFunction(kFold, Windows1252UpperFunction()));
    ASSERT_TRUE(BindFunction("MYFOLD", Windows1252UpperFunction()));
    ASSERT_TRUE(BindFunction("OTHERUPPER", other_upper_));
  }
  void TearDown() override {
    for (const char* name : {kFold, "MYFOLD", "OTHERUPPER"}) (void)UNBIND(name);
  }

  std::string Word() { return kWords[random_() % std::size(kWords)]; }
  std::string Quoted() { return "'" + Word() + "'"; }

  std::string TextPart(int depth) {
    switch (random_() % (depth > 0 ? 5 : 3)) {
      case 0:
        return "F:NAME";
      case 1:
        return "F:CITY";
      case 2:
        return Quoted();
      case 3:
        return std::string(kFold) + "(" + TextPart(depth - 1) + ")";
      default:
        return "UPPER(" + TextPart(depth - 1) + ")";
    }
  }

  std::string IntegerPart(int depth) {
    switch (random_() % (depth > 0 ? 5 : 3)) {
      case 0:
        return "F:NUM";
      case 1:
        return "F:SMALL";
      case 2:
        return std::to_string(static_cast<int>(random_() % 9) - 4);
      case 3:
        return "INSTRING(" + Quoted() + "," + TextPart(depth) + (random_() % 2 ? ",1,1)" : ")");
      default:
        return "-" + IntegerPart(depth - 1);
    }
  }

  // A condition; now and then with a part the compiled form does not cover.
  std::string Condition(int depth) {
    const std::string relation = kRelations[random_() % std::size(kRelations)];
    switch (random_() % (depth > 0 ? 9 : 5)) {
      case 0:
      case 1:
        return TextPart(1) + " " + relation + " " + TextPart(1);
      case 2:
        return IntegerPart(1) + " " + relation + " " + IntegerPart(1);
      case 3:
        return random_() % 2 ? TextPart(1) : IntegerPart(1);  // a value as a condition
      case 4:
        switch (random_() % 4) {
          case 0:
            return "F:NAME " + relation + " F:NUM";  // mixed kinds compare as reals
          case 1:
            return "F:AMOUNT " + relation + " 1";
          case 2:
            return "LEN(F:NAME) " + relation + " 2";
          default:
            return "F:NUM + 1 " + relation + " 2";
        }
      case 5:
        return "NOT (" + Condition(depth - 1) + ")";
      case 6:
        return "(" + Condition(depth - 1) + ") AND (" + Condition(depth - 1) + ")";
      case 7:
        return "(" + Condition(depth - 1) + ") OR (" + Condition(depth - 1) + ")";
      default:
        return "(" + Condition(depth - 1) + ") XOR (" + Condition(depth - 1) + ")";
    }
  }

  void RandomRecord() {
    file_.FieldValue(1)->SetText(Word());
    file_.FieldValue(2)->SetText(Word());
    const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(), 0};
    file_.FieldValue(3)->SetLong(random_() % 5 == 0 ? extremes[random_() % 3]
                                                    : static_cast<std::int32_t>(random_() % 9) - 4);
    file_.FieldValue(4)->SetLong(static_cast<std::int32_t>(random_() % 256));
    file_.FieldValue(5)->SetReal(static_cast<double>(random_() % 5) / 2);
  }

  FileDesc file_;
  ViewDesc view_;
  std::mt19937 random_{20261213};
  // The same folding as the code page's function, but another function object.
  const std::shared_ptr<const BoundFunction> other_upper_ =
      std::make_shared<const BoundFunction>(BoundFunction{
          .min_args = 1,
          .max_args = 1,
          .call = [](std::span<const std::string> args) { return Windows1252Upper(args[0]); },
      });
};

TEST_F(BufferExpressionTest, GivesTheEvaluatorsTruthAndOrderValueOnRandomExpressions) {
  int covered = 0;
  int left_to_evaluator = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string text = round % 3 == 0 ? TextPart(2) : Condition(3);
    SCOPED_TRACE(text);
    OrderComponent general;
    ASSERT_EQ(CompileForView(view_, text, general.expression), 0);
    const auto compiled = BufferExpression::Compile(*general.expression.Root(), view_);
    if (compiled == nullptr) {
      ++left_to_evaluator;
      continue;
    }
    ++covered;
    for (int record = 0; record < 20; ++record) {
      RandomRecord();
      EXPECT_EQ(compiled->Truth(), general.expression.EvaluateTruth());
      const SortValue expected = general.Evaluate();
      const SortValue value = compiled->Value();
      EXPECT_EQ(value.is_text, expected.is_text);
      EXPECT_EQ(value.text, expected.text);
      EXPECT_EQ(value.number, expected.number);
    }
  }
  // Both sides are exercised: most expressions compile, some are left to the evaluator.
  EXPECT_GT(covered, 800);
  EXPECT_GT(left_to_evaluator, 100);
}

TEST_F(BufferExpressionTest, UpperFollowsTheCurrentCharTablesAsTheEvaluatorDoes) {
  // Compiled and read once under the tables in force, then read under others: bytes beyond
  // ASCII with case partners of their own, one upper-case byte whose partner must not be taken,
  // and mixed case in every position.
  const CharTables saved = CurrentCharTables();
  const char* texts[] = {"UPPER(F:NAME)", "UPPER(UPPER(F:NAME))"};
  OrderComponent general[2];
  std::unique_ptr<BufferExpression> compiled[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(CompileForView(view_, texts[i], general[i].expression), 0);
    compiled[i] = BufferExpression::Compile(*general[i].expression.Root(), view_);
    ASSERT_NE(compiled[i], nullptr) << texts[i];
    file_.FieldValue(1)->SetText("\xE9t\xC9Z");
    EXPECT_EQ(compiled[i]->Value().text, general[i].Evaluate().text);
  }
  CharTables tables = CharTables::Defaults();
  tables.char_class[0xE9] = kCharLower;
  tables.case_partner[0xE9] = 0xC9;
  tables.char_class[0xC9] = kCharUpper;
  tables.case_partner[0xC9] = 0xE9;
  tables.char_class[0xF0] = kCharLower;  // lower case without a partner: stays itself
  SetCharTables(tables);
  const char* names[] = {"\xE9t\xC9Z", "aBcDeF", "\xF0\xE9\xC9 ", "z~_9 a", ""};
  for (int i = 0; i < 2; ++i) {
    for (const char* name : names) {
      file_.FieldValue(1)->SetText(name);
      const SortValue expected = general[i].Evaluate();
      EXPECT_EQ(compiled[i]->Value().text, expected.text) << texts[i] << " of " << name;
      const SortValueView view = compiled[i]->ValueView();
      EXPECT_EQ(std::string(view.text), expected.text) << texts[i] << " of " << name;
      EXPECT_TRUE(view.is_text);
    }
  }
  SetCharTables(saved);
}

// The list's find: INSTRING of the typed text in the code page's upper case of a field, searched
// through the code page's table in place, against the evaluator calling the bound function.
TEST_F(BufferExpressionTest, FindsTheTextInTheCodePagesUpperCaseAsTheEvaluatorDoes) {
  const struct {
    const char* name;    // F:NAME, 6 bytes, padded with blanks
    const char* needle;  // as the filter holds it
    std::int32_t position;
  } cases[] = {
      {"caf\xE9", "CAF\xC9", 1},  // é folds to É
      {"CAF\xC9", "CAF\xC9", 1},  //
      {"caf\xE9", "caf\xE9", 0},  // the field is folded, the text is not
      {"stra\xDF"
       "e",
       "\xDF", 5},            // ß has no capital and finds itself
      {"STRASS", "\xDF", 0},  //
      {"\xFF"
       "es",
       "\x9F", 1},  // ÿ folds to Ÿ at 0x9F
      {"\x9F"
       "es",
       "\x9F", 1},  //
      {"\x9F"
       "es",
       "\xFF", 0},                          //
      {"\x9A\x9C\x9E", "\x8A\x8C\x8E", 1},  // š œ ž
      {"abcdef", "EF", 5},                  // at the very end
      {"abcdef", "F", 6},                   //
      {"abcdef", "ABCDEFG", 0},             // longer than the field
      {"abcdef", "ABCDEF", 1},              // the whole field
      {"ab", "B ", 2},                      // the field's trailing blanks count
      {"ab", "    ", 3},                    //
      {"ab", "", 0},                        // an empty text is found nowhere
      {"", "A", 0},                         //
      {"aXaXaX", "AXAX", 1},                // overlapping candidates
      {"aaab", "AAB", 2},                   //
      {"x\xF7y", "X\xD7Y", 0},              // ÷ and × are no pair
      {"\xB5", "\xB5", 1},                  // µ stays itself
  };
  for (const char* form :
       {"INSTRING('%s',FINDUPPER(F:NAME),1,1)", "INSTRING('%s',FINDUPPER(F:NAME))",
        "INSTRING('%s',FINDUPPER(F:NAME),1,1) <> 0 OR F:NUM = 7", "INSTRING('%s',F:NAME,1,1)",
        "INSTRING('%s',UPPER(F:NAME),1,1)"}) {
    for (const auto& c : cases) {
      std::string text = form;
      text.replace(text.find("%s"), 2, c.needle);
      SCOPED_TRACE(text + " in '" + c.name + "'");
      OrderComponent general;
      ASSERT_EQ(CompileForView(view_, text, general.expression), 0);
      const auto compiled = BufferExpression::Compile(*general.expression.Root(), view_);
      ASSERT_NE(compiled, nullptr);
      file_.FieldValue(1)->SetText(c.name);
      file_.FieldValue(3)->SetLong(0);
      const SortValue expected = general.Evaluate();
      EXPECT_EQ(compiled->Value().number, expected.number);
      EXPECT_EQ(compiled->Truth(), general.expression.EvaluateTruth());
      if (std::string_view(form).starts_with("INSTRING('%s',FINDUPPER(F:NAME)")) {
        EXPECT_EQ(compiled->Truth(), c.position != 0);
        if (!std::string_view(form).ends_with("F:NUM = 7")) {
          EXPECT_EQ(compiled->Value().number, c.position);
        }
      }
    }
  }
}

TEST_F(BufferExpressionTest, LeavesTheFindsNameToTheEvaluatorWhenBoundToAnotherFunction) {
  ASSERT_TRUE(BindFunction(kFold, other_upper_));
  CompiledExpression rebound;
  ASSERT_EQ(CompileForView(view_, "INSTRING('AB',FINDUPPER(F:NAME),1,1) <> 0", rebound), 0);
  EXPECT_EQ(BufferExpression::Compile(*rebound.Root(), view_), nullptr);
}

TEST_F(BufferExpressionTest, CoversTheCommonPartsAndNothingElse) {
  const struct {
    const char* text;
    bool covered;
  } cases[] = {
      {"UPPER(F:NAME) >= 'M'", true},
      {"F:NAME = 'ab' AND F:NUM > -3 OR NOT F:SMALL", true},
      {"F:CITY", true},
      {"-F:NUM", true},
      {"UPPER(F:NUM) = '1'", false},  // UPPER of a number
      {"F:NUM + 1 > 2", false},
      {"F:NAME = F:NUM", false},
      {"F:AMOUNT > 1", false},
      {"LEN(F:NAME) = 2", false},
      {"1.5 < F:NUM", false},
      {"-F:NAME", false},
      {"INSTRING('AB',FINDUPPER(F:NAME),1,1) <> 0", true},
      {"INSTRING('AB',MYFOLD(F:NAME)) <> 0", true},  // the same function, another name
      {"FINDUPPER(F:NAME) = 'AB'", true},
      {"INSTRING('AB',F:CITY,1,1)", true},
      {"INSTRING('AB',OTHERUPPER(F:NAME),1,1) <> 0", false},  // another function
      {"INSTRING('AB',FINDUPPER(F:NUM),1,1) <> 0", false},    // a number's text
      {"INSTRING('AB',FINDUPPER(F:NAME),2,1) <> 0", false},   // another step
      {"INSTRING('AB',FINDUPPER(F:NAME),1,2) <> 0", false},   // another start
      {"INSTRING('AB',FINDUPPER(F:NAME),1.0,1) <> 0", false},
      {"INSTRING(F:CITY,FINDUPPER(F:NAME),1,1) <> 0", false},  // a needle that is not constant
      {"INSTRING('AB',F:NUM,1,1) <> 0", false},
  };
  for (const auto& c : cases) {
    CompiledExpression general;
    ASSERT_EQ(CompileForView(view_, c.text, general), 0) << c.text;
    EXPECT_EQ(BufferExpression::Compile(*general.Root(), view_) != nullptr, c.covered) << c.text;
  }
}

}  // namespace
}  // namespace ordilan::view
