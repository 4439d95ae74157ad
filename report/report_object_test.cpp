/*
 * Checks ReportObject against a fixture report with a header at 1000,1000, a detail area that
 * starts at y 1720 and is 7281 high, and a footer at 9000 that shows the page number, with a
 * PageCollector as the device. A table of band sequences checks how many detail drawings each
 * delivered page gets. Further tests check exact positions, the splitting of a tall band, bound
 * values and page numbers, error codes on misuse, device failures at chosen steps, and preview
 * collection and flushing. The last tests cover page setup from paper codes and DisplayList
 * splitting.
 */
#include "report/report_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runtime/error_state.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// These are the detail band numbers that Print takes; LayoutCase keeps 0 for ENDPAGE, so no band
// uses 0.
constexpr int kBand = 1;        // 6000 x 448
constexpr int kBeside = 2;      // 2000 x 300, printed alongside
constexpr int kNewPage = 3;     // starts a new page
constexpr int kLastOnPage = 4;  // finishes its page
constexpr int kTall = 5;        // 6000 x 10000: taller than the detail area
// Its extra control at x 40000 cannot be recorded, so printing this band gives 523.
constexpr int kTooFar = 6;      // a control beyond what a drawing can hold

ControlDefinition Text(std::string text, Place place) {
  ControlDefinition control;
  control.type = ControlType::kText;
  control.text = std::move(text);
  control.place = place;
  return control;
}

// Each band carries one label at y 63, so every drawing has a command; the split test expects that
// label above the cut.
BandDefinition Detail(int number, int width, int height, unsigned flags = 0) {
  BandDefinition band;
  band.kind = BandKind::kDetail;
  band.number = number;
  band.place = {0, 0, width, height};
  band.flags = flags;
  band.controls.push_back(Text("band " + std::to_string(number), {52, 63, 1400, 170}));
  return band;
}

// A page of the shape the program's own report uses: header, detail area 7281 high, footer with
// the page number.
class ReportLayoutTest : public ::testing::Test {
 protected:
  ReportLayoutTest() {
    definition_.name = "TEST$REPORT";
    definition_.font = {"Arial", 10, kFontRegular};
    // The area's bottom is 1720 + 7281 = 9001, so sixteen 448-high bands (7168) fit and a
    // seventeenth does not.
    definition_.detail_area = {1000, 1720, 6000, 7281};
    BandDefinition header;
    header.kind = BandKind::kHeader;
    header.place = {1000, 1000, 6000, 719};
    header.controls.push_back(Text("Title", {21, 21, 6000, 219}));
    definition_.bands.push_back(header);

    BandDefinition detail = Detail(kBand, 6000, 448);
    ControlDefinition company;
    company.type = ControlType::kString;
    company.picture = "@s20";
    // Bound to company_, so SetCompany changes what the next Print records; this is the band's
    // second command, after the label.
    company.use = company_ref_.get();
    company.place = {52, 271, 1400, 170};
    detail.controls.push_back(company);
    definition_.bands.push_back(detail);
    definition_.bands.push_back(Detail(kBeside, 2000, 300, kBandAlongside));
    definition_.bands.push_back(Detail(kNewPage, 6000, 448, kBandPageBefore));
    definition_.bands.push_back(Detail(kLastOnPage, 6000, 448, kBandPageAfter));
    definition_.bands.push_back(Detail(kTall, 6000, 10000));
    BandDefinition far = Detail(kTooFar, 6000, 448);
    far.controls.push_back(Text("far", {40000, 0, 100, 100}));
    definition_.bands.push_back(far);

    BandDefinition footer;
    footer.kind = BandKind::kFooter;
    footer.place = {1000, 9000, 6000, 510};
    ControlDefinition page_number;
    page_number.type = ControlType::kString;
    // A footer string control with no bound variable shows the page number.
    page_number.picture = "@pPage <<<#p";
    page_number.place = {5250, 30, 700, 135};
    footer.controls.push_back(page_number);
    definition_.bands.push_back(footer);
  }

  // The detail drawings of a page: everything but the header (first) and the footer (last).
  static std::vector<PlacedDrawing> Details(const Page& page) {
    // Relies on each page holding the header first and the footer last; the fixture has no form
    // band.
    return {page.drawings.begin() + 1, page.drawings.end() - 1};
  }

  // Pads the 20-character field with spaces and writes no terminator; the text must be at most 20
  // characters.
  void SetCompany(const char* text) {
    std::memset(company_, ' ', sizeof company_);
    std::memcpy(company_, text, std::strlen(text));
  }

