// Packed rows sort exactly as whole rows do and come back unchanged; damaged bytes are refused.
#include "storage/view/packed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "runtime/char_tables.h"

namespace ordilan::view {
namespace {

// Texts alike in their first 8 bytes and beyond, a byte below the blank, blanks inside.
constexpr const char* kTexts[] = {"",          "a",          "A",          "a  ",
                                  "ab",        "B",          "b",          "zz",
                                  "Zz",        "m n",        "~",          "abcdefgh",
                                  "abcdefghi", "abcdefghij", "ABCDEFGHIJ", "abcdefgh\x01",
                                  "a\x01",     "abcdefg",    "abcdefg\x01"};
constexpr double kNumbers[] = {0.0, -0.0, 1.5, -1.5, 2, -2, 1e300, -1e300, 1e-300, 0.25};

enum class Kinds { kMixed, kTexts, kNumbers };

SortValue RandomValue(std::mt19937& random, Kinds kinds) {
  SortValue value;
  // Now and then a number among texts.
  value.is_text = kinds == Kinds::kTexts || (kinds == Kinds::kMixed && random() % 4 != 0);
  if (value.is_text) {
    value.text = kTexts[random() % std::size(kTexts)];
  } else {
    value.number = kNumbers[random() % std::size(kNumbers)];
  }
  return value;
}

Row RandomRow(std::mt19937& random, std::size_t keys, std::size_t pointers,
              Kinds kinds = Kinds::kMixed) {
  Row row;
  for (std::size_t i = 0; i < pointers; ++i) {
    row.pointers.push_back(static_cast<std::int32_t>(random() % 4));
  }
  for (std::size_t i = 0; i < keys; ++i) row.keys.push_back(RandomValue(random, kinds));
  return row;
}

// Collation weights unlike byte order: letters of both cases weigh the same, and the byte below
// the blank weighs more than every letter.
CharTables UnusualCollation() {
  CharTables tables = CharTables::Defaults();
  for (int c = 'a'; c <= 'z'; ++c) tables.collation[c] = tables.collation[c - 'a' + 'A'];
  tables.collation[1] = 250;
  return tables;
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
    Kinds kinds;
    bool unusual_collation;
  } cases[] = {
      {{false}, 1, Kinds::kMixed, false},          {{true}, 1, Kinds::kMixed, false},
      {{false, true}, 2, Kinds::kMixed, false},    {{true, false, true}, 3, Kinds::kMixed, false},
      {{false}, 1, Kinds::kTexts, false},          {{true, false}, 2, Kinds::kTexts, false},
      {{false, true}, 1, Kinds::kTexts, true},     {{true}, 2, Kinds::kTexts, true},
      {{false, false}, 1, Kinds::kNumbers, false}, {{true}, 2, Kinds::kNumbers, false},
  };
  const CharTables saved = CurrentCharTables();
  std::mt19937 random(5);
  for (const auto& c : cases) {
    SetCharTables(c.unusual_collation ? UnusualCollation() : CharTables::Defaults());
    OrderList order(c.descending.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i].descending = c.descending[i];
    std::vector<Row> rows;
    PackedRows packed(256);  // small blocks: many of them
    std::size_t packed_bytes = 0;
    for (int i = 0; i < 300; ++i) {
      rows.push_back(RandomRow(random, order.size(), c.pointers, c.kinds));
      packed.Add(rows.back());
      std::string bytes;
      PackRow(rows.back(), bytes);
      packed_bytes += bytes.size();
    }
    // The memory counted is the rows' own bytes, their index and what the blocks leave unused.
    EXPECT_GE(packed.Bytes(), packed_bytes + rows.size() * PackedRows::kIndexBytesPerRow);
    EXPECT_LE(packed.Bytes(),
              2 * packed_bytes + 2 * rows.size() * PackedRows::kIndexBytesPerRow + 256);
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
  SetCharTables(saved);
}

// Where two leading parts differ, they order the values as the whole values compare.
TEST(PackedRowsTest, LeadingPartsOrderAsTheValuesCompare) {
  const CharTables saved = CurrentCharTables();
  for (const bool unusual : {false, true}) {
    SetCharTables(unusual ? UnusualCollation() : CharTables::Defaults());
    for (const Kinds kinds : {Kinds::kTexts, Kinds::kNumbers}) {
      std::vector<SortValue> values;
      if (kinds == Kinds::kTexts) {
        for (const char* text : kTexts) values.push_back({true, text, 0});
      } else {
        for (const double number : kNumbers) values.push_back({false, "", number});
      }
      for (const SortValue& a : values) {
        for (const SortValue& b : values) {
          std::uint64_t pa = 0;
          std::uint64_t pb = 0;
          ASSERT_TRUE(LeadPrefix({a.is_text, a.text, a.number}, pa));
          ASSERT_TRUE(LeadPrefix({b.is_text, b.text, b.number}, pb));
          const int c = CompareSortValues(a, b);
          SCOPED_TRACE("'" + a.text + "' " + std::to_string(a.number) + " vs '" + b.text + "' " +
                       std::to_string(b.number));
          if (pa != pb) {
            EXPECT_EQ(pa < pb ? -1 : 1, c);
          }
          if (c == 0) {
            EXPECT_EQ(pa, pb);
          }
        }
      }
    }
  }
  // Digraphs expand in comparison: a text has no leading part then.
  CharTables digraphs = CharTables::Defaults();
  digraphs.digraphs.push_back({0xC6, 'A', 'E'});  // Æ weighs as AE
  SetCharTables(digraphs);
  std::uint64_t prefix = 0;
  EXPECT_FALSE(LeadPrefix({true, "ab", 0}, prefix));
  EXPECT_TRUE(LeadPrefix({false, "", 1}, prefix));
  SetCharTables(saved);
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
