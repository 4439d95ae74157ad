// Printing from the main window on the scripted runtime: the popup item and Ctrl+P run the report
// exactly as the print button does (the pages reach the fixture's printer), follow the button when
// it cannot be pressed, and the button shows the printer picture its definition names.
#include "app/print_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/assets.h"
#include "app/main_window.h"
#include "app/report_output.h"
#include "app/testing_app_fixture.h"
#include "report/page_device.h"
#include "runtime/clock.h"

namespace ordilan {
namespace {

// The scripted runtime, with a look at the main window as it opens.
class MainWindowRuntime : public ScriptedRuntime {
 public:
  std::function<void(WindowId)> at_open;
  WindowId OpenDefinition(const WindowDefinition& definition,
                          const WindowBindings& bindings) override {
    const WindowId id = ScriptedRuntime::OpenDefinition(definition, bindings);
    if (id != 0 && definition.name == kMainWindowName && at_open) at_open(id);
    return id;
  }
};

// A printer that keeps what it printed for the test, and counts finished jobs.
class KeepingPrinter : public PageCollector {
 public:
  KeepingPrinter(std::vector<Page>& pages, int& jobs) : pages_(pages), jobs_(jobs) {}
  bool OutputPage(const Page& page) override {
    pages_.push_back(page);
    return PageCollector::OutputPage(page);
  }
  bool EndJob() override {
    ++jobs_;
    return PageCollector::EndJob();
  }

 private:
  std::vector<Page>& pages_;
  int& jobs_;
};

class PrintActionsTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    UseRuntime(ui_);
    Store({"Acme", "1"});
    Store({"Bright", "2"});
    ReportOutput output;
    output.open_device = [this](const std::string&, bool) {
      ReportDevice opened;
      opened.device = std::make_unique<KeepingPrinter>(pages_, jobs_);
      return opened;
    };
    SetReportOutput(std::move(output));
  }
  void TearDown() override {
    SetReportOutput({});
    AppTest::TearDown();
  }

  // Runs the main window through what was queued, then Exit.
  void Run() {
    ui_.QueuePress(kMainExit);
    EXPECT_EQ(Newscreen(), kResponseCancelled);
  }
  // The companies printed, in order.
  std::vector<std::string> PrintedCompanies() const {
    std::vector<std::string> companies;
    for (const Page& page : pages_) {
      for (const PlacedDrawing& placed : page.drawings) {
        for (const DrawCommand& command : placed.drawing.commands()) {
          if (command.text == "Acme" || command.text == "Bright") {
            companies.push_back(command.text);
          }
        }
      }
    }
    return companies;
  }

  FixedClock clock_{LocalDateTime{2026, 12, 13, 9, 0, 0, 0}};
  ScopedClock scoped_clock_{clock_};
  MainWindowRuntime ui_;
  std::vector<Page> pages_;
  int jobs_ = 0;
};

const std::string kPrintItem = "Print report\x85";

TEST_F(PrintActionsTest, TheKeyAndThePopupItemPrintTheReportOnceAsTheButtonDoes) {
  struct Case {
    const char* how;
    std::function<void()> queue;
  };
  const Case cases[] = {
      {"the button", [&] { ui_.QueuePress(kMainPrint); }},
      {"Ctrl+P in the list", [&] { ui_.QueueKey(kMainList, kPrintReportKey); }},
      {"the popup item",
       [&] {
         ui_.QueueClick(kMainList, 1, kMouseRightUp);
         ui_.QueueMenuChoice(kPrintItem);
       }},
  };
  for (const Case& each : cases) {
    pages_.clear();
    jobs_ = 0;
    each.queue();
    ui_.QueueTimersUntilClosed(1000);
    Run();
    EXPECT_EQ(jobs_, 1) << each.how;
    EXPECT_EQ(PrintedCompanies(), (std::vector<std::string>{"Acme", "Bright"})) << each.how;
    EXPECT_EQ(ui_.TitlesShown().back(), "Progress...") << each.how;
  }
  const std::string& menu = ui_.MenusShown().back();
  EXPECT_NE(menu.find("C&lear}|-|[" + AssetPath("printer.png") + "]&" + kPrintItem + "|-|"),
            std::string::npos)
      << menu << ": in a group of its own after the browse's items, with the button's picture";
}

TEST_F(PrintActionsTest, NeitherTheKeyNorTheItemPrintsWhileTheButtonIsGreyed) {
  ui_.at_open = [this](WindowId window) { ui_.SetEnabled(window, kMainPrint, false); };
  ui_.QueueKey(kMainList, kPrintReportKey);
  ui_.QueueClick(kMainList, 1, kMouseRightUp);
  ui_.QueueMenuChoice(0);  // a greyed item cannot be chosen
  Run();
  EXPECT_EQ(jobs_, 0);
  EXPECT_EQ(ui_.Beeps(), 1) << "the key tells that it did nothing";
  ASSERT_FALSE(ui_.MenusShown().empty());
  const std::string& menu = ui_.MenusShown().back();
  EXPECT_NE(menu.find("~[" + AssetPath("printer.png") + "]&" + kPrintItem), std::string::npos)
      << menu;
}

TEST_F(PrintActionsTest, ThePrintButtonShowsThePrinterPictureAndNamesItsKey) {
  const WindowDefinition definition = MainWindowDefinition();
  const ControlDefinition* button = definition.Control(kMainPrint);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text, "") << "a picture, no text";
  EXPECT_EQ(button->icon, AssetPath("printer.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(button->icon)) << button->icon;
  EXPECT_NE(button->tip.find("Ctrl+P"), std::string::npos) << button->tip;

  std::string shown;
  ui_.at_open = [&](WindowId window) { shown = ui_.Icon(window, kMainPrint); };
  Run();
  EXPECT_EQ(shown, button->icon);
}

}  // namespace
}  // namespace ordilan