  // Declared before company_ref_, so the buffer exists when the reference to it is made.
  char company_[20] = {};
  std::unique_ptr<ValueRef> company_ref_ = MakeValueRef(TypeCode::kString, company_, 20);
  ReportDefinition definition_;
  // Used by the single-run tests; the table test gives each case its own device.
  PageCollector device_;
};

struct LayoutCase {
  const char* name;
  std::vector<int> bands;  // printed in this order; 0 stands for ENDPAGE
  // The detail drawings on each delivered page, in order; an empty list means no page and no job.
  std::vector<std::size_t> details_per_page;
};

TEST_F(ReportLayoutTest, BandsFillPagesAsTheFlagsSay) {
  const std::vector<int> seventeen(17, kBand);
  const std::vector<int> thirty_three(33, kBand);
  // Page before on a fresh page adds no page, and a second ENDPAGE finds no open page. A tall band
  // after one band has 6833 left, so it moves to page two, is cut at 7281 there, and its 2719 rest
  // shares page three with the last band.
  const LayoutCase cases[] = {
      {"nothing printed", {}, {}},
      {"one band", {kBand}, {1}},
      {"sixteen fill a page", std::vector<int>(16, kBand), {16}},
      {"the seventeenth moves on", seventeen, {16, 1}},
      {"three pages", thirty_three, {16, 16, 1}},
      {"alongside shares the row", {kBand, kBeside, kBeside, kBand}, {4}},
      {"page before", {kBand, kNewPage, kBand}, {1, 2}},
      {"page before on a fresh page", {kNewPage, kBand}, {2}},
      {"page after", {kLastOnPage, kBand}, {1, 1}},
      {"endpage", {kBand, 0, kBand}, {1, 1}},
      {"endpage twice makes no blank page", {kBand, 0, 0, kBand}, {1, 1}},
      {"tall band split over two pages", {kTall}, {1, 1}},
      {"tall band after others moves, then splits", {kBand, kTall, kBand}, {1, 1, 2}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportObject report(definition_);
    PageCollector device;
    report.SetDevice(&device);
    ASSERT_EQ(report.Open(), 0);
    for (int band : c.bands) ASSERT_EQ(band == 0 ? report.EndPage() : report.Print(band), 0);
    ASSERT_EQ(report.Close(), 0);
    std::vector<std::size_t> counts;
    for (const Page& page : device.pages()) counts.push_back(Details(page).size());
    EXPECT_EQ(counts, c.details_per_page);
    EXPECT_EQ(report.pages_produced(), static_cast<int>(c.details_per_page.size()));
    // The job starts with the first page, so a run that prints nothing never starts or ends one.
    EXPECT_EQ(device.started(), !c.details_per_page.empty());
    EXPECT_EQ(device.ended(), !c.details_per_page.empty());
    for (std::size_t i = 0; i < device.pages().size(); ++i) {
      EXPECT_EQ(device.pages()[i].number, static_cast<int>(i + 1));
    }
  }
}

TEST_F(ReportLayoutTest, PlacesBandsAndRows) {
  ReportObject report(definition_);
  report.SetDevice(&device_);
  ASSERT_EQ(report.Open(), 0);
  for (int band : {kBand, kBeside, kBeside, kBand}) ASSERT_EQ(report.Print(band), 0);
  ASSERT_EQ(report.Close(), 0);
  ASSERT_EQ(device_.pages().size(), 1u);
  const Page& page = device_.pages()[0];
  // The definition declares no paper, which gives Letter.
  EXPECT_EQ(page.width, 8500);
  EXPECT_EQ(page.height, 11000);
  EXPECT_EQ(page.drawings.front().x, 1000);  // header
  EXPECT_EQ(page.drawings.front().y, 1000);
  EXPECT_EQ(page.drawings.back().y, 9000);  // footer
  const std::vector<PlacedDrawing> details = Details(page);
  // The beside bands follow at 1000 + 6000 = 7000 and at 9000 in the first row; the last band
  // starts a new row at 1720 + 448 = 2168, since the row is as high as its tallest band.
  const std::pair<int, int> expected[] = {{1000, 1720}, {7000, 1720}, {9000, 1720}, {1000, 2168}};
  ASSERT_EQ(details.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::make_pair(details[i].x, details[i].y), expected[i]) << i;
  }
}

