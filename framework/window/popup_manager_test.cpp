/*
 * Drives PopupManager against a ScriptedRuntime holding one window with a list and two buttons;
 * queued menu choices decide what each shown menu returns. SetUp opens the window, initialises the
 * manager on it and consumes the three opening events, so NextEvent sees only what Ask posted.
 * TearDown checks that Kill released the items and that every queued answer was used.
 */
#include "framework/window/popup_manager.h"

#include <gtest/gtest.h>

#include "ui/menu_text.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// Control numbers of the test window's list and buttons.
constexpr int kInsertButton = 12;
constexpr int kChangeButton = 13;
constexpr int kList = 8;

class PopupManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowDefinition window;
    window.module = "test$popup";
    window.name = "P1$WINDOW";
    window.title = "Popup";
    window.place = {0, 0, 100, 60};
    window.controls = {
        {.number = kList, .type = ControlType::kList, .place = {0, 0, 80, 40}},
        {.number = kInsertButton, .type = ControlType::kButton, .text = "&Insert"},
        {.number = kChangeButton, .type = ControlType::kButton, .text = "&Change"},
    };
    definitions_.Add(window);
    // Any failure the runtime reports fails the test.
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    window_ = runtime_.OpenWindow("test$popup", "P1$WINDOW");
    ASSERT_NE(window_, 0);
    popup_.Init(runtime_, window_);
    // The opening events come first; what Ask posts follows them.
    for (int code : {kEventOpenWindow, kEventGainFocus, kEventSized}) {
      ASSERT_EQ(runtime_.Accept(window_).code, code);
    }
  }

  void TearDown() override {
    popup_.Kill();
    EXPECT_EQ(popup_.POPUPITEMS, nullptr);
    EXPECT_EQ(runtime_.PendingAnswers(), 0u);
  }

  // The next event of the window; none posted shows as a close (queued here).
  Event NextEvent() {
    runtime_.QueueCloseWindow();
    return runtime_.Accept(window_);
  }

  DefinitionRegistry definitions_;
  ScriptedRuntime runtime_{&definitions_};
  WindowId window_ = 0;
  PopupManager popup_;
};

TEST_F(PopupManagerTest, NamesComeFromTheTextAndStayUnique) {
  // Init sets CLEARKEYCODE to 1.
  EXPECT_EQ(popup_.CLEARKEYCODE, 1);
  EXPECT_EQ(popup_.AddItem("-"), "Separator");
  EXPECT_EQ(popup_.AddItem("-"), "Separator1");
  EXPECT_EQ(popup_.AddItem("-"), "Separator2");
  EXPECT_EQ(popup_.AddItem("&Insert"), "Insert");
  EXPECT_EQ(popup_.AddItem("Browse Actions"), "BrowseActions");
  // The base "BrowseActions" is already taken, so suffix 1 is added.
  EXPECT_EQ(popup_.AddItem("Browse-Actions!"), "BrowseActions1");
  // Blanks and brackets are dropped, while "_" and the digit stay.
  EXPECT_EQ(popup_.AddItem("a_1 (x)"), "a_1x");
  EXPECT_EQ(popup_.AddItem("&"), "Item");
  EXPECT_EQ(popup_.ItemCount(), 8u);
}

TEST_F(PopupManagerTest, EventItemOfAnExistingNameIsUpdatedNotAdded) {
  EXPECT_EQ(popup_.AddEventItem("Print", 1024, 0), "Print");
  // The second call updates the first item: event, control and ONTOOLBOX change, and the text
  // "Print" stays.
  EXPECT_EQ(popup_.AddEventItem("Print", 1025, 15), "Print");
  ASSERT_EQ(popup_.ItemCount(), 1u);
  const PopupItem* item = popup_.Item("Print");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->EVENT, 1025);
  EXPECT_EQ(item->CONTROLID, 15);
  EXPECT_EQ(item->TEXT, "Print");
  EXPECT_EQ(item->ONTOOLBOX, 1);

  runtime_.QueueMenuChoice("Print");
  runtime_.SetKeyCode(kMouseRightUp);
  EXPECT_EQ(popup_.Ask(), "Print");
  // CLEARKEYCODE is 1, so Ask zeroed the key code set above before posting.
  EXPECT_EQ(runtime_.KeyCode(), 0);
  EXPECT_EQ(NextEvent(), (Event{1025, 15}));
}

