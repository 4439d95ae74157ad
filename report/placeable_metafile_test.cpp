/*
 * Checks the page file format from both ends: the header and record offsets written by
 * EncodePlaceableMetafile, round trips through DecodePlaceableMetafile, and refusal of damaged
 * files. It also checks storing through PreviewPageFiles, including the temporary-name and
 * failed-rename paths and a report run that stores and queues each preview page.
 */
#include "report/placeable_metafile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "report/report_object.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

// Reads the bytes independently of the code under test, so the layout is checked from outside.
std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t LongAt(const std::string& bytes, std::size_t offset) {
  return WordAt(bytes, offset) | static_cast<std::uint32_t>(WordAt(bytes, offset + 2)) << 16;
}

// A text, a line and a frame in one band placed at (1000, 1720) on letter-size page 3; the page
// number gives page3.wmf in a later test.
Page SamplePage() {
  DisplayList band(6000, 448);
  EXPECT_TRUE(band.Add({DrawKind::kText, {52, 63, 1400, 170}, "Acme", {"Arial", 10, kFontBold}}));
  EXPECT_TRUE(band.Add({DrawKind::kLine, {0, 440, 6000, 0}, "", {}}));
  EXPECT_TRUE(band.Add({DrawKind::kBox, {0, 0, 6000, 448}, "", {}}));
  Page page{3, 8500, 11000, {}};
  page.drawings.push_back({1000, 1720, band});
  return page;
}

TEST(PlaceableMetafileTest, HeaderAndRecordsAreConsistent) {
  const std::string file = EncodePlaceableMetafile(SamplePage());
  ASSERT_GE(file.size(), 40u);
  EXPECT_EQ(LongAt(file, 0), kPlaceableKey);
  EXPECT_EQ(WordAt(file, 4), 0);  // handle
  // Bytes 6 to 13 hold the box as left, top, right, bottom.
  const int box[] = {WordAt(file, 6), WordAt(file, 8), WordAt(file, 10), WordAt(file, 12)};
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 8500);
  EXPECT_EQ(box[3], 11000);
  EXPECT_EQ(WordAt(file, 14), kMetafileUnitsPerInch);
  EXPECT_EQ(LongAt(file, 16), 0u);
  std::uint16_t checksum = 0;
  // The checksum is the XOR of the ten words before it.
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= WordAt(file, i);
  EXPECT_EQ(WordAt(file, 20), checksum);

  // The metafile header, then records whose sizes add up to the file and end with EOF.
  const std::size_t base = 22;
  // From base: word 1 is the header size, word 2 the version, and words 3 and 4 the size in words
  // of everything from base on, hence the doubling.
  EXPECT_EQ(WordAt(file, base + 2), 9);
  EXPECT_EQ(WordAt(file, base + 4), 0x0300);
  EXPECT_EQ(LongAt(file, base + 6) * 2, file.size() - base);
  std::uint32_t largest = 0;
  // Records start after the 18-byte metafile header; each has its word count at +0 and its
  // function at +4.
  std::size_t at = base + 18;
  std::uint16_t last_function = 0xFFFF;
  int texts = 0, lines = 0, rectangles = 0;
  while (at + 6 <= file.size()) {
    const std::uint32_t words = LongAt(file, at);
    ASSERT_GE(words, 3u);
    largest = std::max(largest, words);
    last_function = WordAt(file, at + 4);
    texts += last_function == 0x0521;
    lines += last_function == 0x0213;
    rectangles += last_function == 0x041B;
    at += words * 2;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(last_function, 0);
  // Words 6 and 7 of the metafile header hold the largest record's size.
  EXPECT_EQ(LongAt(file, base + 12), largest);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(rectangles, 1);
  EXPECT_NE(file.find("Acme"), std::string::npos);
  // The face name is stored with its terminating zero.
  EXPECT_NE(file.find(std::string("Arial\0", 6)), std::string::npos);
}