TEST_F(ReportLayoutTest, SplitBandContinuesAtTheTopOfTheNextPage) {
  ReportObject report(definition_);
  report.SetDevice(&device_);
  ASSERT_EQ(report.Open(), 0);
  ASSERT_EQ(report.Print(kTall), 0);
  ASSERT_EQ(report.Close(), 0);
  ASSERT_EQ(device_.pages().size(), 2u);
  const PlacedDrawing first = Details(device_.pages()[0])[0];
  const PlacedDrawing second = Details(device_.pages()[1])[0];
  // The first part is cut where the area ends, 7281 below its top, and the rest starts at the
  // area's top on page two.
  EXPECT_EQ(first.drawing.height(), 7281);
  EXPECT_EQ(second.y, 1720);
  EXPECT_EQ(second.drawing.height(), 10000 - 7281);
  EXPECT_EQ(first.drawing.commands().size(), 1u);  // the label lies above the cut
  EXPECT_TRUE(second.drawing.empty());
}

TEST_F(ReportLayoutTest, FillsBoundValuesAndNumbersPages) {
  ReportObject report(definition_);
  report.SetDevice(&device_);
  ASSERT_EQ(report.Open(), 0);
  // The seventeenth band, the only one with the other company, is the first detail on page two.
  for (int i = 0; i < 17; ++i) {
    SetCompany(i == 16 ? "Last Company" : "Acme");
    ASSERT_EQ(report.Print(kBand), 0);
  }
  ASSERT_EQ(report.Close(), 0);
  ASSERT_EQ(device_.pages().size(), 2u);
  const Page& second = device_.pages()[1];
  const std::vector<PlacedDrawing> details = Details(second);
  // Command 0 is the band's label and command 1 the bound company field.
  const DrawCommand& company = details[0].drawing.commands()[1];
  EXPECT_EQ(company.text, "Last Company");
  EXPECT_EQ(company.font.name, "Arial");  // the report's font fills in
  EXPECT_EQ(company.font.points, 10);
  // The footer is each page's last drawing and carries that page's own number.
  EXPECT_EQ(device_.pages()[0].drawings.back().drawing.commands()[0].text, "Page    1");
  EXPECT_EQ(second.drawings.back().drawing.commands()[0].text, "Page    2");
}

TEST_F(ReportLayoutTest, MisuseGivesTheRuntimeErrors) {
  ReportObject report(definition_);
  report.SetDevice(&device_);
  // Before Open both calls fail; ErrorCode and ErrorText show the last error posted.
  EXPECT_EQ(report.Print(kBand), kErrorPrintNotReport);
  EXPECT_EQ(report.EndPage(), kErrorEndPageNotReport);
  EXPECT_EQ(ErrorCode(), kErrorEndPageNotReport);
  EXPECT_EQ(ErrorText(), "ENDPAGE must only be called for reports");
  ASSERT_EQ(report.Open(), 0);
  EXPECT_EQ(report.Open(), kErrorReportAlreadyOpen);
  EXPECT_EQ(ErrorText(), "Report is already open");
  EXPECT_EQ(report.Print(99), kErrorPrintNotReport);
  // Recording fails before any page is started, so the later Close delivers no page.
  EXPECT_EQ(report.Print(kTooFar), kErrorRecordTooLarge);
  EXPECT_EQ(ErrorText(), "Metafile record too large in report");
  EXPECT_EQ(report.Close(), 0);
  EXPECT_TRUE(device_.pages().empty());
  EXPECT_EQ(report.Open(), 0);  // a closed report opens again
  EXPECT_EQ(report.Close(), 0);
}

// Fails at a chosen step of the job.
class FailingDevice : public PageCollector {
 public:
  // Each step fails only at its chosen point; otherwise the collector records the call as usual.
  enum Step { kStart, kPage2, kEnd };
  explicit FailingDevice(Step step) : step_(step) {}
  bool StartJob(const PageSetup& setup) override {
    // Because of the short circuit, a failing call never reaches the collector, so ended() stays
    // false at kEnd.
    return step_ != kStart && PageCollector::StartJob(setup);
  }
  bool OutputPage(const Page& page) override {
    return !(step_ == kPage2 && page.number == 2) && PageCollector::OutputPage(page);
  }
  bool EndJob() override { return step_ != kEnd && PageCollector::EndJob(); }

 private:
  Step step_;
};

