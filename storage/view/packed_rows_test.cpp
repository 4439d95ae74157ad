// Packed rows sort exactly as whole rows do and come back unchanged; damaged bytes are refused.
#include "storage/view/packed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ordilan::view {
namespace {

constexpr const char* kTexts[] = {"", "a", "A", "a  ", "ab", "B", "b", "zz", "Zz", "m n", "~"};

Row RandomRow(std::mt19937& random, std::size_t keys, std::size_t pointers) {
  Row row;
  for (std::size_t i = 0; i < pointers; ++i) {
    row.pointers.push_back(static_cast<std::int32_t>(random() % 4));
  }
  for (std::size_t i = 0; i < keys; ++i) {
    SortValue value;
    value.is_text = random() % 4 != 0;  // now and then a number among texts
    if (value.is_text) {
      value.text = kTexts[random() % std::size(kTexts)];
    } else {
      value.number = static_cast<double>(static_cast<int>(random() % 7) - 3) / 2;
    }
    row.keys.push_back(value);
  }
  return row;
}

bool SameRow(const Row& a, const Row& b) {
  if (a.pointers != b.pointers || a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].is_text != b.keys[i].is_text || a.keys[i].text != b.keys[i].text ||
        a.keys[i].number != b.keys[i].number) {
      return false;
    }
  }
  return true;
}

TEST(PackedRowsTest, SortAsWholeRowsDo) {
  const struct {
    std::vector<bool> descending;
    std::size_t pointers;
  } cases[] = {
      {{false}, 1},
      {{true}, 1},
      {{false, true}, 2},
      {{true, false, true}, 3},
  };
  std::mt19937 random(5);
  for (const auto& c : cases) {
    OrderList order(c.descending.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i].descending = c.descending[i];
    std::vector<Row> rows;
    PackedRows packed(256);  // small blocks: many of them
    std::size_t packed_bytes = 0;
    for (int i = 0; i < 300; ++i) {
      rows.push_back(RandomRow(random, order.size(), c.pointers));
      packed.Add(rows.back());
      std::string bytes;
      PackRow(rows.back(), bytes);
      packed_bytes += bytes.size();
    }
    // The memory counted is the rows' own bytes, their index and what the blocks leave unused.
    EXPECT_GE(packed.Bytes(), packed_bytes + rows.size() * sizeof(std::uint64_t));
    EXPECT_LE(packed.Bytes(), 2 * packed_bytes + 2 * rows.size() * sizeof(std::uint64_t) + 256);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& a, const Row& b) { return RowBefore(a, b, order); });
    packed.Sort(order);
    ASSERT_EQ(packed.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row row = packed.At(i);
      // Rows equal in keys and pointers may come in either order: compare their places.
      EXPECT_FALSE(RowBefore(row, rows[i], order) || RowBefore(rows[i], row, order)) << i;
    }
    packed.Clear();
    EXPECT_TRUE(packed.empty());
  }
}

TEST(PackedRowsTest, UnpackGivesTheRowBackAndRefusesDamagedBytes) {
  std::mt19937 random(9);
  for (int round = 0; round < 50; ++round) {
    const Row row = RandomRow(random, random() % 4, 1 + random() % 3);
    std::string bytes;
    PackRow(row, bytes);
    ASSERT_EQ(PackedLength(bytes), bytes.size());
    Row back;
    ASSERT_TRUE(UnpackRow(bytes, back));
    EXPECT_TRUE(SameRow(back, row));
    // Cut short, or a length that says more or less than there is.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
      EXPECT_FALSE(UnpackRow(std::string_view(bytes).substr(0, cut), back)) << cut;
    }
    std::string longer = bytes + "x";
    EXPECT_FALSE(UnpackRow(longer, back));
    // A key count far beyond the bytes.
    std::string garbled = bytes;
    const std::size_t key_count_at = 8 + 4 * row.pointers.size();
    garbled[key_count_at + 3] = '\x7f';
    EXPECT_FALSE(UnpackRow(garbled, back));
  }
}

}  // namespace
}  // namespace ordilan::view
