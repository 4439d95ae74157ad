/*
 * Tests the PDF and printer devices by printing a sample report through ReportObject and
 * inspecting the result. It counts page objects, looks for embedded font names and lists the files
 * left in a temporary directory. When pdftotext is available, it also checks the text on each
 * page. FailingSteps makes one step of the file replacement fail, to check that a failed job
 * leaves no partial or temporary file and keeps an older file whole. Further tests cover a report
 * with no records and a printer name that does not exist.
 */
#include "report/qt/pdf_device.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cctype>
#include <filesystem>
#include <string>

#include "report/qt/printer_device.h"
#include "report/qt/testing_sample_report.h"
#include "report/report_object.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan::qt {
namespace {

using ordilan::testing::ReadWholeFile;
using ordilan::testing::TempDir;

// "Page", one or more blanks, then `number` standing alone (not the start of a longer number).
bool ShowsPageNumber(const std::string& text, int number) {
  const std::string digits = std::to_string(number);
  for (std::size_t at = text.find("Page"); at != std::string::npos;
       at = text.find("Page", at + 1)) {
    // The search starts just past "Page" and needs at least one blank there, so "Pages" is
    // skipped. For number 1, "Page 12" matches the digit "1", but the next character is the digit
    // 2, so the loop moves on to the next "Page".
    std::size_t pos = at + 4;
    if (pos >= text.size() || text[pos] != ' ') continue;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (text.compare(pos, digits.size(), digits) != 0) continue;
    const std::size_t after = pos + digits.size();
    // A number at the very end of the text also counts.
    if (after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after]))) return true;
  }
  return false;
}

// Prints `records` detail lines (16 fit on a page) through `device`; the report's Close result.
int PrintSample(PageDevice& device, int records) {
  testing::SampleReport sample;
  ReportObject report(sample.definition());
  report.SetDevice(&device);
  if (const int error = report.Open()) return error;
  for (int i = 1; i <= records; ++i) {
    sample.SetCompany(("Company " + std::to_string(i)).c_str());
    // On a Print error, Close still runs but its result is ignored, and the Print error is what is
    // returned.
    if (const int error = report.Print(1)) {
      (void)report.Close();
      return error;
    }
  }
  return report.Close();
}

int CountPdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    // "/Type /Page" also matches the page tree's "/Type /Pages", whose twelve characters this
    // comparison excludes.
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