TEST_F(PopupManagerTest, MimicItemFollowsItsControlAtEveryShowing) {
  // The text "!" takes the button's text "&Insert", while "Change it" keeps its own text.
  popup_.AddMimicItem("!", "Insert", kInsertButton);
  popup_.AddMimicItem("Change it", "Change", kChangeButton);
  runtime_.SetEnabled(window_, kInsertButton, false);
  EXPECT_EQ(popup_.MenuTextNow(), "~&Insert|Change it");
  runtime_.SetEnabled(window_, kInsertButton, true);
  runtime_.SetText(window_, kInsertButton, "&Add");
  EXPECT_EQ(popup_.MenuTextNow(), "&Add|Change it");

  // Number 1 is the first item that can be picked, Insert.
  runtime_.QueueMenuChoice(1);
  EXPECT_EQ(popup_.Ask(), "Insert");
  EXPECT_EQ(NextEvent(), (Event{kEventAccepted, kInsertButton}));
  // An item forced enabled or disabled no longer follows the control.
  popup_.SetItemEnabled("Change", false);
  EXPECT_EQ(popup_.MenuTextNow(), "&Add|~Change it");
}

TEST_F(PopupManagerTest, DismissingReturnsNothingAndPostsNothing) {
  popup_.AddEventItem("Insert", kEventAccepted, kInsertButton);
  runtime_.QueueMenuChoice(0);
  runtime_.SetKeyCode(kMouseRightUp);
  EXPECT_EQ(popup_.Ask(), "");
  EXPECT_EQ(popup_.LastSelection(), "");
  // Nothing was chosen, so the key code is left as it was.
  EXPECT_EQ(runtime_.KeyCode(), kMouseRightUp);
  EXPECT_EQ(NextEvent(), (Event{kEventCloseWindow, 0}));
}

TEST_F(PopupManagerTest, MenuTextCarriesSeparatorsChecksIconsAndSubmenus) {
  popup_.AddItem("&Insert");
  popup_.AddItem("-");
  const std::string sort = popup_.AddSubMenu("Sort", {"By name", "By date"});
  popup_.AddItem("A|b");
  // Submenu entries get names from their texts with blanks dropped, so "By name" becomes "Byname".
  popup_.SetItemCheck("Byname", true);
  popup_.SetItemCheck("Bydate", false);
  popup_.SetIcon("Insert", "ins.ico");
  EXPECT_EQ(sort, "Sort");
  // The "|" inside "A|b" is escaped as "\|", and the unchecked box shows as "-".
  EXPECT_EQ(popup_.MenuTextNow(), "[ins.ico]&Insert|-|{Sort|+By name|-By date}|A\\|b");
  MenuText parsed;
  // The built text must parse back with the menu text parser.
  ASSERT_TRUE(ParseMenuText(popup_.MenuTextNow(), parsed).ok());

  // Menu numbers skip the separator and the submenu title.
  const std::pair<int, const char*> choices[] = {
      {1, "Insert"}, {2, "Byname"}, {3, "Bydate"}, {4, "Ab"}};
  for (auto [number, name] : choices) {
    runtime_.QueueMenuChoice(number);
    EXPECT_EQ(popup_.Ask(), name) << number;
  }
  // None of these items has an event: nothing was posted.
  EXPECT_EQ(NextEvent(), (Event{kEventCloseWindow, 0}));
}

TEST_F(PopupManagerTest, ChangesToUnknownNamesDoNothing) {
  popup_.AddItem("One");
  popup_.SetText("Two", "x");
  popup_.SetItemEnabled("Two", false);
  popup_.DeleteItem("Two");
  popup_.MarkForToolbox("Two", true);
  EXPECT_EQ(popup_.MenuTextNow(), "One");
  popup_.DeleteItem("One");
  EXPECT_EQ(popup_.ItemCount(), 0u);
  EXPECT_EQ(popup_.Ask(), "");  // an empty menu is not shown
  // Ask returned before calling PopupMenu, so no menu was shown.
  EXPECT_TRUE(runtime_.MenusShown().empty());
}

}  // namespace
}  // namespace ordilan
