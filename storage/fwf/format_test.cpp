/*
 * Tests the file-header codec. The first test puts each field at its offset, decodes the bytes
 * back to an equal header and checks DataEnd. The second test checks rejections: a changed magic
 * letter gives kNotFwf, and zone tables that are not whole pages, reversed, too far out or
 * overlapping are each expected to give status number 3004.
 */
#include "storage/fwf/format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ordilan::fwf {
namespace {

TEST(FileHeaderTest, EncodesFieldsAtTheirOffsets) {
  FileHeader header;
  header.committed_end = 0x1000;
  header.shadow_end = 0x1200;
  header.last_issued_number = 0x01020304;
  header.change_count = 7;
  header.root_page = 3;
  header.zone_start[1] = 0;
  header.zone_end[1] = 4;
  // Zone 59 at [4, 63) holds exactly one 59-unit page and starts where zone 1's [0, 4) ends, so
  // the table decodes.
  header.zone_start[59] = 4;
  header.zone_end[59] = 63;
  std::uint8_t bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  EXPECT_EQ(Get32(bytes), 0u);
  EXPECT_EQ(Get16(bytes + 4), 512u);
  EXPECT_EQ(Get32(bytes + 6), 0x1000u);
  EXPECT_EQ(Get32(bytes + 10), 0x1200u);
  EXPECT_EQ(std::memcmp(bytes + 14, "fErN", 4), 0);
  EXPECT_EQ(bytes[20], 0x01);  // LastIssuedNumber is big-endian
  EXPECT_EQ(bytes[23], 0x04);
  EXPECT_EQ(Get32(bytes + 24), 7u);
  EXPECT_EQ(Get32(bytes + 28), 3u);
  EXPECT_EQ(Get32(bytes + 32 + 4 * 59), 4u);
  EXPECT_EQ(Get32(bytes + 272 + 4 * 59), 63u);
  FileHeader back;
  ASSERT_TRUE(DecodeHeader(bytes, &back).ok());
  EXPECT_EQ(back, header);
  // The highest non-empty zone, 59, ends at unit 63, so 512 + 256 * 63 = 16640.
  EXPECT_EQ(back.DataEnd(), 512u + 256 * 63);
  EXPECT_EQ(FileHeader{}.DataEnd(), 512u);
}

TEST(FileHeaderTest, RejectsWrongMagicAndBadZones) {
  FileHeader header;
  std::uint8_t bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  // Byte 15 is the second magic letter. Changing it alone makes the decode give kNotFwf.
  bytes[15] = 'e';
  FileHeader out;
  EXPECT_TRUE(DecodeHeader(bytes, &out).Is(StatusKind::kNotFwf));

  const struct {
    int zone;
    std::uint32_t start, end;
  } bad[] = {{2, 0, 3},            // not whole pages of 2 units
             {3, 9, 3},            // end before start
             {1, 0, 0x7FFFFFFF}};  // beyond 4 GiB
  for (const auto& b : bad) {
    FileHeader zones;
    zones.zone_start[1] = 0;
    zones.zone_end[1] = 5;  // zone 1 occupies [0, 5)
    zones.zone_start[b.zone] = b.start;
    zones.zone_end[b.zone] = b.end;
    EncodeHeader(zones, bytes);
    EXPECT_EQ(DecodeHeader(bytes, &out).number(), 3004) << b.zone;
  }
  FileHeader overlap;
  overlap.zone_start[1] = 0;
  overlap.zone_end[1] = 5;
  overlap.zone_start[2] = 4;
  // Zone 2 at [4, 6) is one whole 2-unit page, but it starts at 4, inside zone 1's [0, 5).
  overlap.zone_end[2] = 6;
  EncodeHeader(overlap, bytes);
  EXPECT_EQ(DecodeHeader(bytes, &out).number(), 3004);
}

}  // namespace
}  // namespace ordilan::fwf
