#pragma once
// The report managers' tests: the browse layer's test `data` file, a progress window like the
// program's (progress bar 1 bound to the percentage, text 3 for "N% Complete", Cancel button 4,
// and a query button 5 the program's lacks)
// on the scripted runtime, a report whose detail band shows COMPANY, a page collector as the
// printer, and a fixed clock the test moves (each printed record can move it on).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse/testing_data_file.h"
#include "report/process_manager.h"
#include "report/report_manager.h"
#include "runtime/clock.h"
#include "runtime/value_ref.h"

namespace ordilan::testing {

inline constexpr int kProgressBar = 1;
inline constexpr int kProgressText = 3;
inline constexpr int kCancelButton = 4;
inline constexpr int kQueryButton = 5;

inline WindowDefinition ProgressWindowDefinition() {
  WindowDefinition window;
  window.module = "test$report";
  window.name = "P1$PROGRESSWINDOW";
  window.title = "Progress...";
  window.place = {0, 0, 120, 60};
  window.controls = {
      {.number = kProgressBar, .type = ControlType::kProgress, .place = {4, 4, 100, 10}},
      {.number = 2, .type = ControlType::kText, .text = "", .place = {4, 16, 100, 10}},
      {.number = kProgressText, .type = ControlType::kText, .text = "", .place = {4, 28, 100, 10}},
      {.number = kCancelButton, .type = ControlType::kButton, .text = "Cancel",
       .place = {40, 42, 40, 12}},
      {.number = kQueryButton, .type = ControlType::kButton, .text = "&Query",
       .place = {82, 42, 30, 12}},
  };
  return window;
}

// Moves a fixed clock on by hundredths of a second.
inline void AdvanceClock(FixedClock& clock, int hundredths) {
  LocalDateTime now = clock.Now();
  int total = ((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths +
              hundredths;
  total %= 24 * 60 * 60 * 100;
  now.hundredths = total % 100;
  now.seconds = total / 100 % 60;
  now.minutes = total / 6000 % 60;
  now.hours = total / 360000;
  clock.Set(now);
}

// "Company 001", "Company 002", ...
inline std::string CompanyName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Company %03d", number);
  return name;
}

// What the test's process did for one record.
struct ProcessedRecord {
  std::string company;
  int timer_event = 0;          // the timer event it was printed in (0: none)
  std::int32_t batch_size = 0;  // RECORDSPERCYCLE while it was printed
  bool window_hidden = false;
  CursorKind cursor = CursorKind::kArrow;
};

class ReportFixture : public DataFileTest {
 protected:
  // The process of the test: prints band 1 for each record and moves the clock by `cost`.
  class TestProcess : public ProcessManager {
   public:
    explicit TestProcess(ReportFixture& test) : test_(test) {}
    Level OnRecord() override { return test_.PrintRecord(); }

   private:
    ReportFixture& test_;
  };

  // A report procedure's window manager, as the program builds one.
  class TestReportManager : public ReportManager {
   public:
    explicit TestReportManager(ReportFixture& test)
        : ReportManager(test.runtime_), test_(test) {}
    Level Init() override {
      REQUEST = kRequestNone;
      if (const Level level = ReportManager::Init(); level != kLevelBenign) return level;
      ERRORS = &test_.errors_;
      const WindowId window = Runtime().OpenDefinition(
          ProgressWindowDefinition(),
          WindowBindings().Bind(kProgressBar, test_.percent_ref_.get()));
      SetWindow(window);
      Runtime().SetTimer(window, 1);
      if (test_.process_.Init(test_.view_, test_.relations_, kProgressText, nullptr, nullptr,
                              &test_.percent_) != kLevelBenign) {
        return kLevelFatal;
      }
      test_.process_.AddOrdering(&test_.Key(kKeyCompany));
      ReportManager::Init(test_.process_, test_.preview_, *test_.report_);
      AddButton(kCancelButton, kResponseCancelled);
      if (test_.configure) test_.configure(*this);
      return kLevelBenign;
    }
    Level OnWindowEvent() override {
      if (CurrentEvent().code == kEventTimer) ++test_.timer_events_;
      return ReportManager::OnWindowEvent();
    }

   private:
    ReportFixture& test_;
  };

  void SetUp() override {
    DataFileTest::SetUp();
    company_ref_ = MakeValueRef(TypeCode::kString, file_.FieldBytes(kCompany).data(), 20);
    percent_ref_ = MakeValueRef(TypeCode::kByte, &percent_, 1);
    definition_.name = "P1$REPORT";
    definition_.font = {"Arial", 10, kFontRegular};
    definition_.detail_area = {1000, 1000, 6000, 9000};
    BandDefinition detail;
    detail.number = 1;
    detail.place = {0, 0, 6000, 1000};  // nine a page
    ControlDefinition company;
    company.type = ControlType::kString;
    company.picture = "@s20";
    company.place = {0, 0, 2000, 200};
    company.use = company_ref_.get();
    detail.controls.push_back(company);
    definition_.bands.push_back(detail);
    report_ = std::make_unique<ReportObject>(definition_);
    report_->SetDevice(&printer_);
  }

  void AddCompanies(int count) {
    for (int i = 1; i <= count; ++i) AddRecord(CompanyName(i));
  }

  Level PrintRecord() {
    ProcessedRecord record;
    record.company = GetTextField(file_, kCompany);
    record.timer_event = timer_events_;
    record.batch_size = manager_under_test_->RECORDSPERCYCLE;
    record.window_hidden = runtime_.IsWindowHidden(manager_under_test_->Window());
    record.cursor = runtime_.CurrentCursor();
    processed_.push_back(record);
    const int number = static_cast<int>(processed_.size());
    if (const Level level = record_level ? record_level(number) : kLevelBenign;
        level != kLevelBenign) {
      return level;
    }
    if (const int error = report_->Print(1)) print_errors_.push_back(error);
    AdvanceClock(clock_, cost ? cost(number) : 0);
    return kLevelBenign;
  }

  // Runs the report procedure; its response.
  std::uint8_t RunReport() {
    TestReportManager manager(*this);
    manager_under_test_ = &manager;
    const std::uint8_t response = manager.Run();
    last_window_ = manager.Window();
    manager_under_test_ = nullptr;
    return response;
  }

  // Companies of the detail bands the printer received, in order.
  std::vector<std::string> PrintedCompanies() const {
    std::vector<std::string> companies;
    for (const Page& page : printer_.pages()) {
      for (const PlacedDrawing& placed : page.drawings) {
        for (const DrawCommand& command : placed.drawing.commands()) {
          std::string text = command.text;
          while (!text.empty() && text.back() == ' ') text.pop_back();
          companies.push_back(text);
        }
      }
    }
    return companies;
  }

  FixedClock clock_{LocalDateTime{2026, 12, 13, 9, 0, 0, 0}};
  ScopedClock scoped_clock_{clock_};
  std::uint8_t percent_ = 0;
  std::unique_ptr<ValueRef> company_ref_;
  std::unique_ptr<ValueRef> percent_ref_;
  ReportDefinition definition_;
  std::unique_ptr<ReportObject> report_;
  PageCollector printer_;
  PrintPreview* preview_ = nullptr;
  TestProcess process_{*this};
  ReportManager* manager_under_test_ = nullptr;
  WindowId last_window_ = 0;
  int timer_events_ = 0;
  std::vector<ProcessedRecord> processed_;
  std::vector<int> print_errors_;  // what PRINT gave when it failed
  // Hundredths of a second printing record n takes; none when unset.
  std::function<int(int)> cost;
  // The level OnRecord gives for record n before printing it; LevelBenign prints it.
  std::function<Level(int)> record_level;
  // Changes to the report manager after its Init (DEFERWINDOW, a preview's ZOOM, ...).
  std::function<void(ReportManager&)> configure;
};

}  // namespace ordilan::testing