TEST(PlaceableMetafileTest, DecodingGivesBackWhatThePreviewDraws) {
  const Page written = SamplePage();
  std::string error;
  const std::optional<Page> read = DecodePlaceableMetafile(EncodePlaceableMetafile(written), &error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->width, 8500);
  EXPECT_EQ(read->height, 11000);
  ASSERT_EQ(read->drawings.size(), 1u);
  const PlacedDrawing& placed = read->drawings[0];
  EXPECT_EQ(placed.x, 1000);
  EXPECT_EQ(placed.y, 1720);
  EXPECT_EQ(placed.drawing.width(), 6000);
  EXPECT_EQ(placed.drawing.height(), 448);
  // The text keeps its place and font but not its box; the line and the frame are as written.
  const std::vector<DrawCommand> expected = {
      {DrawKind::kText, {52, 63, kAutoSize, kAutoSize}, "Acme", {"Arial", 10, kFontBold}},
      {DrawKind::kLine, {0, 440, 6000, 0}, "", {}},
      {DrawKind::kBox, {0, 0, 6000, 448}, "", {}},
  };
  // Places are relative to the group's origin, which the clip record restored to (1000, 1720).
  EXPECT_EQ(placed.drawing.commands(), expected);
}

TEST(PlaceableMetafileTest, FontsAndTextsOfEveryShapeComeBack) {
  const FontSpec fonts[] = {{"Arial", 8, kFontRegular},
                            {"Courier New", 12, kFontItalic | kFontUnderline},
                            {"Times New Roman", 72, kFontBold | kFontItalic},
                            {std::string(40, 'F'), 1, kFontRegular}};
  const std::string texts[] = {"odd", "even", std::string("caf\xE9", 4), "x"};
  DisplayList band(4000, 400);
  for (int i = 0; i < 4; ++i) {
    // y -20 lies above the band. It is written as 580 on the page and decoded back to -20 within
    // the group at 600. Odd and even lengths test padding, and 0xE9 checks a byte above 0x7F.
    ASSERT_TRUE(band.Add({DrawKind::kText, {i * 900, -20, 800, 170}, texts[i], fonts[i]}));
  }
  Page page{1, 8268, 11693, {}};
  page.drawings.push_back({500, 600, band});
  const std::optional<Page> read = DecodePlaceableMetafile(EncodePlaceableMetafile(page));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->drawings.size(), 1u);
  const auto& commands = read->drawings[0].drawing.commands();
  ASSERT_EQ(commands.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    FontSpec font = fonts[i];
    font.name.resize(std::min<std::size_t>(font.name.size(), 31));  // the face name's limit
    EXPECT_EQ(commands[i].font, font) << i;
    EXPECT_EQ(commands[i].text, texts[i]);
    EXPECT_EQ(commands[i].place.x, i * 900);
    EXPECT_EQ(commands[i].place.y, -20);
  }
}

TEST(PlaceableMetafileTest, DamagedFilesAreRefused) {
  const std::string good = EncodePlaceableMetafile(SamplePage());
  auto with_word = [&](std::size_t offset, std::uint16_t word) {
    std::string bytes = good;
    bytes[offset] = static_cast<char>(word & 0xFF);
    bytes[offset + 1] = static_cast<char>(word >> 8);
    return bytes;
  };
  // The first text record: its length word, to claim more text than the record holds.
  const std::size_t text_record = good.find("Acme") - 8;
  // The record starts 8 bytes before its text: 4 bytes of size, 2 of function, then 2 of length.
  ASSERT_EQ(WordAt(good, text_record + 4), 0x0521);
  // Offset 24 is the header size word, 28 the low word of the total size, and 40 the first
  // record's size. Cutting 6 bytes drops the 3-word end record, and length 200 claims more text
  // than the record holds.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"headers cut", good.substr(0, 39)},
      {"wrong key", with_word(0, 0x1234)},
      {"checksum", with_word(20, static_cast<std::uint16_t>(WordAt(good, 20) ^ 1))},
      {"header size", with_word(24, 8)},
      {"size beyond the file", with_word(28, static_cast<std::uint16_t>(WordAt(good, 28) + 1))},
      {"end record cut", good.substr(0, good.size() - 6)},
      {"record of size zero", with_word(40, 0)},
      {"record past the end", with_word(40, 0xFFFF)},
      {"text past its record", with_word(text_record + 6, 200)},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodePlaceableMetafile(c.bytes, &error).has_value()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(PlaceableMetafileTest, ReadPreviewPageReadsTheStoredFile) {
  testing::TempDir dir;
  PreviewPageFiles files;
  // A fixed name lets the stored file be read back.
  files.page_name = [&](int) { return dir.File("page.wmf"); };
  const std::string name = files.Store(SamplePage());
  ASSERT_FALSE(name.empty());
  const std::optional<Page> page = ReadPreviewPage(name);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->drawings.size(), 1u);
  std::string error;
  // A missing file fails at the size query.
  EXPECT_FALSE(ReadPreviewPage(dir.File("missing.wmf"), &error).has_value());
  EXPECT_EQ(error, "cannot be read");
  // A directory is refused as well; its reason is not checked.
  EXPECT_FALSE(ReadPreviewPage(dir.path(), &error).has_value());
}

