/*
 * Checks the resizer against a scripted runtime in three ways: the default strategy table,
 * PlaceControl's arithmetic on its own, and whole windows resized by queued user drags. The
 * fixture opens a definition and takes its opening events before a test builds a resizer, so Init
 * measures the window as opened. ResizeTo queues a new size and accepts the sized event. That is
 * when the resizer's handler moves the controls, as the changed places show. RecordingRuntime logs
 * the deferral brackets and every SetPlace, so tests can compare the order of moves.
 */
#include "framework/window/window_resizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/window/window_manager.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// Control numbers of the form; the ordering test compares its "place N" log entries against them.
constexpr int kPrompt = 1;
constexpr int kEntry = 2;
constexpr int kList = 3;
constexpr int kOk = 4;
constexpr int kCancel = 5;

// A small update form: a prompt and an entry on top, a list below, OK and Cancel at the bottom
// corners.
WindowDefinition FormWindow() {
  WindowDefinition window;
  window.module = "test$resizer";
  window.name = "FORM";
  window.title = "Form";
  window.place = {0, 0, 200, 100};
  window.flags = kWindowSystemMenu | kWindowResizable;
  window.controls = {
      {.number = kPrompt, .type = ControlType::kPrompt, .text = "&Name:", .place = {4, 4, 30, 10}},
      {.number = kEntry, .type = ControlType::kEntry, .place = {40, 4, 100, 10}, .picture = "@s20"},
      {.number = kList,
       .type = ControlType::kList,
       .place = {4, 20, 190, 50},
       .list_format = "80L"},
      {.number = kOk, .type = ControlType::kButton, .text = "OK", .place = {4, 80, 40, 14}},
      {.number = kCancel,
       .type = ControlType::kButton,
       .text = "Cancel",
       .place = {150, 80, 40, 14}},
  };
  return window;
}

// Records the geometry calls in order, so tests see batching and the order of moves.
class RecordingRuntime : public ScriptedRuntime {
 public:
  explicit RecordingRuntime(const DefinitionRegistry* definitions) : ScriptedRuntime(definitions) {}
  void BeginDeferredMoves(WindowId) override { log.push_back("begin"); }
  void EndDeferredMoves(WindowId) override { log.push_back("end"); }
  // Logs before forwarding, so the log shows the order in which the resizer issued its moves, and
  // the base still applies each place.
  void SetPlace(WindowId window, int control, const Place& place) override {
    log.push_back("place " + std::to_string(control));
    ScriptedRuntime::SetPlace(window, control, place);
  }
  std::vector<std::string> log;
};

class ResizerTest : public ::testing::Test {
 protected:
  // definitions_ is declared before runtime_, so it already exists when the runtime's constructor
  // receives its address.
  ResizerTest() : runtime_(&definitions_) {
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
  }

  // Opens the window and takes its opening events (open, gain focus, first sizing).
  WindowId Open(const WindowDefinition& definition) {
    window_ = runtime_.OpenDefinition(definition);
    // The tests expect exactly these three opening events, in this order, before any resize of
    // their own.
    for (int event : {kEventOpenWindow, kEventGainFocus, kEventSized}) {
      EXPECT_EQ(runtime_.Accept(window_).code, event);
    }
    return window_;
  }

  // The user drags the window to a new size; the sized event reaches the procedure.
  void ResizeTo(int width, int height) {
    runtime_.QueueResize(width, height);
    EXPECT_EQ(runtime_.Accept(window_).code, kEventSized);
  }

  Place PlaceOf(int control) const { return runtime_.PlaceOf(window_, control); }

  DefinitionRegistry definitions_;
  RecordingRuntime runtime_;
  WindowId window_ = 0;
};

