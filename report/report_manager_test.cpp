#include "report/report_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>

#include "framework/browse/query_by_example.h"
#include "report/testing_report_fixture.h"
#include "storage/dispatcher.h"

namespace ordilan::testing {
namespace {

class ReportManagerTest : public ReportFixture {};

// Companies "Company 001" to "Company <n>".
std::vector<std::string> Companies(int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(CompanyName(i));
  return names;
}

// The batch size each timer event started with.
std::vector<std::int32_t> FirstBatchSizes(const std::vector<ProcessedRecord>& records) {
  std::vector<std::int32_t> sizes;
  int event = 0;
  for (const ProcessedRecord& record : records) {
    if (record.timer_event == event) continue;
    event = record.timer_event;
    sizes.push_back(record.batch_size);
  }
  return sizes;
}

TEST_F(ReportManagerTest, BatchSizeDoublesWithinOneTimerEventWhileUnderHalfTheSlice) {
  AddCompanies(100);
  cost = [](int) { return 1; };  // a hundredth of a second a record
  runtime_.QueueTimersUntilClosed(10);
  EXPECT_EQ(RunReport(), kResponseCompleted);
  EXPECT_EQ(PrintedCompanies(), Companies(1, 100));
  EXPECT_TRUE(print_errors_.empty());
  // The first event reads until half the slice (50) is used: batches of 1, 1, 2, 4, ... records
  // counted from the event's start, each under 80 % of the slice, so the size doubles each time.
  std::map<std::int32_t, int> first_event;
  for (const ProcessedRecord& record : processed_) {
    if (record.timer_event == 1) ++first_event[record.batch_size];
  }
  EXPECT_EQ(first_event, (std::map<std::int32_t, int>{
                             {1, 1}, {2, 1}, {4, 2}, {8, 4}, {16, 8}, {32, 16}, {64, 32}}));
  // 64 hundredths used: the size doubles once more and the second event prints the rest.
  EXPECT_EQ(processed_.back().timer_event, 2);
  EXPECT_EQ(processed_.back().batch_size, 128);
  EXPECT_EQ(timer_events_, 2);
  EXPECT_EQ(percent_, 100);
  EXPECT_TRUE(printer_.ended());
}

TEST_F(ReportManagerTest, EachTimeSliceReadsInOneReadBatchThatEndsWithTheSlice) {
  AddCompanies(40);
  cost = [](int) { return 2; };  // a few timer events
  std::vector<std::size_t> open_per_record;
  record_level = [&](int) {
    open_per_record.push_back(OpenReadBatches());
    return kLevelBenign;
  };
  runtime_.QueueTimersUntilClosed(20);
  EXPECT_EQ(RunReport(), kResponseCompleted);
  EXPECT_EQ(PrintedCompanies(), Companies(1, 40));
  EXPECT_GT(timer_events_, 1);
  EXPECT_EQ(open_per_record, std::vector<std::size_t>(40, 1));
  EXPECT_EQ(OpenReadBatches(), 0u);
}

TEST_F(ReportManagerTest, BatchSizeHalvesAfterASlowEvent) {
  AddCompanies(32);
  cost = [](int record) { return record <= 8 ? 1 : 200; };
  runtime_.QueueTimersUntilClosed(20);
  EXPECT_EQ(RunReport(), kResponseCompleted);
  // Event 1 grows to 16 while fast, so its last batch runs to 16 records counted from its start,
  // 8 of them slow (16 s): 8 next time; each later slow event halves again down to 1, where it
  // stays. 16 + 8 + 4 + 2 + 1 + 1 records.
  const std::vector<std::int32_t> expected = {1, 8, 4, 2, 1, 1};
  EXPECT_EQ(FirstBatchSizes(processed_), expected);
  EXPECT_EQ(PrintedCompanies(), Companies(1, 32));
}

class EmptyViewTest : public ReportFixture, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(EmptyViewTest, ShowsNoRecordsOnceAndPrintsNothing) {
  const std::uint8_t deferred = GetParam();
  configure = [&](ReportManager& manager) { manager.DEFEROPENREPORT = deferred; };
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueTimersUntilClosed(5);
  EXPECT_EQ(RunReport(), kResponseCancelled);
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 1u);
  const ShownMessageBox& box = runtime_.MessageBoxesShown().back();
  EXPECT_EQ(box.request.caption, "No Records");
  EXPECT_EQ(box.request.text, "There are no records available to process.");
  EXPECT_TRUE(processed_.empty());
  EXPECT_FALSE(printer_.started());
  EXPECT_FALSE(report_->is_open());
}

// Started when the window opens, and by the first timer event.
INSTANTIATE_TEST_SUITE_P(OpenOrFirstTimer, EmptyViewTest, ::testing::Values(0, 1));

TEST_F(ReportManagerTest, DeferredWindowStaysHiddenForItsSeconds) {
  AddCompanies(20);
  cost = [](int) { return 30; };
  configure = [](ReportManager& manager) { manager.DEFERWINDOW = 2; };
  runtime_.QueueTimersUntilClosed(20);
  EXPECT_EQ(RunReport(), kResponseCompleted);
  // Events start 0, 0.6 and 1.8 s after the start (hidden), then 3.0 s (shown from then on).
  std::map<int, bool> hidden_in_event;
  for (const ProcessedRecord& record : processed_) {
    hidden_in_event[record.timer_event] = record.window_hidden;
  }
  const std::map<int, bool> expected = {{1, true},   {2, true},   {3, true},
                                        {4, false},  {5, false},  {6, false}};
  EXPECT_EQ(hidden_in_event, expected);
}

TEST_F(ReportManagerTest, CancelStopsPrintingAtOnce) {
  AddCompanies(30);
  cost = [](int) { return 60; };  // one record, then two, per event
  runtime_.QueueTimerTicks(2);
  runtime_.QueuePress(kCancelButton);
  runtime_.QueueTimerTicks(3);
  EXPECT_EQ(RunReport(), kResponseCancelled);
  EXPECT_EQ(processed_.size(), 3u);
  // What was printed before the press is closed as the report's last page; nothing after it.
  EXPECT_EQ(PrintedCompanies(), Companies(1, 3));
  EXPECT_EQ(runtime_.PendingActions(), 1u);  // the ticks after the press never came
}

TEST_F(ReportManagerTest, ATimerEventQueuedBeforeTheCancelIsClosedPrintsNothing) {
  AddCompanies(30);
  cost = [](int) { return 60; };
  // A timer tick that the window system queued while the press was on its way: it comes before
  // the close window event the press posts.
  configure = [&](ReportManager& manager) {
    runtime_.RegisterEventHandler(manager.Window(), kEventAccepted, kCancelButton,
                                  [&, window = manager.Window()](const Event&) {
                                    runtime_.Post(window, kEventTimer);
                                    return HandlerResult::kPassOn;
                                  });
  };
  runtime_.QueueTimerTicks(2);
  runtime_.QueuePress(kCancelButton);
  EXPECT_EQ(RunReport(), kResponseCancelled);
  EXPECT_EQ(timer_events_, 3);  // the queued tick came
  EXPECT_EQ(processed_.size(), 3u);  // and printed nothing
  EXPECT_EQ(PrintedCompanies(), Companies(1, 3));
}

TEST_F(ReportManagerTest, FatalLevelFromTheRecordStepClosesTheWindowCancelled) {
  AddCompanies(12);
  record_level = [](int record) { return record == 5 ? kLevelFatal : kLevelBenign; };
  runtime_.QueueTimersUntilClosed(5);
  EXPECT_EQ(RunReport(), kResponseCancelled);
  EXPECT_EQ(processed_.size(), 5u);
  EXPECT_EQ(PrintedCompanies(), Companies(1, 4));
  EXPECT_FALSE(runtime_.IsOpen(last_window_));
  EXPECT_EQ(timer_events_, 1);
}

TEST_F(ReportManagerTest, NotifyLevelFromTheRecordStepEndsTheEventAndRetriesTheRecord) {
  AddCompanies(3);
  record_level = [](int call) { return call == 2 ? kLevelNotify : kLevelBenign; };
  runtime_.QueueTimersUntilClosed(5);
  EXPECT_EQ(RunReport(), kResponseCompleted);
  ASSERT_EQ(processed_.size(), 4u);
  EXPECT_EQ(processed_[1].company, processed_[2].company);  // the same record, next event
  EXPECT_EQ(processed_[2].timer_event, processed_[1].timer_event + 1);
  EXPECT_EQ(PrintedCompanies(), Companies(1, 3));
}

// A query whose form the user accepts, selecting the second company.
class SecondCompanyQuery : public QueryByExample {
 public:
  bool Ask() override { return true; }
  std::string BuildFilterText() const override {
    return "UPPER(DAT:COMPANY) = 'COMPANY 002'";
  }
};

TEST_F(ReportManagerTest, QueryControlFiltersTheRecordsBeforeTheStart) {
  AddCompanies(5);
  SecondCompanyQuery query;
  process_.QUERY = &query;
  configure = [](ReportManager& manager) {
    manager.DEFEROPENREPORT = 1;
    manager.QUERYCONTROL = kQueryButton;
  };
  runtime_.QueuePress(kQueryButton);
  runtime_.QueueTimersUntilClosed(5);
  EXPECT_EQ(RunReport(), kResponseCompleted);
  EXPECT_EQ(PrintedCompanies(), Companies(2, 2));
}

class FailingPrinter : public PageDevice {
 public:
  bool StartJob(const PageSetup&) override { return false; }
  bool OutputPage(const Page&) override { return false; }
  bool EndJob() override { return false; }
  void AbortJob() override { ++aborts; }
  int aborts = 0;
};

TEST_F(ReportManagerTest, PrinterFailureEndsTheRunCancelled) {
  AddCompanies(30);
  FailingPrinter printer;
  report_->SetDevice(&printer);
  runtime_.QueueTimersUntilClosed(5);
  EXPECT_EQ(RunReport(), kResponseCancelled);
  EXPECT_EQ(processed_.size(), 1u);  // the printer failed on the first band
  EXPECT_EQ(print_errors_, std::vector<int>{kErrorPrinterDevice});
  EXPECT_GE(printer.aborts, 1);
}

// A preview that checks the page files it is shown and answers as told.
class ScriptedPreview : public PrintPreview {
 public:
  void Init(const std::vector<std::string>& files) override { given = &files; }
  bool Display(const std::vector<std::string>& files, int zoom) override {
    if (on_display) on_display();
    ++shown;
    shown_zoom = zoom;
    shown_files = files;
    for (const std::string& name : files) {
      const std::optional<Page> page = ReadPreviewPage(name);
      readable += page.has_value();
    }
    return answer;
  }
  void Kill() override { ++killed; }

