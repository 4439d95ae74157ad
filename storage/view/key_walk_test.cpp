// The bounds a key walk takes from a filter may narrow the walk but never cut off a row the
// filter keeps: checked for random filters over every value of a small set.
#include "storage/view/key_walk.h"

#include <gtest/gtest.h>

#include <random>

#include "runtime/strings.h"
#include "runtime/value_ref.h"
#include "storage/testing_declarations.h"
#include "storage/view/view_state.h"

namespace ordilan::view {
namespace {

// The words include an empty text, pairs that differ only in case, words that are prefixes of
// others, and non-letters. These are the cases where a text's upper-case form can sort apart from
// the text itself.
constexpr const char* kWords[] = {"",   "a", "A",  "ab", "Ab", "b", "m",   "M", "mz",
                                  "Mz", "n", "zz", "[",  "_",  "~", "a b", "0", "9"};
// All six relations are drawn, including <>, which the header does not list among the bounding
// ones; the test checks only that no kept row falls outside the bounds.
constexpr const char* kRelations[] = {"=", "<>", "<", ">", "<=", ">="};

// A candidate ORDER lead: its expression text, the field number it reads (1 is F:NAME and 2 is
// F:NUM, in layout order) and whether it is the UPPER form.
struct Lead {
  const char* text;
  int field;
  bool upper;
};

// 600 random filters of one to three AND-ed conditions each give bounds. For every record the
// filter keeps, the lead's value must lie inside them. For the UPPER lead, the upper-case form of
// a seekable bound must also not pass the value.
TEST(LeadBoundsTest, BoundsNeverCutOffARowTheFilterKeeps) {
  FileDesc file;
  file.label = "F";
  file.prefix = "F";
  RecordLayout layout;
  layout.fields = {ordilan::testing::MakeField(TypeCode::kString, 0, 4, "F:NAME", "@s4"),
                   ordilan::testing::MakeField(TypeCode::kLong, 4, 4, "F:NUM", "@n6")};
  layout.size = 8;
  file.SetRecord(layout);
  ViewDesc view;
  view.primary = &file;
  const Lead leads[] = {{"UPPER(F:NAME)", 1, true}, {"F:NAME", 1, false}, {"F:NUM", 2, false}};
  // A fixed seed makes each run draw the same filters, so a failure repeats.
  std::mt19937 random(20261213);
  int bounded = 0;
  for (int round = 0; round < 600; ++round) {
    // The three leads take turns, 200 rounds each.
    const Lead& lead = leads[round % 3];
    const bool text = lead.field == 1;
    auto constant = [&]() -> std::string {
      // Number constants run from -4 to 4; text constants are a quoted word from kWords.
      if (!text) return std::to_string(static_cast<int>(random() % 9) - 4);
      return std::string("'") + kWords[random() % std::size(kWords)] + "'";
    };
    std::string filter;
    const int conditions = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < conditions; ++c) {
      std::string condition;
      const std::string relation = kRelations[random() % std::size(kRelations)];
      // Case 0 puts the constant on the left, so the relation reads mirrored. Case 1 negates a
      // condition. Case 2 ORs the condition with one on another field. Cases 3 and 4 both fall to
      // the plain form, so it comes most often.
      switch (random() % 5) {
        case 0:
          condition = constant() + " " + relation + " " + lead.text;
          break;
        case 1:
          condition = "NOT (" + std::string(lead.text) + " " + relation + " " + constant() + ")";
          break;
        case 2:
          condition = "(" + std::string(lead.text) + " " + relation + " " + constant() + " OR " +
                      "F:NUM = 2)";
          break;
        default:
          condition = std::string(lead.text) + " " + relation + " " + constant();
          break;
      }
      filter += (filter.empty() ? "" : " AND ") + condition;
    }
    SCOPED_TRACE(filter);
    CompiledExpression compiled;
    ASSERT_EQ(CompileForView(view, filter, compiled), 0);
    OrderComponent component;
    component.text = lead.text;
    ASSERT_EQ(CompileForView(view, lead.text, component.expression), 0);
    const LeadBounds bounds =
        BoundsFromFilter(compiled, component, *file.Field(lead.field), lead.upper);
    // Counted so the end can check that enough rounds had a bound to test.
    if (bounds.low || bounds.high) ++bounded;
    for (std::size_t v = 0; v < std::size(kWords); ++v) {
      // Row v holds word v and the number v-9, so F:NUM runs from -9 to 8 over the 18 words and
      // covers the constants -4 to 4 from both sides.
      file.FieldValue(1)->SetText(kWords[v]);
      file.FieldValue(2)->SetLong(static_cast<std::int32_t>(v) - 9);
      // Rows the filter drops are skipped: a bound is allowed to exclude them.
      if (!compiled.EvaluateTruth()) continue;
      const SortValue value = component.Evaluate();
      if (bounds.low) {
        EXPECT_GE(CompareSortValues(value, *bounds.low), 0) << kWords[v];
      }
      if (bounds.high) {
        EXPECT_LE(CompareSortValues(value, *bounds.high), 0) << kWords[v];
      }
      // Where the walk starts: the key's (upper-case) form of a bound must not pass the value.
      if (lead.upper && bounds.low && bounds.low_seekable) {
        EXPECT_LE(CompareStrings(Upper(bounds.low->text), value.text), 0) << kWords[v];
      }
      if (lead.upper && bounds.high && bounds.high_seekable) {
        EXPECT_GE(CompareStrings(Upper(bounds.high->text), value.text), 0) << kWords[v];
      }
    }
  }
  // More than 200 of the 600 rounds must yield at least one bound.
  EXPECT_GT(bounded, 200);  // the filters bound the lead often enough to test something
}

// Per the cases, 200 and 5 become bounds on the BYTE field, while 300, -5 and 256 give none, on
// either side.
TEST(LeadBoundsTest, AConstantTheFieldCannotHoldIsNoBound) {
  FileDesc file;
  file.label = "F";
  file.prefix = "F";
  RecordLayout layout;
  layout.fields = {ordilan::testing::MakeField(TypeCode::kByte, 0, 1, "F:SMALL", "@n3")};
  layout.size = 1;
  file.SetRecord(layout);
  ViewDesc view;
  view.primary = &file;
  OrderComponent lead;
  lead.text = "F:SMALL";
  ASSERT_EQ(CompileForView(view, lead.text, lead.expression), 0);
  const struct {
    const char* filter;
    bool low;
    bool high;
  } cases[] = {
      {"F:SMALL <= 300 AND F:SMALL >= -5", false, false},
      {"F:SMALL <= 200 AND F:SMALL >= 5", true, true},
      {"F:SMALL < 256", false, false},
  };
  for (const auto& c : cases) {
    CompiledExpression filter;
    ASSERT_EQ(CompileForView(view, c.filter, filter), 0) << c.filter;
    // The lead is the plain field, not an UPPER form.
    const LeadBounds bounds = BoundsFromFilter(filter, lead, *file.Field(1), false);
    EXPECT_EQ(bounds.low.has_value(), c.low) << c.filter;
    EXPECT_EQ(bounds.high.has_value(), c.high) << c.filter;
  }
}

}  // namespace
}  // namespace ordilan::view