// Raw type numbers go straight into the function. Resize 3 is kResizeKeepWidth |
// kResizeKeepHeight, 2 is kResizeKeepHeight, and 12 is both kept margins.
TEST(ResizerDefaultsTest, StrategiesByApplicationStrategyAndType) {
  struct Case {
    int app_strategy;
    std::vector<int> types;
    ResizerStrategies expected;
  };
  const Case cases[] = {
      {3, {1, 2, 8, 9, 14, 37, 38, 39}, {0x101, 3}},
      {1, {9}, {0x505, 3}},
      {1, {12, 21}, {0, 3}},
      {1, {8, 15, 16, 34}, {0, 2}},
      {1, {1, 2, 3, 10, 14, 37, 38}, {0, 0}},
      {2, {9}, {0x505, 3}},
      {2, {12, 21}, {0, 3}},
      {2, {8, 10, 15, 16, 34}, {0x300, 2}},
      {2, {3, 4, 11, 13, 14, 37, 39}, {0x303, 12}},
      {2, {1, 2, 5, 38}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (int type : c.types) {
      EXPECT_EQ(DefaultResizerStrategies(c.app_strategy, type), c.expected)
          << "strategy " << c.app_strategy << " type " << type;
    }
  }
}

// One control inside a parent that moves from (10, 20) to (30, 40) and grows by half both ways.
TEST(ResizerPlaceControlTest, EachStrategyAgainstAMovedAndGrownParent) {
  struct Case {
    const char* what;
    ResizerRect control;
    std::uint16_t position;
    std::uint16_t resize;
    ResizerRect expected;
  };
  // The scale is 3/2 on both axes. "proportional, scaled" gives x = 30 + 20 × 3/2 = 60, y = 40 +
  // 10 × 3/2 = 55, and sizes 60 and 30. The scaled far-edge and centred cases land on the same
  // rectangle, for example x = 330 - 180 × 3/2 = 60. In "nearest edges: far", x offset 160 leaves
  // a gap of 10, so x = 330 - 40 = 290. Its y offset 70 also leaves a gap of 10, so y = 190 - 30 =
  // 160.
  const Case cases[] = {
      {"proportional, scaled", {30, 30, 40, 20}, 0x000, 0, {60, 55, 60, 30}},
      {"fixed, kept size", {30, 30, 40, 20}, 0x101, 3, {30, 30, 40, 20}},
      {"from the far edges, kept size", {30, 30, 40, 20}, 0x202, 3, {150, 100, 40, 20}},
      {"from the far edges, scaled", {30, 30, 40, 20}, 0x202, 0, {60, 55, 60, 30}},
      {"from the near edges", {30, 30, 40, 20}, 0x303, 3, {50, 50, 40, 20}},
      {"centred, kept size", {30, 30, 40, 20}, 0x404, 3, {100, 75, 40, 20}},
      {"centred, scaled", {30, 30, 40, 20}, 0x404, 0, {60, 55, 60, 30}},
      {"nearest edges: near", {30, 30, 40, 20}, 0x505, 3, {50, 50, 40, 20}},
      {"nearest edges: far", {170, 90, 30, 20}, 0x505, 3, {290, 160, 30, 20}},
      {"margins kept", {30, 30, 40, 20}, 0x303, 12, {50, 50, 140, 70}},
      {"across proportional, down from the top", {30, 30, 40, 20}, 0x300, 2, {60, 50, 60, 20}},
      {"half a unit rounds away from zero", {30, 30, 41, 21}, 0x101, 0, {30, 30, 62, 32}},
  };
  DefinitionRegistry definitions;
  ScriptedRuntime runtime(&definitions);
  // PlaceControl makes no runtime calls, so a resizer on window 0 without Init is enough here.
  WindowResizer resizer(runtime, 0);
  const ResizerRect before{10, 20, 200, 100};
  const ResizerRect after{30, 40, 300, 150};
  for (const Case& c : cases) {
    ResizerControl control{
        .ID = 1, .POSITIONALSTRATEGY = c.position, .RESIZESTRATEGY = c.resize, .POS = c.control};
    EXPECT_EQ(resizer.PlaceControl(control, before, after), c.expected) << c.what;
  }
}

TEST(ResizerPlaceControlTest, AParentWithoutExtentKeepsSizes) {
  DefinitionRegistry definitions;
  ScriptedRuntime runtime(&definitions);
  WindowResizer resizer(runtime, 0);
  ResizerControl control{.ID = 1, .POS = {5, 5, 40, 20}};
  // With a zero-sized parent the scale is 1, so proportional placing gives 0 + 5 = 5 and the sizes
  // stay.
  EXPECT_EQ(resizer.PlaceControl(control, {0, 0, 0, 0}, {0, 0, 300, 150}),
            (ResizerRect{5, 5, 40, 20}));
}

TEST_F(ResizerTest, GrowingTheFormKeepsButtonsAtTheirNearerEdgesAndTheListsMargins) {
  Open(FormWindow());
  WindowResizer resizer(runtime_, window_);
  // Strategy 2 with the opening size as the minimum.
  resizer.Init(2, true, false);
  ResizeTo(300, 150);
  // OK has offset 4 against a gap of 156 across, so it stays left. Down, offset 80 against a gap
  // of 6 keeps it at the bottom: 150 - 20 = 130. Cancel, with offset 150 against a gap of 10, goes
  // to 300 - 50 = 250. The entry and prompt scale across: 40 × 3/2 = 60 and 30 × 3/2 = 45. The
  // list's width is 300 + 4 + 190 - 200 - 4 = 290.
  EXPECT_EQ(PlaceOf(kOk), (Place{4, 130, 40, 14}));        // bottom left
  EXPECT_EQ(PlaceOf(kCancel), (Place{250, 130, 40, 14}));  // bottom right
  EXPECT_EQ(PlaceOf(kEntry), (Place{60, 4, 150, 10}));     // across in proportion, on top
  EXPECT_EQ(PlaceOf(kPrompt), (Place{6, 4, 45, 10}));
  EXPECT_EQ(PlaceOf(kList), (Place{4, 20, 290, 100}));  // margins of 6 and 30 kept
  EXPECT_EQ(resizer.RESIZECALLED, 1);
  EXPECT_EQ(resizer.PREVIOUSWIN.WIDTH, 300);
}

TEST_F(ResizerTest, BackToTheInitialSizeEveryControlIsWhereItStarted) {
  const WindowDefinition definition = FormWindow();
  Open(definition);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, true, false);
  ResizeTo(333, 157);
  ResizeTo(271, 131);
  // The last size is the original one, so every control returns to its recorded rectangle,
  // whatever the two odd sizes before did to it.
  ResizeTo(200, 100);
  for (const ControlDefinition& control : definition.controls) {
    EXPECT_EQ(PlaceOf(control.number), control.place) << "control " << control.number;
  }
}

