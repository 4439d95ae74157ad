/*
 * Tests that KeyBuilder turns record bytes into key values whose plain byte comparison follows the
 * field's value order, ascending or descending. It also tests that EncodeCharTables and
 * DecodeCharTables round-trip the stored tables and reject malformed records. OneFieldTable gives
 * every case a table with one field and one key, so each case exercises a single component. Raw
 * supplies a native value's bytes as the record buffer, and ExpectOrder compares each built key
 * with the key of the value before it. The string cases cover terminators, length bytes and case
 * folding, and a reversed collation shows that the order follows the tables passed in.
 */
#include "storage/fwf/key_value.h"

#include <gtest/gtest.h>

#include <cstring>

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {
namespace {

// A table with one field of `type` and `length` bytes at offset 0, keyed on it.
TableDefinition OneFieldTable(TypeCode type, std::uint16_t length, bool descending = false,
                              std::uint8_t key_flags = 0) {
  TableDefinition table;
  table.record_length = length;
  FieldDefinition field;
  field.type = type;
  field.length = length;
  field.name = "F";
  table.fields.push_back(field);
  KeyDefinition key;
  key.name = "K";
  key.flags = key_flags;
  // The component names field 0, and its second member is 1 when the component is descending and 0
  // otherwise.
  key.components.push_back({0, static_cast<std::uint16_t>(descending ? 1 : 0)});
  table.keys.push_back(key);
  return table;
}

template <typename T>
std::string Raw(T value) {
  // The record is the value's object representation in host byte order, so a buffer of sizeof(T)
  // bytes holds exactly the one field.
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Asserts that the keys of `values` (given in ascending order) ascend strictly, or descend for a
// descending key.
template <typename T>
void ExpectOrder(TypeCode type, std::initializer_list<T> values) {
  const CharTables tables = CharTables::Defaults();
  // Each value list is checked with the same tables in both directions, and the expected
  // comparison flips for the descending key.
  for (bool descending : {false, true}) {
    const TableDefinition table = OneFieldTable(type, sizeof(T), descending);
    const KeyBuilder builder(table, 0, tables);
    std::string previous;
    bool first = true;
    for (T value : values) {
      const std::string key = builder.Build(Raw(value));
      // A numeric component is as long as its field, so a key with one component has the field's
      // size.
      ASSERT_EQ(key.size(), sizeof(T));
      if (!first) {
        // The comparison is strict, so two distinct values with equal keys fail just as reversed
        // keys do.
        EXPECT_EQ(descending ? key < previous : key > previous, true)
            << "value " << value << (descending ? " descending" : " ascending");
      }
      previous = key;
      first = false;
    }
  }
}

TEST(KeyValueTest, NumbersSortInValueOrderBothWays) {
  // The lists cross sign and byte boundaries. In little-endian raw bytes, 255 is FF 00 00 00 and
  // 256 is 00 01 00 00, so comparing the unconverted bytes would put 256 first.
  ExpectOrder<std::int32_t>(TypeCode::kLong, {INT32_MIN, -70000, -1, 0, 1, 255, 256, INT32_MAX});
  ExpectOrder<std::int16_t>(TypeCode::kShort, {-32768, -2, 0, 3, 32767});
  ExpectOrder<std::uint32_t>(TypeCode::kULong, {0u, 1u, 256u, 65536u, 0xFFFFFFFFu});
  ExpectOrder<std::uint16_t>(TypeCode::kUShort, {0, 1, 256, 0xFFFF});
  // Both signs are included: raw IEEE bytes of negative numbers order backwards by magnitude, so
  // -2.5 against -0.5 checks that negatives are handled.
  ExpectOrder<double>(TypeCode::kReal, {-1e300, -2.5, -0.5, 0.0, 0.25, 1.0, 3e10});
  ExpectOrder<float>(TypeCode::kSReal, {-100.0f, -0.5f, 0.0f, 0.25f, 7.0f});
}

TEST(KeyValueTest, DecimalsSortBySignAndMagnitude) {
  // DECIMAL(5,2) in 3 packed bytes: sign nibble first, then five digits.
  const std::vector<std::string> ascending = {
      std::string("\xF9\x99\x99", 3),  // -999.99
      std::string("\xF0\x10\x00", 3),  // -100.00
      std::string("\xF0\x00\x01", 3),  // -0.01
      std::string("\x00\x00\x00", 3),  // 0
      std::string("\x00\x00\x25", 3),  // 0.25
      std::string("\x09\x99\x99", 3),  // 999.99
  };
  const CharTables tables = CharTables::Defaults();
  for (bool descending : {false, true}) {
    const TableDefinition table = OneFieldTable(TypeCode::kDecimal, 3, descending);
    const KeyBuilder builder(table, 0, tables);
    // Only neighbours are compared; a strict order between each adjacent pair orders the whole
    // list by transitivity.
    for (std::size_t i = 1; i < ascending.size(); ++i) {
      const std::string low = builder.Build(ascending[i - 1]);
      const std::string high = builder.Build(ascending[i]);
      EXPECT_EQ(descending ? high < low : low < high, true) << i << " descending=" << descending;
    }
  }
}

TEST(KeyValueTest, StringTypesPadAndFoldCaseThroughTheStoredTables) {
  const CharTables tables = CharTables::Defaults();
  // `equal` says whether a and b must give the same key. The cases show that kKeyNoCase folds
  // case, and that bytes after a CSTRING's NUL or past a PSTRING's counted characters do not
  // count.
  const struct {
    TypeCode type;
    std::uint8_t flags;
    std::string a, b;
    bool equal;
  } cases[] = {
      {TypeCode::kString, kKeyNoCase, "xyz ", "XYZ ", true},
      {TypeCode::kString, 0, "xyz ", "XYZ ", false},
      {TypeCode::kCString, 0, std::string("ab\0zz", 5), std::string("ab\0qq", 5), true},
      {TypeCode::kPString, 0,
       std::string("\x02"
                   "abzz",
                   5),
       std::string("\x02"
                   "abqq",
                   5),
       true},
      {TypeCode::kPString, kKeyNoCase,
       std::string("\x02"
                   "AB\0\0",
                   5),
       std::string("\x02"
                   "ab\0\0",
                   5),
       true},
  };
  // Each case is a five-byte string field keyed with the case's flags.
  for (const auto& c : cases) {
    const TableDefinition table = OneFieldTable(c.type, 5, false, c.flags);
    const KeyBuilder builder(table, 0, tables);
    EXPECT_EQ(builder.Build(c.a) == builder.Build(c.b), c.equal) << c.a;
  }
  // A PSTRING's component starts with its characters, not its length byte.
  const TableDefinition table = OneFieldTable(TypeCode::kPString, 4, false, 0);
  // A one-character PSTRING in four bytes keys as 'z' followed by three zero bytes: the length
  // byte is dropped, and the unused bytes become zeros whatever they held.
  EXPECT_EQ(KeyBuilder(table, 0, tables)
                .Build(std::string("\x01"
                                   "z..",
                                   4)),
            std::string("z\0\0\0", 4));
}

TEST(KeyValueTest, CollationComesFromTheTablesGiven) {
  CharTables reversed = CharTables::Defaults();
  // Maps each byte c to 255 - c, which reverses the default order of single characters.
  for (int c = 0; c < 256; ++c) reversed.collation[c] = static_cast<std::uint8_t>(255 - c);
  const TableDefinition table = OneFieldTable(TypeCode::kString, 1);
  // The records "a" and "b" key one way under the defaults and the other way under the reversed
  // table, so the builder takes its order from the tables it is given.
  EXPECT_LT(KeyBuilder(table, 0, CharTables::Defaults()).Build("a"),
            KeyBuilder(table, 0, CharTables::Defaults()).Build("b"));
  EXPECT_GT(KeyBuilder(table, 0, reversed).Build("a"), KeyBuilder(table, 0, reversed).Build("b"));
}

TEST(CharTablesRecordTest, RoundTripsAndChecksItsSize) {
  CharTables tables = CharTables::Defaults();
  // A new upper/lower pair that partner each other, so the round trip carries non-default class
  // and case data.
  tables.char_class[0xC9] = kCharUpper;  // É / é
  tables.char_class[0xE9] = kCharLower;
  tables.case_partner[0xC9] = 0xE9;
  tables.case_partner[0xE9] = 0xC9;
  // Collation now differs from byte order, which the encoder reports in its leading flag byte.
  tables.collation['b'] = 'a';
  tables.digraphs.push_back({0xDF, 's', 's'});
  const std::string data = EncodeCharTables(tables);
  // One flag byte plus the kCharTablesSize (1152) bytes of tables.
  ASSERT_EQ(data.size(), 1153u);
  EXPECT_EQ(data[0], 1);                                       // collation differs from byte order
  // Per the comment, the bytes right after the flag are a to-upper map, so the entry for é holds
  // É.
  EXPECT_EQ(static_cast<std::uint8_t>(data[1 + 0xE9]), 0xC9);  // to-upper map
  CharTables back;
  ASSERT_TRUE(DecodeCharTables(data, &back).ok());
  EXPECT_EQ(back.collation, tables.collation);
  EXPECT_EQ(back.char_class, tables.char_class);
  EXPECT_EQ(back.case_partner, tables.case_partner);
  ASSERT_EQ(back.digraphs.size(), 1u);
  EXPECT_EQ(back.digraphs[0].character, 0xDF);
  // Dropping the flag byte leaves the record one byte short, and it is rejected.
  EXPECT_EQ(DecodeCharTables(data.substr(1), &back).number(), kCheckCharTables);
  std::string too_many = data;
  // Byte 1024 of the tables is set to 17, which is more than the 16 digraphs the decoder allows.
  too_many[1 + 1024] = 17;
  EXPECT_EQ(DecodeCharTables(too_many, &back).number(), kCheckCharTables);
}

}  // namespace
}  // namespace ordilan::fwf
