// The report end to end: `ordilan --script ... --print-to OUT.pdf` against a real data file, the
// PDF's text read back with pdftotext.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/testing_program_run.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

using testing::PdfText;

using testing::SeedWithFwfTool;

std::size_t Find(const std::string& text, const std::string& what, std::size_t from = 0) {
  return text.find(what, from);
}

// "Page", blanks, the number: the footer of page `number`.
bool HasPageNumber(const std::string& text, int number) {
  // Example: for page 1, "Page 12" fails because a digit follows the 1, while "Page   1" matches
  // once the blanks are skipped.
  const std::string digits = std::to_string(number);
  for (std::size_t at = text.find("Page "); at != std::string::npos;
       at = text.find("Page ", at + 1)) {
    // at + 4 is the blank after "Page"; the loop steps over every blank before the digits are
    // compared.
    std::size_t end = at + 4;
    while (end < text.size() && text[end] == ' ') ++end;
    if (text.compare(end, digits.size(), digits) == 0 &&
        (end + digits.size() == text.size() ||
         !std::isdigit(static_cast<unsigned char>(text[end + digits.size()])))) {
      return true;
    }
  }
  return false;
}

// Each test gets its own folder, and the tests expect the relative report.pdf given to --print-to
// to appear there.
class ReportEndToEnd : public ::testing::Test {
 protected:
  std::string Pdf() const { return dir_.File("report.pdf"); }
  testing::ProgramResult Print(const std::string& script) {
    return testing::RunScriptIn(dir_.path(), script, {"--print-to", "report.pdf"});
  }
  testing::TempDir dir_;
};

// Mixed-case names seeded out of order are expected in alphabetical order regardless of case. The
// test also expects the progress window to open and close and the footer to show only page 1.
TEST_F(ReportEndToEnd, AFewRecordsPrintInCompanyOrderIgnoringCase) {
  SeedWithFwfTool(dir_.path(), {{"delta", "4"}, {"Bravo", "2"}, {"alpha", "1"}, {"Charlie", "3"}});
  const auto result = Print("press 15\ntimers 50\npress 7\n");
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
  EXPECT_NE(result.out.find("window: Progress...\nclosed: Progress..."), std::string::npos)
      << result.out;
  ASSERT_TRUE(std::filesystem::exists(Pdf()));
  const std::string text = PdfText(Pdf());
  ASSERT_FALSE(text.empty()) << "pdftotext read nothing";
  for (const char* heading : {"::Quessel Programs::", "Company", "Rates", "Userid", "Password",
                              "Check Received", "Ref URL", "::Quessel organizer:: ver.2.0"}) {
    EXPECT_NE(Find(text, heading), std::string::npos) << heading << "\n" << text;
  }
  std::size_t at = 0;
  // Each name is searched from where the previous one was found, so a name printed before its
  // predecessor is not found.
  for (const char* company : {"alpha", "Bravo", "Charlie", "delta"}) {
    const std::size_t found = Find(text, company, at);
    EXPECT_NE(found, std::string::npos) << company << " after " << at << "\n" << text;
    at = found;
  }
  EXPECT_TRUE(HasPageNumber(text, 1)) << text;
  EXPECT_FALSE(HasPageNumber(text, 2)) << text;
}

TEST_F(ReportEndToEnd, AnEmptyFileSaysThereAreNoRecordsAndPrintsNothing) {
  // Nothing is seeded, so the file is empty. The queued OK answers the No Records box, and no PDF
  // appears.
  const auto result = Print("press 15\nanswer OK\npress 7\n");
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
  EXPECT_NE(result.out.find("box: No Records | There are no records available to process. | OK"),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

TEST_F(ReportEndToEnd, CancelStopsTheRunAndPrintsNothingMore) {
  std::vector<std::pair<std::string, std::string>> rows;
  // 500 rows keep the run from finishing at once. No timer events are queued before the Cancel
  // press, so no batch is read and no PDF is written.
  for (int i = 0; i < 500; ++i) rows.push_back({"Company " + std::to_string(1000 + i), "r"});
  SeedWithFwfTool(dir_.path(), rows);
  const auto result = Print("press 15\npress 4\npress 7\n");
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
  EXPECT_NE(result.out.find("closed: Progress..."), std::string::npos) << result.out;
  EXPECT_FALSE(std::filesystem::exists(Pdf())) << "no record was printed before Cancel";
  // The main window goes on as before: the list still shows the first page.
  EXPECT_NE(result.out.find("row: Company 1000 | r"), std::string::npos);
}

// The folder "missing" does not exist, so the PDF cannot be written. The expected box names the
// --print-to target, and the folder is still absent afterwards.
TEST_F(ReportEndToEnd, AFileThatCannotBeWrittenIsToldNotPassedOver) {
  SeedWithFwfTool(dir_.path(), {{"Acme", "1"}});
  const auto result = testing::RunScriptIn(dir_.path(), "press 15\ntimers 50\nanswer OK\npress 7\n",
                                           {"--print-to", "missing/report.pdf"});
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
  EXPECT_NE(result.out.find("box: Print | The report could not be printed: the file "
                            "missing/report.pdf did not take the pages. | OK"),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

}  // namespace
}  // namespace ordilan
