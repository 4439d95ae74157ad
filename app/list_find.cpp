/*
 * Builds the modal "Find" window and ties a text find and a query-by-example form to the main
 * list's browse. Prepare gives the browse a query over the columns wrapped in UPPER(), and Install
 * adds the popup items and the Ctrl+F key. TakeEvent sends popup events and alert keys to the find
 * window, the clearing or the query form. Apply cleans the text, sets it as the named filter in
 * every sort order and reloads the list, and RunFindWindow calls Apply on each change in the
 * entry. UpdateKeysAndItems ties the Esc slot and the "C&lear find" item to whether a find is in
 * force.
 */
#include "app/list_find.h"

#include <array>

#include "app/globals.h"
#include "framework/browse/find_filter.h"
#include "runtime/value_ref.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

// Popup events.
enum FindAction : int {
  // The popup items carry these codes. TakeEvent maps keys to the same codes, so one switch
  // handles both kinds of input.
  kOpenFind = kEventUser + 220,
  kClearFind,
  kOpenQuery,
};
constexpr int kFindKey = kCtrlKey | 'F';
// Window-wide alert-key slots.
constexpr int kFindKeySlot = 220;
constexpr int kClearKeySlot = 221;

}  // namespace

WindowDefinition FindWindowDefinition() {
  WindowDefinition window;
  window.module = kFindModule;
  window.name = kFindWindowName;
  window.title = "Find";
  window.font = {"MS Sans Serif", 8};
  // This place is in dialog units; RunFindWindow then moves the window in pixels.
  window.place = {0, 0, 170, 38};
  window.flags = kWindowSystemMenu | kWindowModal;
  ControlDefinition prompt = MakeControl(kFindPrompt, ControlType::kPrompt, "&Find:", {6, 7, 24, 10});
  prompt.tip = "Type what to find (Alt+F)";
  ControlDefinition entry = MakeControl(kFindEntry, ControlType::kEntry, "", {32, 6, 132, 11});
  // The entry is limited to kFindTextLimit, the size of the buffer RunFindWindow binds to it.
  entry.picture = "@s" + std::to_string(kFindTextLimit);
  // With an immediate entry, edits reach RunFindWindow's loop as they are made, so the list
  // narrows with each keystroke.
  entry.flags = kControlImmediate;
  entry.tip = "Shows only the rows that contain this text in any column";
  ControlDefinition ok = MakeControl(kFindOk, ControlType::kButton, "OK", {76, 21, 42, 13});
  ok.flags = kControlDefault;
  ok.tip = "Keep the rows found and go back to the list (Enter)";
  ControlDefinition clear = MakeControl(kFindClear, ControlType::kButton, "C&lear", {122, 21, 42, 13});
  // As the standard cancel, Clear is what Esc presses, and the loop clears the find on it.
  clear.flags = kControlStandardCancel;
  clear.tip = "Show every row again (Esc)";
  window.controls = {prompt, entry, ok, clear};
  return window;
}

Place FindWindowPlace(const Place& main, const Place& list, Place find) {
  find.x = main.x + list.x;
  // With main.y 100, list.y 40 and a height of 60, the window's top goes to 80. With main.y 10 it
  // would be -10, so it goes below the list at 10+40+150=200.
  find.y = main.y + list.y - find.height;
  if (find.y < 0) find.y = main.y + list.y + list.height;
  return find;
}

void ListFind::Prepare() {
  (void)BindFindUpper();
  // The query shares the app's settings, errors and runtime.
  query_.Init(&AppSettings, &AppErrors, &runtime_);
  for (const Column& column : columns_) {
    // Every column is added as a string wrapped in UPPER(), whatever its field.
    query_.AddColumn("UPPER(" + column.field + ")", column.title, column.picture,
                     /*is_string=*/true);
  }
  browse_.QUERY = &query_;
  // A shared query applies in every sort order, as the find does.
  browse_.QUERYSHARED = 1;
}

void ListFind::Install(WindowId window) {
  window_ = window;
  // Without a popup no items are added and clear_item_ stays empty, so only the keys work.
  if (PopupManager* popup = browse_.POPUP.get()) {
    popup->AddItem("-");
    (void)popup->AddEventItem("&Find\x85", kOpenFind, 0);
    clear_item_ = popup->AddEventItem("C&lear find", kClearFind, 0);
    (void)popup->AddEventItem("&Query\x85", kOpenQuery, 0);
  }
  // Ctrl+F is set once here; UpdateKeysAndItems handles the Esc slot.
  runtime_.SetAlertKey(window, 0, kFindKeySlot, kFindKey);
  UpdateKeysAndItems();
}