// The text of a PDF through pdftotext; nullopt when poppler-utils are not installed.
std::optional<std::string> PdfText(const std::string& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(tool,
                {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
  // A missing tool gives nullopt, and the test skips. A failure or a 30-second timeout gives an
  // empty string, which fails the page-count assertion instead of skipping.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::string();
  return process.readAllStandardOutput().toStdString();
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  // The names come in no set order, which is harmless since callers compare only with an empty or
  // one-name list.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(PdfPageDeviceTest, RendersPagesWithTextAndResolvedFonts) {
  TempDir dir;
  const std::string path = dir.File("report.pdf");
  PdfPageDevice device(path);
  // Twenty records at sixteen per page make two pages.
  ASSERT_EQ(PrintSample(device, 20), 0);
  const std::string pdf = ReadWholeFile(path);
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(CountPdfPages(pdf), 2);
  // Arial and Courier New are drawn with their metric-compatible families, embedded.
  EXPECT_NE(pdf.find("LiberationSans"), std::string::npos);
  EXPECT_NE(pdf.find("LiberationMono"), std::string::npos);
  // Only the PDF itself is left: no temporary file remains beside it.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"report.pdf"});
  // For looking at the pages: ORDILAN_REPORT_PDF_COPY=/some/file.pdf keeps a copy.
  if (const char* copy = std::getenv("ORDILAN_REPORT_PDF_COPY")) {
    ordilan::testing::WriteWholeFile(copy, pdf);
  }

  const std::optional<std::string> text = PdfText(path);
  if (!text) GTEST_SKIP() << "pdftotext is not installed (poppler-utils); text check skipped";
  // pdftotext ends every page with a form feed.
  std::vector<std::string> pages;
  // Text after the last form feed is dropped, so each entry holds exactly one page.
  for (std::size_t start = 0, end; (end = text->find('\f', start)) != std::string::npos;
       start = end + 1) {
    pages.push_back(text->substr(start, end - start));
  }
  ASSERT_EQ(pages.size(), 2u) << *text;
  for (const char* expected :
       {"::Quessel Programs::", "Company", "Courier text", "::Quessel organizer:: ver.2.0"}) {
    EXPECT_NE(pages[0].find(expected), std::string::npos) << expected << "\n" << pages[0];
    EXPECT_NE(pages[1].find(expected), std::string::npos) << expected << "\n" << pages[1];
  }
  // Sixteen records fill page 1; the seventeenth opens page 2.
  EXPECT_NE(pages[0].find("Company 16"), std::string::npos);
  EXPECT_EQ(pages[0].find("Company 17"), std::string::npos);
  EXPECT_NE(pages[1].find("Company 17"), std::string::npos);
  EXPECT_NE(pages[1].find("Company 20"), std::string::npos);
  EXPECT_TRUE(ShowsPageNumber(pages[0], 1)) << pages[0];
  EXPECT_TRUE(ShowsPageNumber(pages[1], 2)) << pages[1];
  // Page 1 must not show page 2's number, which would mean the footer counts wrongly.
  EXPECT_FALSE(ShowsPageNumber(pages[0], 2)) << pages[0];
}

// Fails the replacement at one step.
class FailingSteps : public FileReplaceSteps {
 public:
  enum Step { kWrite, kSync, kRename };
  explicit FailingSteps(Step step) : step_(step) {}
  bool Write(int fd, const char* data, std::size_t size) override {
    // Each override fails only its chosen step and otherwise defers to the base steps.
    return step_ != kWrite && FileReplaceSteps::Write(fd, data, size);
  }
  bool Sync(int fd) override { return step_ != kSync && FileReplaceSteps::Sync(fd); }
  bool Rename(const std::string& from, const std::string& to) override {
    return step_ != kRename && FileReplaceSteps::Rename(from, to);
  }

 private:
  Step step_;
};

TEST(PdfPageDeviceTest, FailedWriteLeavesNoHalfFile) {
  for (FailingSteps::Step step :
       {FailingSteps::kWrite, FailingSteps::kSync, FailingSteps::kRename}) {
    SCOPED_TRACE(step);
    TempDir dir;
    const std::string path = dir.File("report.pdf");
    FailingSteps steps(step);
    {
      PdfPageDevice device(path, steps);
      // The replacement failure comes back from Close as kErrorPrinterDevice. The device is
      // destroyed at the end of this scope, before the directory is listed.
      EXPECT_EQ(PrintSample(device, 3), kErrorPrinterDevice);
    }
    EXPECT_TRUE(FilesIn(dir.path()).empty());  // neither the PDF nor a temporary file

    // An older report of the same name survives a failed run whole.
    ordilan::testing::WriteWholeFile(path, "old report");
    {
      PdfPageDevice device(path, steps);
      EXPECT_EQ(PrintSample(device, 3), kErrorPrinterDevice);
    }
    EXPECT_EQ(ReadWholeFile(path), "old report");
    // The temporary file is gone even though the rename failed or was never reached.
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"report.pdf"});
  }
}

TEST(PdfPageDeviceTest, ReportWithoutPagesWritesNoFile) {
  TempDir dir;
  const std::string path = dir.File("empty.pdf");
  PdfPageDevice device(path);
  // With zero records, Close succeeds and still no file is written.
  EXPECT_EQ(PrintSample(device, 0), 0);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(PrinterPageDeviceTest, PrintsToAFileThroughQtPrintSupport) {
  TempDir dir;
  const std::string path = dir.File("printed.pdf");
  // The device with an empty name is pointed at a file; seventeen records spill onto a second
  // page.
  PrinterPageDevice device("");
  device.SetOutputFile(QString::fromStdString(path));
  ASSERT_EQ(PrintSample(device, 17), 0);
  const std::string pdf = ReadWholeFile(path);
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(CountPdfPages(pdf), 2);
  EXPECT_NE(pdf.find("LiberationSans"), std::string::npos);
}

TEST(QtPrinterHostTest, UnknownPrinterCannotBeChosen) {
  QtPrinterHost host;
  // An unknown printer gives no settings, and every listed printer gives some. The loop does
  // nothing on a machine with no printers.
  EXPECT_FALSE(host.PrinterSettings({"No Such Printer 4711", "system", "default"}).has_value());
  for (const PrinterEntry& printer : host.SystemPrinters()) {
    EXPECT_FALSE(printer.device.empty());
    EXPECT_TRUE(host.PrinterSettings(printer).has_value()) << printer.device;
  }
}

}  // namespace
}  // namespace ordilan::qt
