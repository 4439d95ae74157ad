/*
 * Drives ToolbarManager and both kinds of target through a ScriptedRuntime and a WindowManager.
 * They work over one window that carries all thirteen toolbar buttons, two lists on separate tab
 * pages, and the window's own insert, change, delete and help buttons. The fixture opens that
 * window and attaches the toolbar. Tests then register targets, press buttons through
 * HandleButton, and check the enabled set, tips, posted events, the navigation request and the
 * response. Cases that need another request or history build their own runtime, manager and
 * window, so that no state carries from one case to the next.
 */
#include "framework/window/toolbar_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/window/window_manager.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// List and button numbers stay below 2000 so they cannot clash with the toolbar's control numbers.
constexpr int kListOne = 8;
constexpr int kListTwo = 9;
constexpr int kInsertButton = 12;
constexpr int kChangeButton = 13;
constexpr int kDeleteButton = 14;
constexpr int kHelpButton = 15;
constexpr int kSheet = 20;
constexpr int kTabOne = 21;
constexpr int kTabTwo = 22;

// A window carrying the toolbar's thirteen buttons, two lists on two tabs and the browse buttons.
WindowDefinition ToolbarWindow() {
  WindowDefinition window;
  window.title = "Toolbar";
  window.place = {0, 0, 300, 200};
  // Toolbar buttons sit 20 units apart from x = 0: 2000 at 0 and 2012 at 240, inside the 300-wide
  // window.
  for (int button = kToolbarInsert; button <= kToolbarHelp; ++button) {
    window.controls.push_back({.number = button,
                               .type = ControlType::kButton,
                               .place = {(button - kToolbarInsert) * 20, 0, 18, 12}});
  }
  // Both lists share a place but sit on different tabs, so only the list on the shown tab is
  // visible, which is what BrowseToolbarTarget::TryActivate checks.
  window.controls.insert(
      window.controls.end(),
      {{.number = kSheet, .type = ControlType::kSheet, .place = {0, 20, 300, 120}},
       {.number = kTabOne, .type = ControlType::kTab, .text = "One", .parent = kSheet},
       {.number = kListOne,
        .type = ControlType::kList,
        .place = {4, 4, 200, 80},
        .list_format = "80L",
        .flags = kControlImmediate,
        .parent = kTabOne},
       {.number = kTabTwo, .type = ControlType::kTab, .text = "Two", .parent = kSheet},
       {.number = kListTwo,
        .type = ControlType::kList,
        .place = {4, 4, 200, 80},
        .list_format = "80L",
        .flags = kControlImmediate,
        .parent = kTabTwo},
       {.number = kInsertButton, .type = ControlType::kButton, .place = {4, 150, 40, 14}},
       {.number = kChangeButton, .type = ControlType::kButton, .place = {50, 150, 40, 14}},
       {.number = kDeleteButton, .type = ControlType::kButton, .place = {96, 150, 40, 14}},
       {.number = kHelpButton, .type = ControlType::kButton, .place = {142, 150, 40, 14}}});
  return window;
}

// A browse reduced to the one thing the targets ask of it: a fixed list control.
class FixedBrowse : public ToolbarBrowse {
 public:
  explicit FixedBrowse(int list) : list_(list) {}
  int ListControl() const override { return list_; }

 private:
  int list_;
};

class ToolbarTest : public ::testing::Test {
 protected:
  ToolbarTest() : runtime_(&definitions_), manager_(runtime_) {
    // Failures the runtime reports become failures of the running test.
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
  }

  // Opens the window for a procedure called with `request` and attaches the toolbar, as a
  // procedure's Init does; the opening events are taken so that the window shows.
  void Open(std::uint8_t request) {
    // REQUEST is set before Init so that the manager starts as a procedure called with that
    // request.
    manager_.REQUEST = request;
    ASSERT_EQ(manager_.Init(), kLevelBenign);
    window_ = runtime_.OpenDefinition(ToolbarWindow());
    manager_.SetWindow(window_);
    manager_.AddToolbar(toolbar_);
    for (int event : {kEventOpenWindow, kEventGainFocus, kEventSized}) {
      EXPECT_EQ(runtime_.Accept(window_).code, event);
    }
  }

