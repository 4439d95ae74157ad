/*
 * Tests the string stack through the calling thread's shared instance, so each test must leave it
 * empty for the next. Together the tests cover text and value pushes, functions applied to the
 * top, popping into fixed string and decimal fields, the full-stack limit, and when object entries
 * are converted and destroyed.
 */
#include "runtime/string_stack.h"

#include <gtest/gtest.h>

#include "runtime/strings.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// Counts live instances through the caller's int, so a test sees exactly when an entry destroys
// its object.
class Counter : public StackTemporary {
 public:
  explicit Counter(int* alive) : alive_(alive) { ++*alive_; }
  ~Counter() override { --*alive_; }
  std::string ToText() const override { return "  object  "; }

 private:
  int* alive_;
};

TEST(StringStackTest, PushPopAndTheFunctionsOnTheTop) {
  StringStack& stack = CurrentStringStack();
  ASSERT_TRUE(stack.Empty());
  std::int32_t number = -15;
  auto number_ref = MakeValueRef(TypeCode::kLong, &number, 4);
  EXPECT_TRUE(stack.PushText("  hello  "));
  EXPECT_TRUE(stack.PushValue(*number_ref));
  EXPECT_EQ(stack.Depth(), 2u);
  EXPECT_EQ(stack.PopText(), "-15");
  // After "-15" is popped the top is "  hello  "; Left with width 7 drops the two leading blanks
  // to give "hello  ", which Upper turns into "HELLO  ".
  EXPECT_TRUE(stack.ApplyToTop([](std::string_view s) { return Left(s, 7); }));
  EXPECT_TRUE(stack.ApplyToTop([](std::string_view s) { return Upper(s); }));
  EXPECT_EQ(stack.TopText(), "HELLO  ");
  char field[4];
  auto field_ref = MakeValueRef(TypeCode::kString, field, sizeof field);
  // The four-character field receives "HELL", the first four characters of the popped text.
  EXPECT_TRUE(stack.PopInto(*field_ref));
  EXPECT_EQ(std::string(field, 4), "HELL");
  EXPECT_FALSE(stack.PopInto(*field_ref));  // empty: the variable stays as it was
  EXPECT_EQ(std::string(field, 4), "HELL");
  EXPECT_EQ(stack.PopText(), "");
  std::uint8_t amount[3] = {};
  auto amount_ref = MakeValueRef(TypeCode::kPDecimal, amount, sizeof amount, 2);
  EXPECT_TRUE(stack.PushText("  -1.239"));
  EXPECT_TRUE(amount_ref->PopString());  // a number from text, rounded to the field's places
  EXPECT_EQ(amount_ref->GetText(), "-1.24");
  EXPECT_TRUE(amount_ref->PushString());
  EXPECT_EQ(stack.PopText(), "-1.24");
  // The decimal's pushed text was already popped, so the stack is empty and PopString fails.
  EXPECT_FALSE(amount_ref->PopString());
  EXPECT_FALSE(stack.ApplyToTop([](std::string_view s) { return std::string(s); }));
}

TEST(StringStackTest, FullStackRefusesPushes) {
  StringStack& stack = CurrentStringStack();
  for (std::size_t i = 0; i < StringStack::kCapacity; ++i) {
    ASSERT_TRUE(stack.PushText(std::to_string(i)));
  }
  EXPECT_FALSE(stack.PushText("one too many"));
  EXPECT_FALSE(stack.PushTakenText(std::string("taken over")));
  EXPECT_EQ(stack.Depth(), StringStack::kCapacity);
  // The top entry is the last pushed, the text of loop index 31.
  EXPECT_EQ(stack.PopText(), "31");
  stack.Clear();
  EXPECT_TRUE(stack.Empty());
}

TEST(StringStackTest, ObjectEntriesConvertWhenReadAndDieWhenPopped) {
  StringStack& stack = CurrentStringStack();
  int alive = 0;
  EXPECT_TRUE(stack.PushObject(std::make_unique<Counter>(&alive)));
  EXPECT_TRUE(stack.PushObject(std::make_unique<Counter>(&alive)));
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(stack.TopKind(), StringStack::EntryKind::kObject);
  // Reading the top object through ApplyToTop converts it to text and destroys it, leaving only
  // the lower object alive.
  EXPECT_TRUE(stack.ApplyToTop([](std::string_view s) { return Clip(s); }));
  EXPECT_EQ(stack.TopKind(), StringStack::EntryKind::kText);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(stack.PopText(), "  object");
  EXPECT_EQ(stack.PopText(), "  object  ");
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(stack.PushObject(std::make_unique<Counter>(&alive)));
  // Clear destroys a remaining object without converting it.
  stack.Clear();
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace ordilan
