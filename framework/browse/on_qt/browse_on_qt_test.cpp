// The browse list on the Qt runtime (offscreen): the list control shows the queue's rows, follows
// the highlight and the thumb, and the runtime's event queue delivers list scroll events and a
// dropped thumb to the browse through the window manager's event loop. (How the list widget turns
// keys and scroll-bar drags into those events is the Qt runtime's own test.) The test drives the
// window from inside its loop: each step acts and completes when the event it causes is handled.
#include <gtest/gtest.h>

#include <functional>

#include "framework/browse/testing_browse_fixture.h"
#include "ui/event_codes.h"
#include "ui/qt/application_host.h"
#include "ui/qt/qt_runtime.h"

namespace ordilan::testing {
namespace {

struct Step {
  std::function<void()> act;
  int completes_on;  // the event whose handling ends the step
  std::function<void()> check;
};

// A window manager that runs `steps` one after the other once the window has opened, then closes
// the window. A timer ends a step that never completes, so a fault cannot hang the test.
class SteppedWindow : public BrowseWindow {
 public:
  using BrowseWindow::BrowseWindow;
  Level OnEvent() override {
    const Level level = BrowseWindow::OnEvent();
    const Event& event = CurrentEvent();
    if (event.code == kEventTimer) {
      ADD_FAILURE() << "step " << next << " did not complete";
      Runtime().Post(Window(), kEventCloseWindow);
    } else if (!started && event.code == kEventSized) {
      started = true;
      Runtime().SetTimer(Window(), 1000);
      RunNext();
    } else if (started && next > 0 && next <= steps.size() &&
               event.code == steps[next - 1].completes_on) {
      steps[next - 1].check();
      RunNext();
    }
    return level;
  }
  void RunNext() {
    if (next == steps.size()) {
      ++next;
      Runtime().Post(Window(), kEventCloseWindow);
      return;
    }
    steps[next++].act();
  }
  std::vector<Step> steps;
  std::size_t next = 0;
  bool started = false;
};

constexpr int kRecordCount = 30;

// What the list shows for record n: "N07 | r7".
std::string RowText(int n) {
  const std::string number = std::to_string(n);
  return "N" + std::string(number.size() < 2 ? "0" : "") + number + " | r" + number;
}

class BrowseOnQtTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    errors_.Init(&qt_);
    for (int n = 1; n <= kRecordCount; ++n)
      AddRecord(RowText(n).substr(0, 3), "r" + std::to_string(n));
  }

  qt::QtRuntime qt_;
  Queue queue_{ListQueueLayout()};
};

TEST_F(BrowseOnQtTest, TheListShowsTheQueueFollowsTheHighlightAndDeliversScrolling) {
  const WindowId window =
      qt_.OpenDefinition(BrowseWindowDefinition(), WindowBindings().BindList(kList, &queue_));
  ASSERT_NE(window, 0);
  SteppedWindow procedure(qt_);
  ASSERT_EQ(procedure.Init(), kLevelBenign);
  procedure.SetWindow(window);
  BrowseManager browse;
  ASSERT_EQ(browse.Init(kList, queue_, 3, view_, relations_, procedure), kLevelBenign);
  browse.AddOrdering(nullptr, &Key(kKeyCompany));
  browse.RegisterColumn(1, file_.FieldValue(kCompany));
  browse.RegisterColumn(2, file_.FieldValue(kRates));
  const int page = qt_.ListVisibleRows(window, kList);
  ASSERT_GE(page, 2);
  ASSERT_LT(3 * page, kRecordCount) << "the test wants a list much shorter than the file";

  auto shown = [&] { return qt_.ShownText(window, kList); };
  auto expect_highlight = [&](const std::string& row_text) {
    EXPECT_EQ(qt_.ListSelection(window, kList), browse.CURRENTCHOICE);
    EXPECT_EQ(shown(), row_text);
  };
  procedure.steps = {
      {[&] {
         qt_.SelectControl(window, kList);
         qt_.Post(window, kEventScrollDown, kList);
       },
       kEventScrollDown,
       [&] {
         EXPECT_EQ(browse.Rows(), page);
         expect_highlight(RowText(2));
         for (int row = 1; row <= page; ++row) {  // every row of the queue is on the list
           qt_.SetListSelection(window, kList, row);
           EXPECT_EQ(shown(), RowText(row));
         }
         qt_.SetListSelection(window, kList, browse.CURRENTCHOICE);
       }},
      {[&] { qt_.Post(window, kEventPageDown, kList); }, kEventPageDown,
       [&] { expect_highlight(RowText(page + 2)); }},
      {[&] { qt_.Post(window, kEventScrollBottom, kList); }, kEventScrollBottom,
       [&] {
         expect_highlight(RowText(kRecordCount));
         EXPECT_EQ(qt_.ListThumb(window, kList), 100);
       }},
      {[&] {
         qt_.SetListThumb(window, kList, 0);
         qt_.Post(window, kEventScrollDrag, kList);  // as the list reports a dropped thumb
       },
       kEventScrollTop,
       [&] {
         expect_highlight(RowText(1));
         EXPECT_EQ(qt_.ListThumb(window, kList), 0);
       }},
  };
  procedure.EventLoop();
  EXPECT_EQ(procedure.next, procedure.steps.size() + 1);
  procedure.Kill();
  qt_.CloseWindow(window);
}

}  // namespace
}  // namespace ordilan::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ordilan::qt::ApplicationHost host(argc, argv, ordilan::qt::ApplicationHost::Mode::kHeadless);
  return RUN_ALL_TESTS();
}
