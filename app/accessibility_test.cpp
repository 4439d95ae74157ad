// The program without a mouse, on the scripted runtime: every control has a tip (the Qt runtime
// also names it by it for screen readers), Shift+F10 opens the list's menu, and Alt+F7 moves the
// shaped window with the arrow keys.
#include <gtest/gtest.h>

#include "app/list_find.h"
#include "app/main_window.h"
#include "app/testing_app_fixture.h"
#include "app/window_move.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

TEST(Accessibility, EveryControlOfEveryWindowHasATip) {
  for (const WindowDefinition& window : {MainWindowDefinition(), UpdateFormDefinition(),
                                         ProgressWindowDefinition(), FindWindowDefinition()}) {
    for (const ControlDefinition& control : window.controls) {
      EXPECT_FALSE(control.tip.empty()) << window.name << " control " << control.number;
    }
  }
}

// Records every place the program gives a window.
class PlaceRecordingRuntime : public ScriptedRuntime {
 public:
  void SetWindowPlace(WindowId window, const Place& place) override {
    places.push_back(place);
    ScriptedRuntime::SetWindowPlace(window, place);
  }
  std::vector<Place> places;
};

class KeyboardAccessTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    UseRuntime(ui_);
    Store({"Acme", "1", "al", "", "", ""});
    Store({"Bright", "2", "bo", "", "", ""});
  }
  void Run() {
    ui_.QueuePress(kMainExit);
    EXPECT_EQ(Newscreen(), kResponseCancelled);
  }
  PlaceRecordingRuntime ui_;
};

TEST_F(KeyboardAccessTest, TheArrowKeysMoveTheWindowUntilEnterOrEscWhichPutsItBack) {
  constexpr int kStart = kAltKey | (kF1Key + 6);
  constexpr int kStep = KeyboardMove::kMoveStep;
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<Point> steps;  // between the places the window was given, in pixels
  };
  const Case cases[] = {
      {"moved and left there",
       {kStart, kRightKey, kRightKey, kDownKey, kEnterKey, kDownKey},
       {{kStep, 0}, {0, kStep}}},
      {"a fine step, then put back",
       {kStart, kLeftKey, kCtrlKey | kUpKey, kEscKey},
       {{0, -1}, {kStep, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.places.clear();
    for (int key : c.keys) ui_.QueueKey(kMainList, key);
    Run();
    ASSERT_EQ(ui_.places.size(), c.steps.size() + 1);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(ui_.places[i + 1].x - ui_.places[i].x, c.steps[i].x) << i;
      EXPECT_EQ(ui_.places[i + 1].y - ui_.places[i].y, c.steps[i].y) << i;
    }
  }
}

TEST_F(KeyboardAccessTest, ThePopupMovesTheWindowAndShiftF10OpensThePopup) {
  ui_.QueueKey(kMainList, kShiftKey | (kF1Key + 9));
  ui_.QueueMenuChoice("Move window");
  ui_.QueueKey(kMainList, kUpKey);
  ui_.QueueKey(kMainList, kEnterKey);
  Run();
  ASSERT_EQ(ui_.places.size(), 1u);
  EXPECT_EQ(ui_.MenusShown().size(), 1u);
  EXPECT_EQ(ui_.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace ordilan