TEST_F(ResizerTest, ApplicationStrategyThreeMovesNothing) {
  const WindowDefinition definition = FormWindow();
  Open(definition);
  WindowResizer resizer(runtime_, window_);
  // Under strategy 3 every target equals the current rectangle, so no SetPlace runs; with
  // DEFERMOVES at 0 there are no brackets either.
  resizer.Init(3, false, false);
  runtime_.log.clear();
  ResizeTo(320, 170);
  for (const ControlDefinition& control : definition.controls) {
    EXPECT_EQ(PlaceOf(control.number), control.place) << "control " << control.number;
  }
  EXPECT_EQ(runtime_.log, std::vector<std::string>{});
}

TEST_F(ResizerTest, TheFormCannotBeMadeSmallerThanItOpened) {
  const WindowDefinition definition = FormWindow();
  Open(definition);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, true, false);
  EXPECT_EQ(runtime_.MinSize(window_), (Size{200, 100}));
  EXPECT_EQ(runtime_.MaxSize(window_), (Size{}));
  // The runtime keeps the window at its minimum, so Resize sees an unchanged size and returns
  // before setting RESIZECALLED.
  ResizeTo(120, 60);
  EXPECT_EQ(runtime_.WindowPlace(window_).width, 200);
  EXPECT_EQ(runtime_.WindowPlace(window_).height, 100);
  EXPECT_EQ(PlaceOf(kList), definition.Control(kList)->place);
  EXPECT_EQ(resizer.RESIZECALLED, 0);  // the size did not change
}

TEST_F(ResizerTest, MaximumSizeIsTheInitialSizeOnRequest) {
  Open(FormWindow());
  WindowResizer resizer(runtime_, window_);
  resizer.Init(1, false, true);
  EXPECT_EQ(runtime_.MaxSize(window_), (Size{200, 100}));
  EXPECT_EQ(runtime_.MinSize(window_), (Size{}));
}

TEST_F(ResizerTest, MovesAreBatchedAndOrderedSoThatNoControlPassesOverAnother) {
  Open(FormWindow());
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  resizer.DEFERMOVES = 1;
  runtime_.log.clear();
  ResizeTo(300, 150);
  // Growing: the control farthest down and right makes way first.
  EXPECT_EQ(runtime_.log, (std::vector<std::string>{"begin", "place 5", "place 3", "place 2",
                                                    "place 4", "place 1", "end"}));
  runtime_.log.clear();
  ResizeTo(250, 120);
  EXPECT_EQ(runtime_.log, (std::vector<std::string>{"begin", "place 1", "place 4", "place 2",
                                                    "place 3", "place 5", "end"}));
}

