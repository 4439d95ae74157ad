/*
 * Tests the record layout helpers and the definition stream. The first test checks the byte order
 * of headers: a table's key entries, then data records, counters, definition, character tables and
 * memos, then the next table, with table names and the transaction record last. Others check that
 * key entries end with their record number, how memos split into segments, and where issued
 * numbers carry and stop. The last tests round-trip counters, transaction markers and a sample
 * definition, and check that every cut or padded definition stream fails with the definition
 * check.
 */
#include "storage/fwf/record_layout.h"

#include <gtest/gtest.h>

#include "storage/fwf/corruption.h"
#include "storage/fwf/definition.h"

namespace ordilan::fwf {
namespace {

// Key numbers run from 0 to kMaxKeyNumber (0xF2), below every other kind byte, so key entries come
// first within a table. The table-name kind 0xFE and the transaction kind 0xFF sort after every
// table's records.
TEST(RecordKindsTest, HeadersSortKeysThenDataThenCountersDefinitionTablesMemos) {
  const std::uint32_t table = 0x00000102;
  std::uint16_t header_length = 0;
  // A unique entry's header is 4 table bytes, 1 key byte and the 3 value bytes, 8 in all.
  // header_length is overwritten by the next call, so key0's header is cut at 8 by hand.
  const std::string key0 = KeyEntry(table, 0, "zzz", 9, false, &header_length);
  const std::string key1 = KeyEntry(table, 1, "aaa", 9, true, &header_length);
  // Record 2 sorts before record 0x100 only because record numbers are big-endian; in
  // little-endian order 0x100 would start with 0x00 and sort first. Memo headers order by record,
  // then memo number, then segment.
  const std::string ordered[] = {
      key0.substr(0, 8),
      key1.substr(0, header_length),
      DataHeader(table, 2),
      DataHeader(table, 0x100),
      CountersHeader(table, kKindDataRecord),
      DefinitionHeader(table, 0),
      CharTablesHeader(table),
      MemoHeader(table, 2, 0, 0),
      MemoHeader(table, 2, 0, 1),
      MemoHeader(table, 2, 1, 0),
      DataHeader(table + 1, 1),
      TableNameHeader("UNNAMED"),
      TransactionHeader(),
  };
  // Each neighbouring pair must be strictly ordered, which proves the whole list sorted; the
  // streamed index names the later entry of a failing pair.
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_LT(ordered[i - 1], ordered[i]) << i;
  }
}

TEST(RecordKindsTest, KeyEntriesEndWithTheRecordNumber) {
  std::uint16_t header_length = 0;
  const std::string unique = KeyEntry(7, 3, "val", 0x01020304, false, &header_length);
  // 4 table bytes, 1 key number byte and 3 value bytes; the 4 record-number bytes of data make the
  // entry 12 bytes.
  EXPECT_EQ(header_length, 4 + 1 + 3);
  EXPECT_EQ(unique.size(), 12u);
  EXPECT_EQ(KeyEntryRecord(unique), 0x01020304u);
  // With duplicates the header covers the whole entry, record number included, and KeyEntryRecord
  // still reads the last 4 bytes.
  const std::string dup = KeyEntry(7, 3, "val", 0x01020304, true, &header_length);
  EXPECT_EQ(header_length, dup.size());
  EXPECT_EQ(KeyEntryRecord(dup), 0x01020304u);
}

TEST(RecordKindsTest, MemoSegmentsCarryTheLengthInTheFirst) {
  // Segment 0 holds the 4-byte length plus up to 256 memo bytes, and each later segment up to 256
  // more. So 256 bytes fit in one 260-byte payload, 257 need a second segment of 1 byte, and 513 a
  // third of 1 byte.
  const struct {
    std::size_t length;
    std::uint16_t segments;
    std::size_t last_payload;
  } cases[] = {{0, 0, 0}, {1, 1, 5}, {256, 1, 260}, {257, 2, 1}, {512, 2, 256}, {513, 3, 1}};
  for (const auto& c : cases) {
    const std::string memo(c.length, 'm');
    ASSERT_EQ(MemoSegmentCount(c.length), c.segments) << c.length;
    // An empty memo has no segments, so there is no payload to read.
    if (c.segments == 0) continue;
    const std::string first = MemoSegmentPayload(memo, 0);
    // The length is little-endian: 257 (0x101) gives the bytes 0x01, 0x01, 0, 0.
    EXPECT_EQ(first.substr(0, 4), std::string({static_cast<char>(c.length & 0xFF),
                                               static_cast<char>((c.length >> 8) & 0xFF), 0, 0}));
    EXPECT_EQ(MemoSegmentPayload(memo, c.segments - 1).size(), c.last_payload) << c.length;
  }
}

TEST(RecordKindsTest, IssuedNumbersCarryAndStopBelowTableNames) {
  std::uint32_t next = 0;
  ASSERT_TRUE(NextIssuedNumber(0x000000FF, &next).ok());
  EXPECT_EQ(next, 0x00000100u);
  // 0xFDFFFFFF is the last number whose top byte is below 0xFE; stepping past it would give
  // 0xFE000000, which is refused.
  ASSERT_TRUE(NextIssuedNumber(0xFDFFFFFE, &next).ok());
  EXPECT_EQ(NextIssuedNumber(0xFDFFFFFF, &next).number(), kCheckLastIssuedNumber);
}

TEST(RecordKindsTest, CountersAndTransactionMarkersRoundTrip) {
  const auto counters = DecodeCounters(EncodeCounters({12, 34}));
  ASSERT_TRUE(counters);
  EXPECT_EQ(counters->count, 12u);
  EXPECT_EQ(counters->renumber, 34u);
  EXPECT_FALSE(DecodeCounters("short"));
  std::uint32_t number = 0;
  std::string name;
  ASSERT_TRUE(
      DecodeTransactionMarker(EncodeTransactionMarker(99, "C:\\ferNwooD.TCF"), &number, &name));
  EXPECT_EQ(number, 99u);
  EXPECT_EQ(name, "C:\\ferNwooD.TCF");
  // Seven bytes, a number and a name with no closing 0 byte, must be rejected.
  EXPECT_FALSE(DecodeTransactionMarker(std::string("\0\0\0\1abc", 7), &number, &name));
}

// The three fields cover bytes 0-29, 30-35 and 36-39, exactly the 40-byte record. For the key, the
// second value of a component is 1 when the declared component number is negative.
TableDefinition SampleTable() {
  TableDefinition table;
  table.record_length = 40;
  FieldDefinition name{TypeCode::kString, 0, "DAT:COMPANY", 1, 30, 0, 0, 0, 0, 30, "@s30"};
  FieldDefinition rate{TypeCode::kDecimal, 30, "DAT:RATE", 1, 6, 0, 0, 11, 2, 0, ""};
  FieldDefinition id{TypeCode::kLong, 36, "DAT:ID", 1, 4, 0, 0, 0, 0, 0, ""};
  table.fields = {name, rate, id};
  table.memos.push_back({std::nullopt, std::string("DAT:NOTES"), 1000, kMemoBlob});
  table.keys.push_back(
      {std::string(), std::string("DAT:BYNAME"), kKeyNoCase | kKeyDuplicates, {{0, 0}, {2, 1}}});
  return table;
}

TEST(DefinitionStreamTest, RoundTripsAndMarksBlobTables) {
  const TableDefinition table = SampleTable();
  const std::string stream = EncodeDefinition(table);
  EXPECT_EQ(stream[0], 2);  // a BLOB raises the minimum driver version
  // An absent external name is 0,1; an empty one 0,0.
  EXPECT_NE(stream.find(std::string("\0\1DAT:NOTES\0", 12)), std::string::npos);
  TableDefinition back;
  ASSERT_TRUE(DecodeDefinition(stream, &back).ok());
  EXPECT_EQ(back, table);
}

TEST(DefinitionStreamTest, DamageIsCorruption3005) {
  const std::string stream = EncodeDefinition(SampleTable());
  // Every proper prefix, the empty stream included, must fail with the definition check rather
  // than decode partially.
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    TableDefinition out;
    EXPECT_EQ(DecodeDefinition(stream.substr(0, cut), &out).number(), kCheckDefinitionStream)
        << cut;
  }
  TableDefinition out;
  // One byte past the end is damage too: the stream has to be consumed exactly.
  EXPECT_EQ(DecodeDefinition(stream + "x", &out).number(), kCheckDefinitionStream);
  std::string bad_field = stream;
  bad_field[2] = 10;  // record length 10: fields would lie outside the record
  EXPECT_EQ(DecodeDefinition(bad_field, &out).number(), kCheckDefinitionStream);
}

}  // namespace
}  // namespace ordilan::fwf