bool ListFind::TakeEvent(const Event& event) {
  int action = 0;
  if (event.code == kEventAlertKey) {
    // The alert-key event does not carry the key, so it is read from the runtime. Esc with no find
    // in force leaves action 0, so the event is returned unhandled and Esc does what it did
    // before.
    const int key = runtime_.KeyCode();
    if (key == kFindKey) action = kOpenFind;
    if (key == kEscKey && !text_.empty()) action = kClearFind;
  } else if (event.control == 0) {
    // Popup events arrive with control 0 and their code is the action. Control events of the
    // window fall to default.
    action = event.code;
  }
  switch (action) {
    case kOpenFind:
      RunFindWindow();
      return true;
    case kClearFind:
      Apply("");
      return true;
    case kOpenQuery:
      browse_.HandleLocate();
      return true;
    default:
      return false;
  }
}

void ListFind::Apply(const std::string& text) {
  const std::string clean = CleanFindText(text);
  // A cleaned text equal to the current one returns without a reload, for example clearing when no
  // find is in force.
  if (clean == text_) return;
  text_ = clean;
  std::vector<std::string> fields;
  for (const Column& column : columns_) fields.push_back(column.field);
  const std::string filter = FindFilterText(text_, fields);
  const std::size_t current = browse_.SORT.current;
  // Orderings are numbered from 1. The filter goes into each one, then the user's ordering is
  // chosen again, so a later heading click keeps the find.
  for (std::size_t order = 1; order <= browse_.SORT.Records(); ++order) {
    browse_.ChooseOrdering(order);
    browse_.DefineFilter(filter, kFindFilterId);
  }
  browse_.ChooseOrdering(current);
  // A narrower find starts at the top; clearing it keeps the highlighted row, which every row
  // of the wider list includes.
  if (!text_.empty() && browse_.LISTQUEUE != nullptr) {
    browse_.LISTQUEUE->Free();
    browse_.CURRENTCHOICE = 0;
  }
  // Reloads the rows under the new filter.
  browse_.ResetOrdering(true);
  UpdateKeysAndItems();
}

void ListFind::RunFindWindow() {
  // A zeroed fixed buffer is bound as the entry's value and filled with the current find, so the
  // window opens showing it.
  std::array<char, kFindTextLimit> bytes{};
  const std::unique_ptr<ValueRef> value =
      MakeValueRef(TypeCode::kString, bytes.data(), bytes.size());
  value->SetText(text_);
  const WindowId find = runtime_.OpenWindow(kFindModule, kFindWindowName,
                                            WindowBindings().Bind(kFindEntry, value.get()));
  // 0 means the window did not open, and nothing else is done.
  if (find == 0) return;
  // In pixels: the two windows' dialog units may differ.
  runtime_.SetPixelUnits(window_, true);
  const Place main = runtime_.WindowPlace(window_);
  const Place list = runtime_.PlaceOf(window_, browse_.LISTCONTROL);
  // Units are switched back after each reading, so the rest of the code keeps working in dialog
  // units.
  runtime_.SetPixelUnits(window_, false);
  runtime_.SetPixelUnits(find, true);
  runtime_.SetWindowPlace(find, FindWindowPlace(main, list, runtime_.WindowPlace(find)));
  runtime_.SetPixelUnits(find, false);
  runtime_.SelectControl(find, kFindEntry);
  // The loop runs until the runtime reports no event, which is how a window closed any other way
  // ends it.
  for (Event event = runtime_.Accept(find); event.code != kEventNone;
       event = runtime_.Accept(find)) {
    if (event.control == kFindEntry &&
        (event.code == kEventNewSelection || event.code == kEventAccepted)) {
      // Uses the text as shown, so each keystroke applies before Enter.
      Apply(runtime_.ShownText(find, kFindEntry));
    } else if (event.code == kEventAccepted && (event.control == kFindOk ||
                                                event.control == kFindClear)) {
      // OK keeps the find already applied, while Clear empties it before the window closes.
      if (event.control == kFindClear) Apply("");
      runtime_.CloseWindow(find);
      break;
    }
  }
  // Focus goes back to the list however the loop ended.
  runtime_.SelectControl(window_, browse_.LISTCONTROL);
}

void ListFind::UpdateKeysAndItems() {
  // Does nothing before Install has given it a window.
  if (window_ == 0) return;
  // A key of 0 frees the slot, so Esc returns to its usual meaning.
  runtime_.SetAlertKey(window_, 0, kClearKeySlot, text_.empty() ? 0 : kEscKey);
  if (PopupManager* popup = browse_.POPUP.get()) popup->SetItemEnabled(clear_item_, !text_.empty());
}

}  // namespace ordilan