TEST_F(ResizerTest, TextLikeControlsTurnTransparentAtTheFirstResizeWhenAsked) {
  Open(FormWindow());
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, true, false);
  // Set after Init and still applied, because it is read at the first Resize while RESIZECALLED is
  // 0.
  resizer.AUTOTRANSPARENT = 1;
  EXPECT_FALSE(runtime_.IsTransparent(window_, kPrompt));
  ResizeTo(260, 120);
  EXPECT_TRUE(runtime_.IsTransparent(window_, kPrompt));
  EXPECT_FALSE(runtime_.IsTransparent(window_, kEntry));
  EXPECT_FALSE(runtime_.IsTransparent(window_, kOk));
}

TEST_F(ResizerTest, ControlsOnATabFollowTheTabInTheRuntimesOwnCoordinates) {
  constexpr int kSheet = 10;
  constexpr int kTab = 11;
  constexpr int kOnTab = 12;
  WindowDefinition window;
  window.place = {0, 0, 200, 100};
  window.controls = {
      {.number = kSheet, .type = ControlType::kSheet, .place = {10, 10, 180, 80}},
      {.number = kTab, .type = ControlType::kTab, .place = {0, 0, 180, 80}, .parent = kSheet},
      {.number = kOnTab,
       .type = ControlType::kEntry,
       .place = {10, 20, 50, 10},
       .picture = "@s10",
       .parent = kTab},
  };
  Open(window);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  EXPECT_EQ(resizer.GetParent(kOnTab), kTab);
  EXPECT_EQ(resizer.GetParent(kTab), kSheet);
  EXPECT_EQ(resizer.GetParent(kSheet),
            0);  // the tab covers its sheet's corner, yet stays inside it
  EXPECT_EQ(resizer.Entry(kTab)->HASCHILDREN, 1);
  EXPECT_EQ(resizer.Entry(kOnTab)->POS, (ResizerRect{20, 30, 50, 10}));  // window coordinates
  // The sheet and the tab keep their margins: 300 + 10 + 180 - 200 - 10 = 280 wide. The entry goes
  // to 10 + 10 × 280/180 ≈ 25.6, rounded to 26 in window coordinates; minus the tab's new origin
  // of 10, that is 16. Its width is 50 × 280/180 ≈ 77.8, rounded to 78.
  ResizeTo(300, 150);
  EXPECT_EQ(PlaceOf(kSheet), (Place{10, 10, 280, 130}));
  EXPECT_EQ(PlaceOf(kTab), (Place{0, 0, 280, 130}));
  // Across in proportion to the tab (10 of 180 becomes 16 of 280), kept to the tab's top.
  EXPECT_EQ(PlaceOf(kOnTab), (Place{16, 20, 78, 10}));
}

TEST_F(ResizerTest, ATabContainsTheControlsWhoseCornerLiesInsideIt) {
  WindowDefinition window;
  window.place = {0, 0, 200, 100};
  window.controls = {
      {.number = 1, .type = ControlType::kTab, .place = {10, 10, 100, 50}},
      {.number = 2, .type = ControlType::kText, .place = {109, 59, 20, 10}},  // last inside
      {.number = 3, .type = ControlType::kText, .place = {110, 10, 20, 10}},  // just outside
      {.number = 4, .type = ControlType::kTab, .place = {100, 50, 50, 40}},   // later container
  };
  Open(window);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  // Tab 1 spans x 10..109 and y 10..59, and tab 4 spans 100..149 and 50..89. Tab 4's corner
  // (100,50) lies in tab 1. Control 2 at (109,59) lies in both tabs, and tab 4 is visited later.
  // Control 3 at x 110 is outside tab 1 and above tab 4.
  EXPECT_EQ(resizer.GetParent(2), 4);  // inside both tabs: the later one wins
  EXPECT_EQ(resizer.GetParent(3), 0);
  EXPECT_EQ(resizer.GetParent(4), 1);
  EXPECT_EQ(resizer.Entry(1)->HASCHILDREN, 1);
  EXPECT_EQ(resizer.Entry(4)->HASCHILDREN, 1);
  EXPECT_EQ(resizer.Entry(3)->HASCHILDREN, 0);
}

TEST_F(ResizerTest, TabsContainingEachOtherDoNotFormARing) {
  WindowDefinition window;
  window.place = {0, 0, 200, 100};
  window.controls = {
      {.number = 1, .type = ControlType::kTab, .place = {10, 10, 100, 50}},
      {.number = 2, .type = ControlType::kTab, .place = {10, 10, 100, 50}},
  };
  Open(window);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  // Tab 1 is visited first and takes in tab 2. When tab 2 is visited, tab 1 is already its
  // ancestor and is refused.
  EXPECT_EQ(resizer.GetParent(1), 0);
  EXPECT_EQ(resizer.GetParent(2), 1);
  ResizeTo(400, 200);
  // Both scale by 2: (10,10,100,50) becomes (20,20,200,100). Tab 2, placed against tab 1's
  // rectangles, gets the same result.
  EXPECT_EQ(PlaceOf(1), (Place{20, 20, 200, 100}));
  EXPECT_EQ(PlaceOf(2), (Place{20, 20, 200, 100}));
}