  std::set<int> EnabledToolbarButtons() const {
    std::set<int> enabled;
    for (int button = kToolbarInsert; button <= kToolbarHelp; ++button) {
      if (runtime_.IsEnabled(window_, button)) enabled.insert(button);
    }
    return enabled;
  }

  // The toolbar button was pressed; the event the window receives next.
  Event Press(int button) {
    // The press goes straight to the toolbar; the next accepted event shows what it posted.
    toolbar_.HandleButton(button, navigation_);
    return runtime_.Accept(window_);
  }

  DefinitionRegistry definitions_;
  ScriptedRuntime runtime_;
  WindowManager manager_;
  ToolbarManager toolbar_;
  WindowId window_ = 0;
  std::int32_t navigation_ = 0;
};

TEST_F(ToolbarTest, FormButtonsFollowTheRequestHistoryAndHelpControl) {
  struct Case {
    std::uint8_t request;
    bool history;
    bool help_enabled;
    std::set<int> expected;
  };
  // Worked case, change without history and with help disabled: the change branch turns on Insert
  // and 2004 to 2009; 2001 to 2003 and Locate are off; History is off for lack of history; and
  // Help follows the disabled window button.
  const Case cases[] = {
      // Insert mode offers only saving and adding another.
      {kRequestInsert, false, true, {2000, 2008, 2012}},
      {kRequestInsert, true, false, {2000, 2008, 2011}},
      {kRequestChange, false, false, {2000, 2004, 2005, 2006, 2007, 2008, 2009}},
      {kRequestChange, true, true, {2000, 2004, 2005, 2006, 2007, 2008, 2009, 2011, 2012}},
      // Other requests leave nothing to navigate; help keeps its state.
      {kRequestDelete, true, true, {2012}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << int{c.request} << " history " << c.history);
    // A fresh runtime, manager and window for each case, since the request and history key must be
    // in place before Init.
    DefinitionRegistry definitions;
    ScriptedRuntime runtime(&definitions);
    WindowManager manager(runtime);
    manager.REQUEST = c.request;
    manager.HISTORYKEY = c.history ? kCtrlQuote : 0;
    ASSERT_EQ(manager.Init(), kLevelBenign);
    const WindowId window = runtime.OpenDefinition(ToolbarWindow());
    manager.SetWindow(window);
    // Help's window button is set before the form is added, because the enabled set is read right
    // after AddToolbarTarget with no other call that shows the buttons.
    runtime.SetEnabled(window, kHelpButton, c.help_enabled);
    ToolbarManager toolbar;
    manager.AddToolbar(toolbar);
    FormToolbarTarget form;
    form.HELPBUTTON = kHelpButton;
    manager.AddToolbarTarget(form);
    EXPECT_EQ(toolbar.Current(), &form);
    // AddToolbarTarget registers the form under ID -1.
    EXPECT_EQ(form.CONTROL, -1);
    std::set<int> enabled;
    for (int button = kToolbarInsert; button <= kToolbarHelp; ++button) {
      if (runtime.IsEnabled(window, button)) enabled.insert(button);
    }
    EXPECT_EQ(enabled, c.expected);
  }
}

TEST_F(ToolbarTest, FormTipsDependOnTheRequest) {
  Open(kRequestChange);
  FormToolbarTarget form;
  manager_.AddToolbarTarget(form);
  // With the window opened for a change, the form shows the change tips as soon as it is added.
  EXPECT_EQ(runtime_.Tip(window_, 2004), "Save changes and go to last record");
  EXPECT_EQ(runtime_.Tip(window_, 2009), "Save changes and go to previous record");
  EXPECT_EQ(runtime_.Tip(window_, 2000), "Save this record and add a new one");
  // Switching to insert rewrites only 2000 and 2008; ApplyTips leaves 2004 and 2009 with their
  // change tips.
  form.REQUEST = kRequestInsert;
  form.Activate();
  EXPECT_EQ(runtime_.Tip(window_, 2000), "Save record and add another");
  EXPECT_EQ(runtime_.Tip(window_, 2008), "Save record and add another");
}

