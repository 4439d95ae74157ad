/*
 * Tests PointerArray against its size-class tables: the values in the tables, growth at every
 * capacity boundary, shrinking at every threshold, shifting on insert and delete, and destruction
 * of owned elements, including after a move. Tag stores small integers as pointer values that are
 * compared but never dereferenced.
 */
#include "runtime/pointer_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ordilan {
namespace {

void* Tag(std::uintptr_t n) { return reinterpret_cast<void*>(n); }
std::uintptr_t TagOf(void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(PointerArrayTest, ClassTables) {
  // Each pair is a class number and its expected capacity.
  const std::size_t some_capacities[][2] = {
      {0, 0},      {1, 2},        {6, 64},       {8, 256},       {9, 1024},      {13, 16000},
      {15, 65000}, {20, 2000000}, {21, 3000000}, {28, 10000000}, {29, 20000000}, {37, 100000000},
  };
  for (const auto& c : some_capacities) {
    EXPECT_EQ(PointerArray::ClassCapacity(static_cast<int>(c[0])), c[1]) << c[0];
  }
  for (int size_class = 1; size_class < PointerArray::kClassCount; ++size_class) {
    // Capacities grow, and a shrink always lands in a class that holds the remaining count.
    EXPECT_GT(PointerArray::ClassCapacity(size_class), PointerArray::ClassCapacity(size_class - 1));
    // MoveToClass copies the remaining count into the smaller class, so this bound must hold for
    // every class.
    EXPECT_LE(PointerArray::ClassShrinkThreshold(size_class),
              PointerArray::ClassCapacity(size_class - 1))
        << size_class;
  }
  EXPECT_EQ(PointerArray::ClassShrinkThreshold(6), 0u);
  EXPECT_EQ(PointerArray::ClassShrinkThreshold(7), 48u);
  EXPECT_EQ(PointerArray::ClassShrinkThreshold(13), 6144u);
  EXPECT_EQ(PointerArray::ClassShrinkThreshold(29), 9500000u);
  EXPECT_EQ(PointerArray::ClassShrinkThreshold(37), 89000000u);
}

TEST(PointerArrayTest, GrowsAtEachCapacityBoundary) {
  PointerArray array;
  EXPECT_EQ(array.SizeClass(), 0);
  for (std::uintptr_t n = 1; n <= 5000; ++n) {
    const std::size_t count_before = array.Count();
    const int class_before = array.SizeClass();
    ASSERT_TRUE(array.Append(Tag(n)));
    // Growth must happen exactly when the append finds the count equal to the capacity, and never
    // earlier.
    if (count_before == PointerArray::ClassCapacity(class_before)) {
      ASSERT_EQ(array.SizeClass(), class_before + 1) << "at count " << n;
    } else {
      ASSERT_EQ(array.SizeClass(), class_before) << "at count " << n;
    }
  }
  EXPECT_EQ(array.SizeClass(), 12);  // 4096 < 5000 <= 8192
}

TEST(PointerArrayTest, ShrinksAtEachThreshold) {
  PointerArray array;
  for (std::uintptr_t n = 1; n <= 3000; ++n) ASSERT_TRUE(array.Append(Tag(n)));
  ASSERT_EQ(array.SizeClass(), 11);  // 2048 < 3000 <= 4096
  std::vector<int> shrink_counts;
  while (array.Count() > 0) {
    const int class_before = array.SizeClass();
    // Deleting from the end shrinks one class at a time. Trace from class 11: 1536 goes to class
    // 10, then 640 to 9, 192 to 8, 96 to 7, 48 to 6. The final delete to 0 steps only from 6 to 5.
    ASSERT_TRUE(array.Delete(array.Count() - 1));
    if (array.SizeClass() != class_before) {
      ASSERT_EQ(array.SizeClass(), class_before - 1);
      ASSERT_LE(array.Count(), PointerArray::ClassShrinkThreshold(class_before));
      shrink_counts.push_back(static_cast<int>(array.Count()));
    } else {
      ASSERT_GT(array.Count(), PointerArray::ClassShrinkThreshold(class_before));
    }
  }
  // 1536 (class 11 -> 10), 640, 192, 96, 48, then the small classes all at 0.
  const std::vector<int> expected = {1536, 640, 192, 96, 48, 0};
  EXPECT_EQ(shrink_counts, expected);
  EXPECT_EQ(array.SizeClass(), 5);  // classes 1..6 shrink only at 0, one class per delete
}

TEST(PointerArrayTest, InsertAndDeleteShiftElements) {
  PointerArray array;
  for (std::uintptr_t n : {1, 2, 3}) array.Append(Tag(n));
  array.Insert(0, Tag(10));
  array.Insert(2, Tag(20));
  array.Insert(99, Tag(30));  // past the end appends
  std::vector<std::uintptr_t> seen;
  for (std::size_t i = 0; i < array.Count(); ++i) seen.push_back(TagOf(array.Get(i)));
  // Trace: [1,2,3], then 10 at 0 gives [10,1,2,3], 20 at 2 gives [10,1,20,2,3], and 99 appends 30.
  EXPECT_EQ(seen, (std::vector<std::uintptr_t>{10, 1, 20, 2, 3, 30}));
  // Removing position 1 leaves [10,20,2,3,30], so position 5 is now out of range.
  EXPECT_TRUE(array.Delete(1));
  EXPECT_FALSE(array.Delete(5));
  EXPECT_EQ(TagOf(array.Get(1)), 20u);
  EXPECT_EQ(array.Get(5), nullptr);
  EXPECT_TRUE(array.Set(0, Tag(11)));
  EXPECT_FALSE(array.Set(9, Tag(11)));
  EXPECT_EQ(TagOf(array.Get(0)), 11u);
}

// Counts destroyer calls across the test. It must be reset at the start of each test that reads
// it.
int destroyed = 0;
void CountDestroyed(void* element) {
  ++destroyed;
  delete static_cast<int*>(element);
}

TEST(PointerArrayTest, OwningArrayDestroysOnRequestAndAtTheEnd) {
  destroyed = 0;
  {
    PointerArray array(CountDestroyed);
    for (int i = 0; i < 10; ++i) array.Append(new int(i));
    int* kept = static_cast<int*>(array.Get(0));
    // A delete without destruction leaves ownership with the caller, so the test frees that int
    // itself.
    array.Delete(0, false);
    delete kept;
    array.Delete(0, true);
    EXPECT_EQ(destroyed, 1);
    PointerArray moved = std::move(array);
    EXPECT_EQ(moved.Count(), 8u);
    EXPECT_EQ(array.Count(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
  }
  // Ten ints less the one freed by hand and the one destroyed on request leave eight. These are
  // destroyed by `moved` at scope end, giving 9, while the moved-from array destroys none.
  EXPECT_EQ(destroyed, 9);
}

}  // namespace
}  // namespace ordilan