  bool answer = false;
  std::function<void()> on_display;
  const std::vector<std::string>* given = nullptr;
  int shown = 0;
  int shown_zoom = 0;
  int readable = 0;
  int killed = 0;
  std::vector<std::string> shown_files;
};

TEST_F(ReportManagerTest, PreviewShowsThePagesAndTheyArePrintedOrDropped) {
  setenv("TMPDIR", dir_.path().c_str(), 1);
  const struct {
    bool answer;
    std::uint8_t skip;
    int shown;
    bool printed;
  } cases[] = {{true, 0, 1, true}, {false, 0, 1, false}, {false, 1, 0, true}};
  AddCompanies(20);  // three pages of nine
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.answer << " skip " << int(c.skip));
    ScriptedPreview preview;
    preview.answer = c.answer;
    preview_ = &preview;
    PageCollector printer;
    report_->SetDevice(&printer);
    configure = [&](ReportManager& manager) {
      manager.SKIPPREVIEW = c.skip;
      manager.ZOOM = 150;
    };
    processed_.clear();
    runtime_.QueueTimersUntilClosed(5);
    EXPECT_EQ(RunReport(), kResponseCompleted);
    EXPECT_NE(preview.given, nullptr);
    EXPECT_EQ(preview.killed, 1);
    EXPECT_EQ(preview.shown, c.shown);
    if (c.shown != 0) {
      EXPECT_EQ(preview.shown_zoom, 150);
      EXPECT_EQ(preview.shown_files.size(), 3u);
      EXPECT_EQ(preview.readable, 3);
    }
    EXPECT_EQ(printer.started(), c.printed);
    EXPECT_EQ(printer.pages().size(), c.printed ? 3u : 0u);
    for (const std::string& name : preview.shown_files) {
      EXPECT_FALSE(std::filesystem::exists(name)) << name << " left behind";
    }
  }
  // Only the data file is left in the directory.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    entries += entry.path().filename().string().rfind("VEL", 0) == 0;
  }
  EXPECT_EQ(entries, 0);
  unsetenv("TMPDIR");
}

