#include "report/placeable_metafile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "report/report_object.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t LongAt(const std::string& bytes, std::size_t offset) {
  return WordAt(bytes, offset) | static_cast<std::uint32_t>(WordAt(bytes, offset + 2)) << 16;
}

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
  const int box[] = {WordAt(file, 6), WordAt(file, 8), WordAt(file, 10), WordAt(file, 12)};
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 8500);
  EXPECT_EQ(box[3], 11000);
  EXPECT_EQ(WordAt(file, 14), kMetafileUnitsPerInch);
  EXPECT_EQ(LongAt(file, 16), 0u);
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= WordAt(file, i);
  EXPECT_EQ(WordAt(file, 20), checksum);

  // The metafile header, then records whose sizes add up to the file and end with EOF.
  const std::size_t base = 22;
  EXPECT_EQ(WordAt(file, base + 2), 9);
  EXPECT_EQ(WordAt(file, base + 4), 0x0300);
  EXPECT_EQ(LongAt(file, base + 6) * 2, file.size() - base);
  std::uint32_t largest = 0;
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
  EXPECT_EQ(LongAt(file, base + 12), largest);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(rectangles, 1);
  EXPECT_NE(file.find("Acme"), std::string::npos);
  EXPECT_NE(file.find(std::string("Arial\0", 6)), std::string::npos);
}

class FailRename : public FileReplaceSteps {
 public:
  bool Rename(const std::string&, const std::string&) override { return false; }
};

TEST(PreviewPageFilesTest, NamedTemporaryOrFailedWithoutALeftover) {
  testing::TempDir dir;
  setenv("TMPDIR", dir.path().c_str(), 1);
  PreviewPageFiles files;
  const std::string temporary = files.Store(SamplePage());
  EXPECT_EQ(temporary.rfind(dir.path() + "/VEL", 0), 0u) << temporary;
  EXPECT_EQ(testing::ReadWholeFile(temporary), EncodePlaceableMetafile(SamplePage()));

  files.page_name = [&](int page) { return dir.File("page" + std::to_string(page) + ".wmf"); };
  EXPECT_EQ(files.Store(SamplePage()), dir.File("page3.wmf"));

  FailRename fail;
  PreviewPageFiles failing(fail);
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
  EXPECT_EQ(queue, (std::vector<std::string>{dir.File("p1"), dir.File("p2"), dir.File("p3")}));
  EXPECT_EQ(testing::ReadWholeFile(dir.File("p2")), EncodePlaceableMetafile(pages[1]));
}

}  // namespace
}  // namespace ordilan
