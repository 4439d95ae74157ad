// Event dispatch of the window manager to the objects registered with it.
#include "framework/window/window_manager.h"

#include <gtest/gtest.h>

#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// Control numbers of the list and the Exit button in the definition SetUp registers;
// ListWindow::Init ties kExit to kResponseCancelled.
constexpr int kList = 8;
constexpr int kExit = 7;

// Writes every call it gets into the shared log as "<name> <call>". The tests compare whole call
// sequences, including the order between the two browses.
class LoggingBrowse : public WindowBrowse {
 public:
  LoggingBrowse(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  void SetSelecting() override { log_.push_back(name_ + " selecting"); }
  void TakeEvent(const Event& event) override {
    log_.push_back(name_ + " event " + std::to_string(event.code));
    last_event_ = event.code;
  }
  // True only when the code of the last event taken equals refresh_after, so a test can make one
  // browse ask for a refresh after one chosen event.
  bool NeedsRefresh() override { return last_event_ == refresh_after; }
  void ResetOrdering(bool force) override {
    log_.push_back(name_ + " reset " + std::to_string(force));
  }
  void UpdateWindow() override { log_.push_back(name_ + " update"); }
  void UpdateBuffer() override { log_.push_back(name_ + " buffer"); }
  void RegisterListKeys() override { log_.push_back(name_ + " keys"); }
  void Kill() override { log_.push_back(name_ + " kill"); }
  int refresh_after = -1;  // the event after which this browse asks for a refresh

 private:
  std::string name_;
  std::vector<std::string>& log_;
  int last_event_ = 0;
};

class ListWindow : public WindowManager {
 public:
  ListWindow(ScriptedRuntime& runtime, std::uint8_t request, std::vector<std::string>& log)
      : WindowManager(runtime),
        runtime_(runtime),
        request_(request),
        first_("first", log),
        second_("second", log) {}
  // REQUEST is set before the base Init, and the select test expects both "selecting" entries
  // ahead of the "keys" entries. If the base Init returns anything but kLevelBenign, that level is
  // returned and no button, browse or window is set up.
  Level Init() override {
    REQUEST = request_;
    if (const Level level = WindowManager::Init(); level != kLevelBenign) return level;
    AddButton(kExit, kResponseCancelled);
    AddBrowse(first_);
    AddBrowse(second_);
    // The module and name match the definition SetUp adds, so the runtime can open it.
    SetWindow(runtime_.OpenWindow("test$list", "P1$WINDOW"));
    RegisterAlerts();
    return kLevelBenign;
  }
  LoggingBrowse& first() { return first_; }

 private:
  ScriptedRuntime& runtime_;
  std::uint8_t request_;
  LoggingBrowse first_;
  LoggingBrowse second_;
};

class WindowManagerTest : public ::testing::Test {
 protected:
  // Each test gets a fresh definition, and runtime failures go through ADD_FAILURE, so they fail
  // the test without stopping it.
  void SetUp() override {
    WindowDefinition window;
    window.module = "test$list";
    window.name = "P1$WINDOW";
    window.title = "List";
    window.place = {0, 0, 100, 80};
    window.controls = {{.number = kList, .type = ControlType::kList, .place = {0, 0, 80, 50}},
                       {.number = kExit, .type = ControlType::kButton, .text = "Exit"}};
    ProgramDefinitions().Add(window);
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
  }

  ScriptedRuntime runtime_;
  std::vector<std::string> log_;
};

TEST_F(WindowManagerTest, EventsReachBrowsesInRegistrationOrderAfterTheManager) {
  ListWindow window(runtime_, kRequestNone, log_);
  runtime_.QueueEvent(kEventNewSelection, kList);
  runtime_.QueuePress(kExit);
  // Run covers Init, the event loop and Kill, as the logged keys and kill entries show. The queued
  // press of Exit ends it with the response AddButton gave that button.
  EXPECT_EQ(window.Run(), kResponseCancelled);
  const std::vector<std::string> expected = {
      "first keys", "second keys",
      // open: OnOpened refreshes every browse before any of them sees the event
      "first reset 0", "second reset 0", "first update", "second update", "first event 515",
      "second event 515",
      // gain focus after the opening refreshes again
      "first reset 0", "second reset 0", "first update", "second update", "first event 518",
      "second event 518", "first event 561", "second event 561", "first event 2", "second event 2",
      // the Exit button closes with its response: the browses do not see that event
      "first event 257", "second event 257", "first event 513", "second event 513", "first kill",
      "second kill"};
  EXPECT_EQ(log_, expected);
  // After Run the window is marked dead, so the second Kill returns kLevelNotify and reaches no
  // browse.
  EXPECT_EQ(window.DEAD, 1);
  EXPECT_EQ(window.Kill(), kLevelNotify);
  EXPECT_EQ(log_.size(), expected.size()) << "a second Kill changes nothing";
}

TEST_F(WindowManagerTest, SelectRequestPutsBrowsesIntoSelectingAndRefreshIsForcedAfterFocusLoss) {
  ListWindow window(runtime_, kRequestSelect, log_);
  ASSERT_EQ(window.Init(), kLevelBenign);
  EXPECT_EQ(log_, (std::vector<std::string>{"first selecting", "second selecting", "first keys",
                                            "second keys"}));
  // The first browse asks for a refresh after kEventLoseFocus. With RESETONGAINFOCUS set, the test
  // expects a forced reset, logged as "first reset 1".
  window.RESETONGAINFOCUS = 1;
  window.first().refresh_after = kEventLoseFocus;
  runtime_.QueueEvent(kEventLoseFocus);
  runtime_.QueueCloseWindow();
  // Clears the Init entries so the search below sees only what the event loop logged.
  log_.clear();
  // Runs the loop without Init, which was already called above; the queued close ends it.
  window.EventLoop();
  // The refresh a browse asks for after the lose-focus event is forced.
  const auto forced = std::find(log_.begin(), log_.end(), "first reset 1");
  EXPECT_NE(forced, log_.end());
  // The window was closed rather than ended by a button, so RESPONSE stays kResponseNone and this
  // first Kill returns kLevelBenign.
  EXPECT_EQ(window.Kill(), kLevelBenign);
  EXPECT_EQ(window.RESPONSE, kResponseNone);
}

}  // namespace
}  // namespace ordilan
