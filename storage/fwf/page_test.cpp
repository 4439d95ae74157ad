#include "storage/fwf/page.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/fwf/corruption.h"
#include "storage/fwf/packing.h"

namespace ordilan::fwf {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(VarintTest, EncodesSevenBitGroupsAndRejectsTruncationAndOverflow) {
  const struct {
    std::uint32_t value;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{0, {0x00}},
               {127, {0x7F}},
               {128, {0x80, 0x01}},
               {300, {0xAC, 0x02}},
               {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out;
    AppendVarint(&out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    std::size_t pos = 0;
    std::uint32_t back = 0;
    ASSERT_TRUE(ReadVarint(out.data(), out.size(), &pos, &back));
    EXPECT_EQ(back, c.value);
    pos = 0;
    EXPECT_FALSE(ReadVarint(out.data(), out.size() - 1, &pos, &back)) << "truncated " << c.value;
  }
  const std::uint8_t overflow[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
  std::size_t pos = 0;
  std::uint32_t value;
  EXPECT_FALSE(ReadVarint(overflow, sizeof overflow, &pos, &value));
}

TEST(PackingTest, PacksOnlyRunsOfFourOrMore) {
  const struct {
    std::string input;
    std::vector<std::uint8_t> packed;  // empty: stored as is
  } cases[] = {
      {"abbbc", {}},                                     // a run of 3 stays literal
      {"abbbbc", {2, 'a', 'b', 3, 1, 'c'}},              // a run of 4 ends the literal part
      {"xxxx", {1, 'x', 3, 0}},                          // empty final literal part
      {"aaaabbbb", {1, 'a', 3, 1, 'b', 3, 0}},           // two runs in a row
      {std::string(200, 'z'), {1, 'z', 0xC7, 0x01, 0}},  // repeat count as a 2-byte varint
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto input = Bytes(c.input);
    const auto packed = Pack(input.data(), input.size());
    EXPECT_EQ(packed, c.packed);
    if (packed.empty()) continue;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Unpack(packed.data(), packed.size(), input.size(), &back).ok());
    EXPECT_EQ(back, input);
  }
}

TEST(PackingTest, UnpackReportsOverrunsWithTheirCheckNumbers) {
  const struct {
    std::vector<std::uint8_t> packed;
    std::size_t expected;
    int check;
  } cases[] = {
      {{5, 'a', 'b'}, 10, kCheckLiteralOverrun},      // literal runs past the input
      {{3, 'a', 'b', 'c'}, 2, kCheckLiteralOverrun},  // literal runs past the output
      {{1, 'a', 9}, 5, kCheckRepeatOverrun},          // repeat runs past the output
      {{0, 3}, 5, kCheckRepeatOverrun},               // nothing to repeat
      {{1, 'a'}, 5, kCheckLiteralOverrun},            // input ends early
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out;
    Status status = Unpack(c.packed.data(), c.packed.size(), c.expected, &out);
    EXPECT_TRUE(status.Is(StatusKind::kCorrupt));
    EXPECT_EQ(status.number(), c.check);
  }
}

TEST(RecordStreamTest, WritesLengthsOnlyWhenTheyChangeAndSharesPrefixes) {
  Page page;
  page.Insert(0, "key1DATA", 4);
  page.Insert(1, "key2DATA", 4);
  page.Insert(2, "key3LONGER", 4);
  std::vector<std::uint8_t> stream;
  EncodeRecordStream(page, &stream);
  const std::vector<std::uint8_t> expected = {
      0xC0, 8,   0,   4,   0,   'k', 'e', 'y', '1', 'D',
      'A',  'T', 'A',                                      // first: both lengths, no share
      0x03, '2', 'D', 'A', 'T', 'A',                       // same lengths, shares "key"
      0x83, 10,  0,   '3', 'L', 'O', 'N', 'G', 'E', 'R'};  // new length only
  EXPECT_EQ(stream, expected);
}

TEST(RecordStreamTest, SharedPrefixIsCappedAt63) {
  Page page;
  const std::string common(100, 'p');
  page.Insert(0, common + "a", 101);
  page.Insert(1, common + "b", 101);
  std::vector<std::uint8_t> stream;
  EncodeRecordStream(page, &stream);
  const std::size_t second = 1 + 4 + 101;
  EXPECT_EQ(stream[second], 63);
  EXPECT_EQ(stream.size(), second + 1 + 38);
}

Page LeafWith(int count, std::size_t length, char fill) {
  Page page;
  for (int i = 0; i < count; ++i) {
    std::string record(length, fill);
    record[0] = static_cast<char>('A' + i / 26);
    record[1] = static_cast<char>('a' + i % 26);
    page.Insert(page.size(), record, 2);
  }
  return page;
}

// The child a descent takes, by the definition: the last separator not above the header, or the
// first child when every separator is above it.
std::size_t ChildByDefinition(const Page& page, std::string_view header) {
  std::size_t child = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (CompareHeaders(page.Header(i), header) <= 0) child = i;
  }
  return child;
}

// Descents compare eight-byte leads first; separators that share their first eight bytes, are
// shorter than eight, or hold zero and 0xFF bytes must still send every header where the bytes
// say, and a change to the page must be seen by the next descent.
TEST(PageTest, ChildForFollowsTheSeparatorsBytesWhateverTheirLeads) {
  using namespace std::string_literals;
  const std::vector<std::string> separators = {
      "\x01"s,          "\x01\x00"s,        "\x01\x00\x00"s,   "abc"s,
      "abcdefgh"s,      "abcdefgh\x00"s,    "abcdefghA"s,      "abcdefghB"s,
      "abcdefghBB"s,    "abcdefgi"s,        "abd"s,            "\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s,
      "\x80"s,          "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"s};
  Page page(1);
  for (std::size_t i = 0; i < separators.size(); ++i) {
    page.Insert(i, separators[i], static_cast<std::uint16_t>(separators[i].size()),
                static_cast<std::int64_t>(100 + i));
  }
  std::vector<std::string> probes = {""s, "\x00"s, "\x01\x00\x00\x00"s, "ab"s, "abcdefg"s,
                                     "abcdefgh\x00\x00"s, "abcdefghAz"s, "abcdefghC"s,
                                     "abcdefgj"s, "\x7F"s, "\xFF"s, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00"s,
                                     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x02"s};
  probes.insert(probes.end(), separators.begin(), separators.end());
  const auto expect_definition = [&](const char* when) {
    for (const std::string& probe : probes) {
      EXPECT_EQ(page.ChildFor(probe), ChildByDefinition(page, probe))
          << when << ", probe of " << probe.size() << " bytes: " << probe;
    }
  };
  expect_definition("as inserted");
  page.Insert(7, "abcdefghAA", 10, 999);  // between two separators of the same lead
  expect_definition("after an insert");
  EXPECT_EQ(page.ChildFor("abcdefghAz"), 7u);
  page.Erase(7);
  page.Erase(0);
  expect_definition("after erasing");
  page.Replace(2, "abb", 3);  // "abc" lowered
  expect_definition("after a replace");
  EXPECT_EQ(page.ChildFor("abbz"), 2u);
}

// What a descent searches on is counted with the page once it is prepared for the cache.
TEST(PageTest, AnIndexPagePreparedForSearchCountsItsLeads) {
  Page index(1);
  for (int i = 0; i < 40; ++i) index.Insert(index.size(), "k" + std::to_string(1000 + i), 5, i);
  const std::size_t before = index.MemoryBytes();
  index.PrepareSearch();
  EXPECT_GE(index.MemoryBytes(), before + 40 * sizeof(std::uint64_t));
  Page leaf(0);
  leaf.Insert(0, "k1000", 5);
  const std::size_t leaf_before = leaf.MemoryBytes();
  leaf.PrepareSearch();
  EXPECT_EQ(leaf.MemoryBytes(), leaf_before);  // leaves are searched by their bytes alone
}

TEST(PageCodecTest, RoundTripsLeafAndIndexPages) {
  Page leaf = LeafWith(30, 40, 'x');  // long runs: packed
  Page index(2);
  index.Insert(0, "aa", 2, 17);
  index.Insert(1, "mm", 2, 0x12345678);
  for (const Page* page : {&leaf, &index}) {
    std::vector<std::uint8_t> stored;
    ASSERT_TRUE(EncodePage(*page, 512 + 256 * 9, &stored).ok());
    EXPECT_EQ(stored.size() % kUnit, 0u);
    const PageHeader header = DecodePageHeader(stored.data());
    EXPECT_EQ(header.home_offset, 512u + 256 * 9);
    EXPECT_EQ(header.level, page->level());
    EXPECT_EQ(header.size_bound, page->SizeBound());
    EXPECT_EQ(stored.back(), kPadByte);
    Page back;
    ASSERT_TRUE(DecodePage(stored.data(), stored.size(), &back).ok());
    ASSERT_EQ(back.size(), page->size());
    for (std::size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back.Record(i), page->Record(i));
      EXPECT_EQ(back.HeaderLength(i), page->HeaderLength(i));
      if (!page->is_leaf()) {
        EXPECT_EQ(back.Child(i), page->Child(i));
      }
    }
  }
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(EncodePage(leaf, 512, &stored).ok());
  const PageHeader header = DecodePageHeader(stored.data());
  EXPECT_LT(header.stored_size, header.unpacked_size);
}

// The cache decodes each page it loads into the memory of one it dropped: the buffers must take
// the new page's size, neither keeping a larger page's room (counted but unused) nor growing
// record by record.
TEST(PageCodecTest, ADecodedPageTakesBuffersOfItsOwnSizeWhateverItHeldBefore) {
  Page big_index(1);
  for (int i = 0; i < 300; ++i) {
    big_index.Insert(big_index.size(), "k" + std::to_string(1000 + i), 5, i + 1);
  }
  const struct {
    const char* what;
    Page page;
  } cases[] = {
      {"small leaf", LeafWith(3, 10, 'y')},
      {"full leaf", LeafWith(25, 150, 'z')},
      {"index", std::move(big_index)},
  };
  for (const auto& before : cases) {
    for (const auto& after : cases) {
      SCOPED_TRACE(std::string(before.what) + " then " + after.what);
      std::vector<std::uint8_t> first, second;
      ASSERT_TRUE(EncodePage(before.page, 512, &first).ok());
      ASSERT_TRUE(EncodePage(after.page, 512, &second).ok());
      Page recycled;
      ASSERT_TRUE(DecodePage(first.data(), first.size(), &recycled).ok());
      ASSERT_TRUE(DecodePage(second.data(), second.size(), &recycled).ok());
      Page fresh;
      ASSERT_TRUE(DecodePage(second.data(), second.size(), &fresh).ok());
      EXPECT_EQ(recycled.MemoryBytes(), fresh.MemoryBytes());
      std::size_t record_bytes = 0;
      for (std::size_t i = 0; i < fresh.size(); ++i) record_bytes += fresh.Record(i).size();
      const std::size_t per_record = sizeof(Page::Entry) + (fresh.is_leaf() ? 0 : 8);
      EXPECT_GE(fresh.MemoryBytes(), record_bytes + fresh.size() * per_record);
      EXPECT_LE(fresh.MemoryBytes(), record_bytes + fresh.size() * per_record + 64 + 8 * 16);
    }
  }
}

TEST(PageCodecTest, StoresUnpackedWhenPackingSavesNoUnit) {
  // Runs exist, but the packed page needs as many units as the plain one.
  Page page;
  std::string record(200, 'q');
  for (int i = 0; i < 200; ++i) record[i] = static_cast<char>(i);
  record.replace(100, 4, "zzzz");
  page.Insert(0, record, 4);
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(EncodePage(page, 512, &stored).ok());
  const PageHeader header = DecodePageHeader(stored.data());
  EXPECT_EQ(header.stored_size, header.unpacked_size);
  EXPECT_EQ(stored.size(), kUnit);
}

TEST(PageCodecTest, DamageIsReportedWithItsCheckNumber) {
  Page page = LeafWith(3, 10, 'y');
  std::vector<std::uint8_t> good;
  ASSERT_TRUE(EncodePage(page, 512, &good).ok());
  const struct {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    int check;
  } cases[] = {
      {"stored size of another class", 5, 0x02, kCheckPageSizeClass},
      {"record count too high", 10, 9, kCheckStreamLength},
      {"first record shares bytes", 13, 0xC1, kCheckStreamLength},
      {"stored size above the unpacked size", 4, 0xFF, kCheckPageHeader},
      {"unpacked size beyond the packed stream", 6, 0xFF, kCheckLiteralOverrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = good;
    bad[c.offset] = c.value;
    Page out;
    Status status = DecodePage(bad.data(), bad.size(), &out);
    EXPECT_EQ(status.number(), c.check) << status.ToString();
  }
}

}  // namespace
}  // namespace ordilan::fwf