TEST_F(ResizerTest, ADropListCountsAsAnEntryAndStrategiesCanBeOverridden) {
  WindowDefinition window;
  window.place = {0, 0, 200, 100};
  window.controls = {
      {.number = 1,
       .type = ControlType::kList,
       .place = {10, 10, 100, 10},
       .flags = kControlDropList},
      {.number = 2, .type = ControlType::kImage, .place = {10, 40, 50, 20}},
  };
  Open(window);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  EXPECT_EQ(resizer.Entry(1)->TYPE, ControlTypeNumber(ControlType::kEntry));
  EXPECT_EQ(resizer.Entry(1)->POSITIONALSTRATEGY, 0x300);
  ASSERT_TRUE(resizer.SetStrategy(2, 0x202, kResizeKeepWidth | kResizeKeepHeight));
  EXPECT_FALSE(resizer.SetStrategy(99, 0, 0));
  ResizeTo(300, 150);
  // The image keeps the far edges and its size: x = 300 - (200 - 10) = 110 and y = 150 - (100 -
  // 40) = 90.
  EXPECT_EQ(PlaceOf(2), (Place{110, 90, 50, 20}));
}

TEST_F(ResizerTest, RestoreOriginalGivesBackTheWindowAndEveryControl) {
  const WindowDefinition definition = FormWindow();
  Open(definition);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(1, false, false);
  ResizeTo(310, 170);
  ASSERT_NE(PlaceOf(kList), definition.Control(kList)->place);
  resizer.RestoreOriginal();
  EXPECT_EQ(runtime_.WindowPlace(window_).width, 200);
  EXPECT_EQ(runtime_.WindowPlace(window_).height, 100);
  for (const ControlDefinition& control : definition.controls) {
    EXPECT_EQ(PlaceOf(control.number), control.place) << "control " << control.number;
  }
  EXPECT_EQ(resizer.PREVIOUSWIN.WIDTH, 200);
}

TEST_F(ResizerTest, ResizingOneControlPlacesItsChildren) {
  constexpr int kTab = 1;
  WindowDefinition window;
  window.place = {0, 0, 200, 100};
  window.controls = {
      {.number = kTab, .type = ControlType::kTab, .place = {10, 10, 100, 50}},
      {.number = 2, .type = ControlType::kButton, .place = {60, 20, 40, 10}, .parent = kTab},
  };
  Open(window);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  // The tab is widened directly in the runtime; Resize(kTab) then compares that place with the
  // tab's initial rectangle.
  runtime_.SetPlace(window_, kTab, {10, 10, 150, 50});
  resizer.Resize(kTab);
  // The button is nearer the tab's right edge and keeps its distance to it.
  EXPECT_EQ(PlaceOf(2), (Place{110, 20, 40, 10}));
}

TEST_F(ResizerTest, AfterKillResizingMovesNothing) {
  const WindowDefinition definition = FormWindow();
  Open(definition);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, false, false);
  // Kill ends the sized registration and releases both lists, so the resize below reaches no
  // resizer.
  resizer.Kill();
  EXPECT_EQ(resizer.CONTROLQUEUE, nullptr);
  EXPECT_EQ(resizer.RESIZELIST, nullptr);
  ResizeTo(300, 150);
  EXPECT_EQ(PlaceOf(kList), definition.Control(kList)->place);
}

TEST_F(ResizerTest, TheWindowManagersKillEndsTheResizer) {
  const WindowDefinition definition = FormWindow();
  Open(definition);
  WindowManager manager(runtime_);
  ASSERT_EQ(manager.Init(), kLevelBenign);
  manager.SetWindow(window_);
  WindowResizer resizer(runtime_, window_);
  resizer.Init(2, true, false);
  // The manager is given the resizer, and its Kill releases CONTROLQUEUE, so the later resize
  // moves nothing.
  manager.AddResizer(resizer);
  EXPECT_EQ(manager.Kill(), kLevelBenign);
  EXPECT_EQ(resizer.CONTROLQUEUE, nullptr);
  ResizeTo(300, 150);
  EXPECT_EQ(PlaceOf(kOk), definition.Control(kOk)->place);
}

}  // namespace
}  // namespace ordilan
