#pragma once
// A browse list over the test `data` file in a scripted window: list control 8 (immediate, with a
// scroll bar) showing COMPANY and RATES, buttons Insert 12, Change 13, Delete 14, Select 16 and
// Query 17, a list queue with the row's VIEW position in field 3, and a window manager whose update
// procedure is a function of the test. Lists are small (kVisibleRows) so pages are few rows.
#include <functional>
#include <string>
#include <vector>

#include "framework/browse/browse_manager.h"
#include "framework/browse/testing_data_file.h"
#include "framework/window/window_manager.h"
#include "runtime/queue.h"
#include "runtime/strings.h"

namespace ordilan::testing {

inline constexpr int kList = 8;
inline constexpr int kInsertButton = 12;
inline constexpr int kChangeButton = 13;
inline constexpr int kDeleteButton = 14;
inline constexpr int kSelectButton = 16;
inline constexpr int kQueryButton = 17;
inline constexpr int kVisibleRows = 4;

inline WindowDefinition BrowseWindowDefinition() {
  WindowDefinition window;
  window.module = "test$browse";
  window.name = "P1$BROWSE";
  window.title = "Browse";
  window.place = {0, 0, 240, 160};
  window.controls = {
      {.number = kList,
       .type = ControlType::kList,
       .text = "Records",
       .place = {4, 4, 200, 100},
       .list_format = "80L|~Company~@s20@80L|~Rates~@s20@",
       .flags = kControlImmediate | kControlVScroll},
      {.number = kInsertButton,
       .type = ControlType::kButton,
       .text = "&Insert",
       .place = {4, 120, 40, 12}},
      {.number = kChangeButton,
       .type = ControlType::kButton,
       .text = "&Change",
       .place = {48, 120, 40, 12}},
      {.number = kDeleteButton,
       .type = ControlType::kButton,
       .text = "&Delete",
       .place = {92, 120, 40, 12}},
      {.number = kSelectButton,
       .type = ControlType::kButton,
       .text = "&Select",
       .place = {136, 120, 40, 12}},
      {.number = kQueryButton,
       .type = ControlType::kButton,
       .text = "&Query",
       .place = {180, 120, 40, 12}},
  };
  return window;
}

inline RecordLayout ListQueueLayout() {
  RecordLayout layout;
  layout.fields = {MakeField(TypeCode::kString, 0, 20, "COMPANY", "@s20"),
                   MakeField(TypeCode::kString, 20, 20, "RATES", "@s20"),
                   MakeField(TypeCode::kString, 40, 512, "VIEWPOSITION", "@s255")};
  layout.size = 552;
  return layout;
}

// The main window of the tests; its update procedure is the test's function.
class BrowseWindow : public WindowManager {
 public:
  using WindowManager::WindowManager;
  std::uint8_t CallProcedure(std::uint16_t, std::uint8_t request) override {
    requests.push_back(request);
    return update ? update(request) : std::uint8_t{kResponseCancelled};
  }
  std::function<std::uint8_t(std::uint8_t)> update;
  std::vector<std::uint8_t> requests;
};

// Exposes the protected steps the tests drive directly.
class TestBrowse : public BrowseManager {
 public:
  using BrowseManager::DragThumb;
  // Called for every row read, as the record check; accepts the row.
  int CheckRecord() override {
    if (on_row) on_row();
    return BrowseManager::CheckRecord();
  }
  std::function<void()> on_row;
};

class BrowseTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    window_id_ = runtime_.OpenDefinition(definition_, WindowBindings().BindList(kList, &queue_));
    ASSERT_NE(window_id_, 0);
    runtime_.SetListVisibleRows(window_id_, kList, kVisibleRows);
    ASSERT_EQ(window_.Init(), kLevelBenign);
    window_.SetWindow(window_id_);
    window_.VCRREQUEST = &toolbar_request_;
  }

  void TearDown() override {
    window_.Kill();  // kills the browse
    runtime_.CloseWindow(window_id_);
    DataFileTest::TearDown();
  }

  // The browse on key 1 (company) with the two columns and the three update buttons.
  void InitBrowse(StepString* thumb = nullptr) {
    ASSERT_EQ(browse_.Init(kList, queue_, 3, view_, relations_, window_), kLevelBenign);
    browse_.AddOrdering(thumb, &Key(kKeyCompany));
    browse_.RegisterColumn(1, file_.FieldValue(kCompany));
    browse_.RegisterColumn(2, file_.FieldValue(kRates));
    browse_.INSERTCONTROL = kInsertButton;
    browse_.CHANGECONTROL = kChangeButton;
    browse_.DELETECONTROL = kDeleteButton;
    browse_.ASKPROCEDURE = 1;
  }

  // Records named by `companies`, each with rates "r<n>".
  void AddCompanies(const std::vector<std::string>& companies) {
    int n = 0;
    for (const std::string& company : companies) AddRecord(company, "r" + std::to_string(++n));
  }

  // The companies of the queue's rows, in order.
  std::vector<std::string> Page() const {
    std::vector<std::string> page;
    for (std::size_t row = 1; row <= queue_.Records(); ++row) {
      page.push_back(Clip(queue_.Field(row, 0)->GetText()));
    }
    return page;
  }

  // The highlighted row's company, "" when none.
  std::string Highlighted() const {
    const int row = browse_.CURRENTCHOICE;
    if (row < 1 || row > static_cast<int>(queue_.Records())) return {};
    return Clip(queue_.Field(static_cast<std::size_t>(row), 0)->GetText());
  }

  int Thumb() const { return runtime_.ListThumb(window_id_, kList); }

  WindowDefinition definition_ = BrowseWindowDefinition();
  Queue queue_{ListQueueLayout()};
  WindowId window_id_ = 0;
  std::int32_t toolbar_request_ = 0;
  BrowseWindow window_{runtime_};
  TestBrowse browse_;
};

}  // namespace ordilan::testing