TEST_F(ToolbarTest, FormNavigationSavesLikeOkAndLeavesTheRequest) {
  // A fresh set for each button, so that the accept-all checked below is the one that this button
  // started.
  for (int button : {2000, 2004, 2005, 2006, 2007, 2008, 2009}) {
    SCOPED_TRACE(button);
    DefinitionRegistry definitions;
    ScriptedRuntime runtime(&definitions);
    WindowManager manager(runtime);
    manager.REQUEST = kRequestChange;
    ASSERT_EQ(manager.Init(), kLevelBenign);
    manager.SetWindow(runtime.OpenDefinition(ToolbarWindow()));
    ToolbarManager toolbar;
    manager.AddToolbar(toolbar);
    FormToolbarTarget form;
    manager.AddToolbarTarget(form);
    std::int32_t navigation = 0;
    toolbar.HandleButton(button, navigation);
    EXPECT_EQ(navigation, button);
    // The save shows as the window's accept-all being in progress.
    EXPECT_TRUE(runtime.AcceptAllInProgress(manager.Window()));
  }
}

TEST_F(ToolbarTest, FormButtonsWithoutAJobDoNothing) {
  Open(kRequestChange);
  FormToolbarTarget form;
  manager_.AddToolbarTarget(form);
  // A close is queued first, so any event a press had posted would be accepted before the close.
  runtime_.QueueCloseWindow();
  // Change and Delete have no window buttons here (their controls are 0), Select, Locate and
  // History have no job on a form, and 4711 is no toolbar button at all.
  for (int button : {2001, 2002, 2003, 2010, 2011, 4711}) {
    toolbar_.HandleButton(button, navigation_);
  }
  EXPECT_EQ(navigation_, 0);
  EXPECT_FALSE(runtime_.AcceptAllInProgress(window_));
  EXPECT_EQ(runtime_.Accept(window_).code, kEventCloseWindow);  // nothing was posted before it
}

TEST_F(ToolbarTest, HelpOnTheToolbarPressesF1) {
  Open(kRequestChange);
  FormToolbarTarget form;
  manager_.AddToolbarTarget(form);
  // F1 is made an alert key on the window, so the runtime reports the key press as an alert-key
  // event.
  runtime_.SetAlertKey(window_, 0, 1, kF1Key);
  EXPECT_EQ(Press(kToolbarHelp).code, kEventAlertKey);
  EXPECT_EQ(runtime_.KeyCode(), kF1Key);
}

TEST_F(ToolbarTest, BrowseButtonsFollowTheBrowsesOwnControls) {
  Open(kRequestNone);
  FixedBrowse browse(kListOne);
  BrowseToolbarTarget target;
  target.BROWSE = &browse;
  target.INSERTBUTTON = kInsertButton;
  target.CHANGEBUTTON = kChangeButton;
  target.DELETEBUTTON = kDeleteButton;
  // Delete is disabled on the window so its toolbar button must follow it off, and History is
  // switched on so the browse target must be seen switching it off.
  runtime_.SetEnabled(window_, kDeleteButton, false);
  runtime_.SetEnabled(window_, kToolbarHistory, true);
  // Registration alone makes the target current but shows nothing; ChooseTarget(1) activates it by
  // ID.
  toolbar_.RegisterTarget(target, 1);
  toolbar_.ChooseTarget(1);
  // Select and Help stay off because SELECTBUTTON and HELPBUTTON are 0; Delete and History are as
  // set above.
  EXPECT_EQ(EnabledToolbarButtons(),
            (std::set<int>{2000, 2001, 2004, 2005, 2006, 2007, 2008, 2009, 2010}));
  EXPECT_EQ(runtime_.Tip(window_, 2004), "Go to the Last Page");
  EXPECT_EQ(runtime_.Tip(window_, 2007), "Go to the Prior Page");
  EXPECT_EQ(runtime_.Tip(window_, 2000), "Insert a new Record");
}