TEST_F(ReportManagerTest, CancelledRunWithAPreviewShowsNothingAndLeavesNoPageFiles) {
  setenv("TMPDIR", dir_.path().c_str(), 1);
  AddCompanies(30);
  ScriptedPreview preview;
  preview.answer = true;
  preview_ = &preview;
  cost = [](int) { return 60; };
  runtime_.QueueTimerTicks(2);
  runtime_.QueuePress(kCancelButton);
  EXPECT_EQ(RunReport(), kResponseCancelled);
  EXPECT_EQ(preview.shown, 0);
  EXPECT_FALSE(printer_.started());
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().filename().string().rfind("VEL", 0), 0u) << entry.path();
  }
  unsetenv("TMPDIR");
}

TEST_F(ReportManagerTest, WaitCursorWhileHiddenAndTheWindowKeptVisibleOnRequest) {
  setenv("TMPDIR", dir_.path().c_str(), 1);
  AddCompanies(6);
  cost = [](int) { return 60; };  // the third timer event starts 1.8 s in and shows the window
  for (const std::uint8_t keep_visible : {0, 1}) {
    SCOPED_TRACE(int(keep_visible));
    ScriptedPreview preview;
    preview_ = &preview;
    bool hidden_at_preview = false;
    CursorKind cursor_at_preview = CursorKind::kWait;
    preview.on_display = [&] {
      hidden_at_preview = runtime_.IsWindowHidden(manager_under_test_->Window());
      cursor_at_preview = runtime_.CurrentCursor();
    };
    configure = [&](ReportManager& manager) {
      manager.DEFERWINDOW = 1;
      manager.WAITCURSOR = 1;
      manager.KEEPVISIBLE = keep_visible;
    };
    processed_.clear();
    runtime_.QueueTimersUntilClosed(5);
    EXPECT_EQ(RunReport(), kResponseCompleted);
    ASSERT_EQ(processed_.size(), 6u);
    EXPECT_EQ(processed_[0].cursor, CursorKind::kWait);
    EXPECT_TRUE(processed_[0].window_hidden);
    EXPECT_FALSE(processed_.back().window_hidden);
    EXPECT_EQ(preview.shown, 1);
    EXPECT_EQ(hidden_at_preview, keep_visible == 0);
    EXPECT_EQ(cursor_at_preview, CursorKind::kArrow);  // the user chooses with the usual cursor
    EXPECT_EQ(runtime_.CurrentCursor(), CursorKind::kArrow);  // given back at the end
  }
  unsetenv("TMPDIR");
}

TEST(ClockElapsedTest, CountsOnAcrossMidnight) {
  const struct {
    std::int32_t start, now, elapsed;
  } cases[] = {{100, 250, 150}, {5, 5, 0}, {8639990, 10, 20}, {8640000, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClockElapsed(c.start, c.now), c.elapsed) << c.start << " " << c.now;
  }
}

}  // namespace
}  // namespace ordilan::testing