// Every rename fails, so Store can never complete a write.
class FailRename : public FileReplaceSteps {
 public:
  bool Rename(const std::string&, const std::string&) override { return false; }
};

TEST(PreviewPageFilesTest, NamedTemporaryOrFailedWithoutALeftover) {
  testing::TempDir dir;
  // The unnamed file lands in the test directory; TMPDIR is unset at the end.
  setenv("TMPDIR", dir.path().c_str(), 1);
  PreviewPageFiles files;
  const std::string temporary = files.Store(SamplePage());
  // rfind with position 0 checks for the prefix.
  EXPECT_EQ(temporary.rfind(dir.path() + "/VEL", 0), 0u) << temporary;
  EXPECT_EQ(testing::ReadWholeFile(temporary), EncodePlaceableMetafile(SamplePage()));

  files.page_name = [&](int page) { return dir.File("page" + std::to_string(page) + ".wmf"); };
  EXPECT_EQ(files.Store(SamplePage()), dir.File("page3.wmf"));

  FailRename fail;
  PreviewPageFiles failing(fail);
  // This uses the temporary path, then the page-name path for page 4. Neither may leave a file
  // behind.
  EXPECT_EQ(failing.Store(SamplePage()), "");  // a reserved temporary name is removed again
  failing.page_name = files.page_name;
  Page other = SamplePage();
  other.number = 4;
  EXPECT_EQ(failing.Store(other), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Only the first temporary file and page3.wmf remain.
  EXPECT_EQ(names,
            (std::vector<std::string>{temporary.substr(dir.path().size() + 1), "page3.wmf"}));
  unsetenv("TMPDIR");
}

TEST(PreviewPageFilesTest, ReportStoresEachPreviewPage) {
  testing::TempDir dir;
  ReportDefinition definition;
  definition.detail_area = {1000, 1000, 6000, 1000};
  BandDefinition band;
  band.number = 1;
  band.place = {0, 0, 6000, 400};
  definition.bands.push_back(band);
  PreviewPageFiles files;
  files.page_name = [&](int page) { return dir.File("p" + std::to_string(page)); };
  std::vector<Page> pages;
  std::vector<std::string> queue;
  ReportObject report(definition);
  ASSERT_EQ(report.Open(), 0);
  report.SetPreviewPages(&pages, &queue, &files);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(report.Print(1), 0);  // two a page
  ASSERT_EQ(report.Close(), 0);
  // Five bands at two a page make three pages, each stored and queued in order.
  EXPECT_EQ(queue, (std::vector<std::string>{dir.File("p1"), dir.File("p2"), dir.File("p3")}));
  // p2 holds exactly the encoding of the second collected page.
  EXPECT_EQ(testing::ReadWholeFile(dir.File("p2")), EncodePlaceableMetafile(pages[1]));
}

}  // namespace
}  // namespace ordilan