TEST_F(ToolbarTest, BrowsePressesBecomeListEventsAndButtonPresses) {
  Open(kRequestNone);
  FixedBrowse browse(kListOne);
  BrowseToolbarTarget target;
  target.BROWSE = &browse;
  target.INSERTBUTTON = kInsertButton;
  target.CHANGEBUTTON = kChangeButton;
  target.DELETEBUTTON = kDeleteButton;
  toolbar_.RegisterTarget(target, 1);
  // Navigation buttons become list events on kListOne, and Insert, Change and Delete become
  // accepted events on the window's own buttons.
  const std::pair<int, Event> cases[] = {
      {2004, {kEventScrollBottom, kListOne}},  {2005, {kEventScrollTop, kListOne}},
      {2006, {kEventPageDown, kListOne}},      {2007, {kEventPageUp, kListOne}},
      {2008, {kEventScrollDown, kListOne}},    {2009, {kEventScrollUp, kListOne}},
      {2010, {kEventLocate, kListOne}},        {2000, {kEventAccepted, kInsertButton}},
      {2001, {kEventAccepted, kChangeButton}}, {2002, {kEventAccepted, kDeleteButton}},
  };
  for (const auto& [button, expected] : cases) EXPECT_EQ(Press(button), expected) << button;
  // A browse never leaves a navigation request.
  EXPECT_EQ(navigation_, 0);
}

TEST_F(ToolbarTest, BrowseSelectTakesTheRowAndClosesCompleted) {
  // No SELECTBUTTON is set: Select works from the toolbar alone.
  Open(kRequestSelect);
  FixedBrowse browse(kListOne);
  BrowseToolbarTarget target;
  target.BROWSE = &browse;
  toolbar_.RegisterTarget(target, 1);
  ASSERT_EQ(toolbar_.Current(), &target);  // the target just registered
  EXPECT_EQ(Press(kToolbarSelect).code, kEventCloseWindow);
  EXPECT_EQ(manager_.RESPONSE, kResponseCompleted);
}

TEST_F(ToolbarTest, ChangingTheTabMakesTheShownListTheCurrentTarget) {
  Open(kRequestNone);
  FixedBrowse first_browse(kListOne);
  FixedBrowse second_browse(kListTwo);
  BrowseToolbarTarget first;
  BrowseToolbarTarget second;
  first.BROWSE = &first_browse;
  second.BROWSE = &second_browse;
  // Registered out of order, to show that LIST is sorted by ID and not by registration.
  toolbar_.RegisterTarget(second, 2);
  toolbar_.RegisterTarget(first, 1);
  ASSERT_EQ(toolbar_.LIST->size(), 2u);
  EXPECT_EQ((*toolbar_.LIST)[0].ITEM, &first);  // kept in ID order
  // The first browse becomes current, so the second must have refused TryActivate with its list on
  // the hidden tab; had both accepted, the later one would have won.
  toolbar_.ChooseTarget(0);
  EXPECT_EQ(toolbar_.Current(), &first);
  // The window manager re-targets the toolbar when the user changes tab.
  runtime_.QueueChooseTab(kSheet, kTabTwo);
  // The close lets EventLoop return once the tab change has been handled.
  runtime_.QueueCloseWindow();
  manager_.EventLoop();
  EXPECT_EQ(toolbar_.Current(), &second);
}

TEST_F(ToolbarTest, WithoutTargetsOrAfterKillButtonsDoNothing) {
  Open(kRequestChange);
  // With no targets, ChooseTarget(0) finds nothing, and the press that follows has no target to
  // reach.
  toolbar_.ChooseTarget(0);
  EXPECT_EQ(toolbar_.Current(), nullptr);
  toolbar_.HandleButton(2008, navigation_);
  FormToolbarTarget form;
  manager_.AddToolbarTarget(form);
  // After Kill the form still exists but can no longer be reached: LIST is gone, so HandleButton
  // and ShowButtons find no current target.
  toolbar_.Kill();
  EXPECT_EQ(toolbar_.LIST, nullptr);
  toolbar_.HandleButton(2008, navigation_);
  toolbar_.ShowButtons();
  EXPECT_EQ(navigation_, 0);
  // The form was never signalled, so no accept-all started.
  EXPECT_FALSE(runtime_.AcceptAllInProgress(window_));
}

}  // namespace
}  // namespace ordilan