TEST_F(ReportLayoutTest, DeviceFailureAbortsTheJob) {
  const struct {
    FailingDevice::Step step;
    std::size_t pages_kept;
  } cases[] = {{FailingDevice::kStart, 0}, {FailingDevice::kPage2, 1}, {FailingDevice::kEnd, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    FailingDevice device(c.step);
    ReportObject report(definition_);
    report.SetDevice(&device);
    ASSERT_EQ(report.Open(), 0);
    int first_error = 0;
    for (int i = 0; i < 40 && first_error == 0; ++i) first_error = report.Print(kBand);
    const int close_error = report.Close();
    // Whichever call first reports the failure must give 524.
    EXPECT_EQ(first_error != 0 ? first_error : close_error, kErrorPrinterDevice);
    EXPECT_TRUE(report.aborted());
    EXPECT_TRUE(device.aborted());
    EXPECT_FALSE(device.ended());
    EXPECT_EQ(device.pages().size(), c.pages_kept);
  }
}

TEST_F(ReportLayoutTest, PreviewCollectsPagesAndFlushPrintsThem) {
  std::vector<Page> preview;
  ReportObject report(definition_);
  report.SetDevice(&device_);
  ASSERT_EQ(report.Open(), 0);
  // Setting this after Open still works, since the list is consulted only when pages start and
  // finish.
  report.SetPreviewPages(&preview);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(report.Print(kBand), 0);
  // Twenty bands fill page one with 16; ENDPAGE finishes the second page with 4, so Close has no
  // page left to finish.
  ASSERT_EQ(report.EndPage(), 0);
  ASSERT_EQ(report.Close(), 0);
  EXPECT_EQ(preview.size(), 2u);
  // Collecting pages never starts the device job.
  EXPECT_FALSE(device_.started());
  // Flushing sends both pages as one job and ends it.
  ASSERT_EQ(report.FlushPreview(), 0);
  EXPECT_EQ(device_.pages().size(), 2u);
  EXPECT_TRUE(device_.ended());
}

// User-defined sizes keep report units and add tenths of a millimetre: 5000 * 254 / 1000 = 1270,
// and 7000 gives 1778. Landscape Legal swaps to 14000 x 8500, while code 0 and the unknown 77 keep
// the Letter default with no fields set.
TEST(PageSetupTest, PaperFromTheDefinition) {
  const struct {
    int paper, width, height;
    bool landscape;
    PageSetup expected;
  } cases[] = {
      {0, 0, 0, false, {8500, 11000, false, 0, 0, 0, 0, "R"}},
      {kPaperA4, 0, 0, false, {8268, 11693, false, kPaperSizeField, kPaperA4, 0, 0, "R"}},
      {kPaperLegal, 0, 0, true, {14000, 8500, true, kPaperSizeField, kPaperLegal, 0, 0, "R"}},
      {kPaperUserDefined,
       5000,
       7000,
       false,
       {5000, 7000, false, kPaperSizeField | kPaperLengthField | kPaperWidthField,
        kPaperUserDefined, 1778, 1270, "R"}},
      {77, 0, 0, false, {8500, 11000, false, 0, 0, 0, 0, "R"}},  // unknown code: the default
  };
  for (const auto& c : cases) {
    ReportDefinition definition;
    definition.name = "R";
    definition.paper = c.paper;
    definition.paper_width = c.width;
    definition.paper_height = c.height;
    definition.landscape = c.landscape;
    EXPECT_EQ(PageSetupFor(definition), c.expected) << c.paper;
  }
}

TEST(DisplayListTest, SplitKeepsWhatCrossesTheCutInBothHalves) {
  DisplayList list(1000, 1000);
  ASSERT_TRUE(list.Add({DrawKind::kText, {0, 100, 500, 100}, "above", {}}));
  ASSERT_TRUE(list.Add({DrawKind::kBox, {0, 400, 500, 200}, "", {}}));
  ASSERT_TRUE(list.Add({DrawKind::kLine, {0, 900, 500, -200}, "", {}}));  // 700..900
  ASSERT_TRUE(list.Add({DrawKind::kText, {0, 800, 500, 100}, "below", {}}));
  // A 40000-wide box is refused, and the four commands already added stay as they were.
  EXPECT_FALSE(list.Add({DrawKind::kBox, {0, 0, 40000, 10}, "", {}}));
  EXPECT_EQ(list.commands().size(), 4u);
  DisplayList upper, lower;
  // The list is cut at 500. above (100..200) and the box (400..600) go to the upper part, while
  // the box, the line (700..900) and below go to the lower part, moved up by 500, so the box
  // starts at -100 and the line at 400.
  list.SplitAt(500, upper, lower);
  EXPECT_EQ(upper.height(), 500);
  EXPECT_EQ(lower.height(), 500);
  ASSERT_EQ(upper.commands().size(), 2u);
  EXPECT_EQ(upper.commands()[0].text, "above");
  ASSERT_EQ(lower.commands().size(), 3u);
  EXPECT_EQ(lower.commands()[0].place.y, -100);  // the box's lower part
  EXPECT_EQ(lower.commands()[1].place.y, 400);
  EXPECT_EQ(lower.commands()[2].text, "below");
}

}  // namespace
}  // namespace ordilan
