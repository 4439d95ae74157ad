// The report procedure in this process, on the scripted runtime and a clock that moves only when
// a page is printed: a run to the end prints every record once in key order, and Cancel in the
// middle of a run prints nothing more.
#include "app/report_procedure.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/report_output.h"
#include "app/globals.h"
#include "app/testing_app_fixture.h"
#include "runtime/clock.h"

namespace ordilan {
namespace {

constexpr int kRecords = 120;
constexpr int kPageCost = 40;  // hundredths of a second a printed page takes

// Keeps the pages, and lets time pass for each one as a real printer would.
class SlowPrinter : public PageCollector {
 public:
  SlowPrinter(FixedClock& clock, std::vector<Page>& printed) : clock_(clock), printed_(printed) {}
  bool OutputPage(const Page& page) override {
    printed_.push_back(page);
    LocalDateTime now = clock_.Now();
    const int total = now.seconds * 100 + now.hundredths + kPageCost;
    now.minutes += total / 6000;
    now.seconds = total / 100 % 60;
    now.hundredths = total % 100;
    clock_.Set(now);
    return PageCollector::OutputPage(page);
  }

 private:
  FixedClock& clock_;
  std::vector<Page>& printed_;
};

class ReportProcedureTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    for (int i = kRecords; i >= 1; --i) {
      // Upper and lower case alternate: the key ignores case.
      const std::string number = std::to_string(1000 + i);
      Store({(i % 2 ? "company " : "COMPANY ") + number});
    }
    ReportOutput output;
    output.open_device = [this](const std::string&, bool) {
      ReportDevice opened;
      opened.device = std::make_unique<SlowPrinter>(clock_, printed_);
      return opened;
    };
    SetReportOutput(std::move(output));
  }
  void TearDown() override {
    SetReportOutput({});
    AppTest::TearDown();
  }

  // The companies of the detail bands printed, in order.
  std::vector<std::string> PrintedCompanies() const {
    std::vector<std::string> companies;
    for (const Page& page : printed_) {
      for (const PlacedDrawing& placed : page.drawings) {
        for (const DrawCommand& command : placed.drawing.commands()) {
          if (command.text.rfind("company ", 0) == 0 || command.text.rfind("COMPANY ", 0) == 0) {
            companies.push_back(command.text.substr(8, 4));
          }
        }
      }
    }
    return companies;
  }

  // Whether any printed page shows `text`.
  bool Printed(const std::string& text) const {
    for (const Page& page : printed_) {
      for (const PlacedDrawing& placed : page.drawings) {
        for (const DrawCommand& command : placed.drawing.commands()) {
          if (command.text.find(text) != std::string::npos) return true;
        }
      }
    }
    return false;
  }

  FixedClock clock_{LocalDateTime{2026, 12, 13, 9, 0, 0, 0}};
  ScopedClock scoped_clock_{clock_};
  std::vector<Page> printed_;
};

TEST_F(ReportProcedureTest, ARunToTheEndPrintsEveryRecordOnceInKeyOrder) {
  runtime_.QueueTimersUntilClosed(1000);
  EXPECT_EQ(PrintDatKeyCompany(), kResponseCompleted);
  const std::vector<std::string> companies = PrintedCompanies();
  ASSERT_EQ(companies.size(), static_cast<std::size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) EXPECT_EQ(companies[i], std::to_string(1001 + i));
  EXPECT_EQ(runtime_.TitlesShown(), std::vector<std::string>{"Progress..."});
}

TEST_F(ReportProcedureTest, CancelInTheMiddleOfARunPrintsNothingMore) {
  runtime_.QueueTimerTicks(1);
  runtime_.QueuePress(kProgressCancel);
  EXPECT_EQ(PrintDatKeyCompany(), kResponseCancelled);
  const std::vector<std::string> companies = PrintedCompanies();
  EXPECT_GT(companies.size(), 0u) << "the first timer event printed a batch";
  EXPECT_LT(companies.size(), static_cast<std::size_t>(kRecords)) << "the run did not go on";
  for (std::size_t i = 0; i < companies.size(); ++i) {
    EXPECT_EQ(companies[i], std::to_string(1001 + i));
  }
}

TEST_F(ReportProcedureTest, PasswordsArePrintedUnlessTheUserLeavesThemOut) {
  Store({"zz secret holder", "1", "someone", "S3cretWord"});
  struct Case {
    const char* setting;  // [Print] LeaveOutPasswords; nullptr: not set
    bool printed;
  };
  const Case cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"yes", true}};
  for (const Case& each : cases) {
    if (each.setting != nullptr) AppSettings.WriteValue("Print", "LeaveOutPasswords", each.setting);
    printed_.clear();
    runtime_.QueueTimersUntilClosed(1000);
    EXPECT_EQ(PrintDatKeyCompany(), kResponseCompleted);
    EXPECT_TRUE(Printed("zz secret holder")) << "the records are printed either way";
    EXPECT_EQ(Printed("S3cretWord"), each.printed) << (each.setting ? each.setting : "unset");
    EXPECT_EQ(Printed("Password"), each.printed) << "the column's heading goes with it";
  }
}

}  // namespace
}  // namespace ordilan
