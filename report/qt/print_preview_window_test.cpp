/*
 * Tests the Qt print preview window on real page files of the sample report, written into a
 * temporary directory. SamplePageFiles runs the report so that its pages are collected as files.
 * Each test then gives those files to a PreviewWindow, or to QtPrintPreview::Display. Display
 * shows the window modally and returns only once it closes, so WhenShown polls the event loop
 * until that modal window is active and then drives it. Ink counts dark pixels, so that pages can
 * be compared without exact reference images.
 */
#include "report/qt/print_preview_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "report/placeable_metafile.h"
#include "report/qt/testing_sample_report.h"
#include "report/report_object.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan::qt {
namespace {

// Page files of the sample report with `records` detail lines (16 a page) in `dir`.
std::vector<std::string> SamplePageFiles(const ordilan::testing::TempDir& dir, int records) {
  testing::SampleReport sample;
  // SetPreviewPages makes the report collect its pages instead of printing them. It writes each
  // page to the file that page_name gives and appends that file's name to `names`.
  ReportObject report(sample.definition());
  PreviewPageFiles files;
  files.page_name = [&](int page) { return dir.File("page" + std::to_string(page) + ".wmf"); };
  std::vector<Page> pages;
  std::vector<std::string> names;
  report.SetPreviewPages(&pages, &names, &files);
  EXPECT_EQ(report.Open(), 0);
  // Each Print(1) prints the detail band once, with the company set just before it. So 20 records
  // give 16 lines on page 1 and 4 on page 2.
  for (int i = 1; i <= records; ++i) {
    sample.SetCompany(("Company " + std::to_string(i)).c_str());
    EXPECT_EQ(report.Print(1), 0);
  }
  EXPECT_EQ(report.Close(), 0);
  return names;
}

// Dark pixels of what the page surface shows now.
int Ink(PreviewWindow& window) {
  // The view widget is rendered into an image. A pixel counts as ink when its gray value is below
  // 96 on the 0 to 255 scale, so white paper adds nothing.
  const QImage image = window.findChild<PreviewPageView*>("view")->grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96;
  }
  return dark;
}

QString PageLabel(PreviewWindow& window) { return window.findChild<QLabel*>("page")->text(); }

void Click(PreviewWindow& window, const char* button) {
  window.findChild<QPushButton*>(button)->click();
}

// Runs `act` on the preview window once it is shown modally (by Display).
void WhenShown(std::function<void(PreviewWindow&)> act) {
  // With an interval of 0 the timer fires on every turn of the event loop until Display's modal
  // window exists. It is deleted later rather than at once because it is stopped from inside its
  // own timeout.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* window = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    poll->stop();
    poll->deleteLater();
    QApplication::setActiveWindow(window);  // keys reach shortcuts of the active window only
    act(*window);
  });
  poll->start(0);
}

TEST(PrintPreviewWindowTest, ShowsThePagesOneByOneAndReturnsTheChoice) {
  ordilan::testing::TempDir dir;
  const std::vector<std::string> files = SamplePageFiles(dir, 20);  // 16 lines, then 4
  ASSERT_EQ(files.size(), 2u);
  const struct {
    const char* name;
    std::function<void(PreviewWindow&)> choose;
    bool printed;
  } choices[] = {
      {"print button", [](PreviewWindow& w) { Click(w, "print"); }, true},
      {"close button", [](PreviewWindow& w) { Click(w, "close"); }, false},
      {"Ctrl+P", [](PreviewWindow& w) { QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier); },
       true},
      {"Esc", [](PreviewWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
  };
  // Each choice runs a fresh Display. The callback registered just before it runs inside Display's
  // modal loop, checks both pages and then ends the window with that choice.
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.name);
    int first_ink = 0, second_ink = 0;
    WhenShown([&](PreviewWindow& window) {
      EXPECT_EQ(window.windowTitle(), "Print Preview");
      EXPECT_EQ(PageLabel(window), "Page 1 of 2");
      EXPECT_FALSE(window.findChild<QPushButton*>("previous")->isEnabled());
      first_ink = Ink(window);
      Click(window, "next");
      EXPECT_EQ(PageLabel(window), "Page 2 of 2");
      EXPECT_FALSE(window.findChild<QPushButton*>("next")->isEnabled());
      second_ink = Ink(window);
      choice.choose(window);
    });
    QtPrintPreview preview;
    // Display returns only after the choice has closed the window, so both ink counts have been
    // taken by this point.
    EXPECT_EQ(preview.Display(files, kZoomWholePage), choice.printed);
    // The first page holds four times the detail lines of the second.
    EXPECT_GT(second_ink, 0);
    EXPECT_GT(first_ink, second_ink);
  }
}

