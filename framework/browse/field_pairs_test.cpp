/*
 * Tests FieldPairs and BufferedFieldPairs against a struct whose fields the pairs refer to. The
 * checks cover copying one side to the other, comparing every pair, clearing to blanks and zero, a
 * right side held as a copy of the left value, and saving and restoring the left values in a
 * buffer.
 */
#include "framework/browse/field_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace ordilan {
namespace {

struct Values {
  // Six space-padded bytes stand for a fixed string field, so a cleared one is expected to be six
  // blanks.
  char text[6] = {'a', 'b', ' ', ' ', ' ', ' '};
  std::int32_t number = 7;
  std::unique_ptr<ValueRef> Text() { return MakeValueRef(TypeCode::kString, text, sizeof text); }
  std::unique_ptr<ValueRef> Number() { return MakeValueRef(TypeCode::kLong, &number, 4); }
};

TEST(FieldPairsTest, AssignsComparesAndClearsEveryPairBothWays) {
  Values left, right;
  // Both fields of the right side start different from the left side, so the first comparison is
  // false.
  std::memcpy(right.text, "zz    ", 6);
  right.number = 1;
  FieldPairs pairs;
  pairs.AddPair(left.Text(), right.Text());
  pairs.AddPair(left.Number(), right.Number());
  EXPECT_FALSE(pairs.EqualLeftRight());
  pairs.AssignLeftToRight();
  EXPECT_TRUE(pairs.EqualLeftRight());
  EXPECT_EQ(std::string(right.text, 6), "ab    ");
  EXPECT_EQ(right.number, 7);
  right.number = 9;
  EXPECT_FALSE(pairs.EqualLeftRight()) << "one pair differing is enough";
  pairs.AssignRightToLeft();
  EXPECT_EQ(left.number, 9);
  // Clearing one side leaves the other untouched: right.number is still 9 afterwards.
  pairs.ClearLeft();
  EXPECT_EQ(std::string(left.text, 6), "      ");
  EXPECT_EQ(left.number, 0);
  EXPECT_EQ(right.number, 9);
  pairs.ClearRight();
  EXPECT_EQ(right.number, 0);
  EXPECT_TRUE(pairs.EqualLeftRight());
}

TEST(FieldPairsTest, AHeldRightSideStartsAsTheLeftValueAndKeepsItsOwn) {
  Values left;
  FieldPairs pairs;
  // The held right side is a copy taken when the pair is added, so changing left.number to 8
  // leaves it at 7, with type and size taken from the left value.
  pairs.AddPairWithHeldRight(left.Text());
  pairs.AddPairWithHeldRight(left.Number());
  EXPECT_TRUE(pairs.EqualLeftRight());
  left.number = 8;
  EXPECT_FALSE(pairs.EqualLeftRight());
  EXPECT_EQ(pairs.Right(1).GetLong(), 7);
  EXPECT_EQ(pairs.Right(0).Type(), TypeCode::kString);
  EXPECT_EQ(pairs.Right(0).Size(), 6u);
}

TEST(FieldPairsTest, TheBufferSavesComparesAndRestoresTheLeftValues) {
  Values left, right;
  BufferedFieldPairs pairs;
  pairs.AddPair(left.Text(), right.Text());
  pairs.AddPair(left.Number(), right.Number());
  pairs.SaveLeft();
  EXPECT_TRUE(pairs.EqualLeftBuffer());
  std::memcpy(left.text, "xy", 2);
  left.number = 3;
  EXPECT_FALSE(pairs.EqualLeftBuffer());
  EXPECT_EQ(pairs.Buffer(1).GetLong(), 7);
  pairs.RestoreLeft();
  EXPECT_EQ(std::string(left.text, 6), "ab    ");
  EXPECT_EQ(left.number, 7);
  // Kill empties the buffered pairs, leaving no pairs counted.
  pairs.Kill();
  EXPECT_EQ(pairs.Count(), 0u);
}

}  // namespace
}  // namespace ordilan