TEST(PrintPreviewWindowTest, KeysPageThroughAndZoomScalesThePage) {
  ordilan::testing::TempDir dir;
  const std::vector<std::string> files = SamplePageFiles(dir, 40);  // three pages
  // Shown without modality at 100 %, so the keys can be sent straight to the window and its page
  // read back after each one.
  PreviewWindow window(files, 100);
  window.show();
  QApplication::setActiveWindow(&window);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } steps[] = {
      {Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_PageDown, Qt::NoModifier, 3},
      {Qt::Key_PageDown, Qt::NoModifier, 3}, {Qt::Key_Home, Qt::ControlModifier, 1},
      {Qt::Key_PageUp, Qt::NoModifier, 1},   {Qt::Key_End, Qt::ControlModifier, 3},
  };
  // PageDown on the last page and PageUp on the first leave the page unchanged, while Ctrl+Home
  // and Ctrl+End jump to the ends.
  for (const auto& step : steps) {
    QTest::keyClick(&window, step.key, step.modifiers);
    EXPECT_EQ(window.current_page(), step.page);
  }
  auto* view = window.findChild<PreviewPageView*>("view");
  const int at_100 = view->sizeHint().width();
  window.SetZoom(200);
  // The width hint is taken to be a part of 24 that zoom leaves alone plus the page, which scales.
  // For example, 524 at 100 % should become about 1024 at 200 %, within 2 for rounding.
  EXPECT_NEAR(view->sizeHint().width() - 24, 2 * (at_100 - 24), 2);
  const struct {
    int asked;
    int kept;
  } zooms[] = {{5000, kZoomMaxPercent}, {1, kZoomMinPercent}, {-7, kZoomWholePage},
               {kZoomPageWidth, kZoomPageWidth}, {120, 120}};
  // Percentages out of range are clamped to the limits. A negative value that is not a named mode
  // becomes kZoomWholePage, while kZoomPageWidth and an ordinary 120 are kept.
  for (const auto& zoom : zooms) {
    window.SetZoom(zoom.asked);
    EXPECT_EQ(window.zoom(), zoom.kept) << zoom.asked;
  }
}

TEST(PrintPreviewWindowTest, APageThatCannotBeReadIsShownBlankWithTheReason) {
  ordilan::testing::TempDir dir;
  std::vector<std::string> files = SamplePageFiles(dir, 3);
  // One file exists but is too short for its headers; the last name has no file at all. Each gives
  // a different reason.
  ordilan::testing::WriteWholeFile(dir.File("damaged.wmf"), "not a page");
  files.push_back(dir.File("damaged.wmf"));
  files.push_back(dir.File("missing.wmf"));
  PreviewWindow window(files, kZoomWholePage);
  window.show();
  auto* view = window.findChild<PreviewPageView*>("view");
  // Page 1 is the readable sample page (3 records), so it has no failure text.
  EXPECT_TRUE(view->failure().isEmpty());
  // Pages are numbered from 1, so page 2 is the damaged file.
  window.GoToPage(2);
  EXPECT_EQ(view->failure(), "Page 2 cannot be shown: shorter than its headers");
  window.GoToPage(3);
  EXPECT_EQ(view->failure(), "Page 3 cannot be shown: cannot be read");
  EXPECT_EQ(PageLabel(window), "Page 3 of 3");

  // With no files the label reads "Page 1 of 0", and the view reports a failure because there is
  // no page 1.
  PreviewWindow empty({}, kZoomWholePage);
  EXPECT_EQ(PageLabel(empty), "Page 1 of 0");
  EXPECT_FALSE(empty.findChild<PreviewPageView*>("view")->failure().isEmpty());
}

}  // namespace
}  // namespace ordilan::qt
