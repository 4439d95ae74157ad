// The scripted runtime's event side: Accept, the accept-all pass, registered handlers and the
// user actions that turn into events.
#include "runtime/value_ref.h"
#include "ui/list_rows.h"
#include "ui/scripted_runtime.h"
#include "ui/scripted_runtime_state.h"

namespace ordilan {

// Returns the next event for the window, or an empty Event once the window is closed, the runtime
// has stopped or the script has no action left. Each call first runs the default processing of the
// event the previous call returned, so a SkipDefault made while handling that event still counts.
// On the first call the window is shown and its three opening events are queued ahead of anything
// already posted.
Event ScriptedRuntime::Accept(WindowId window_id) {
  Window* window = Find(window_id);
  if (window == nullptr || stopped_) return {};
  // A close event returned last time ends the window here, before any new event is looked for.
  if (!DefaultProcessing(*window)) return {};
  if (!window->shown) {
    window->shown = true;
    // A hidden window is marked shown, but its title is not added to titles_.
    if (!window->hidden) titles_.push_back(window->title);
    for (Control& control : window->controls) {
      if (control.definition.type == ControlType::kList) ShowList(*window, control);
    }
    // Pushed to the front in reverse, so the queue starts OpenWindow, GainFocus, Sized, followed
    // by whatever Post or an earlier action had queued.
    window->posted.push_front({kEventSized, 0});
    window->posted.push_front({kEventGainFocus, 0});
    window->posted.push_front({kEventOpenWindow, 0});
  }
  for (;;) {
    if (window->closed || stopped_) return {};
    std::optional<Event> event = NextEvent(*window);
    if (!event) {
      // NextEvent may close the window or stop the runtime while it takes actions, so these checks
      // are repeated before the script is blamed.
      if (window->closed || stopped_) return {};
      Fail("window \"" + window->title + "\" waits for an event and no action is queued");
      return {};
    }
    // A consumed event is never returned and never sets has_last_event, so it gets no default
    // processing; the loop fetches the next one.
    if (RunHandlers(*window, *event)) continue;
    if (window->closed || stopped_) return {};
    window->has_last_event = true;
    window->last_event = *event;
    // skip_default is reset only here, so SkipDefault applies to the event being returned and must
    // come before the next Accept.
    window->skip_default = false;
    // delivered_ keeps every returned event in order; events consumed by handlers are not in it.
    delivered_.push_back({window_id, *event});
    return *event;
  }
}

// Keeps the next Accept from running the default processing of the event last returned, so a close
// event answered No leaves the window open; unknown ids are ignored.
void ScriptedRuntime::SkipDefault(WindowId window) {
  if (Window* found = Find(window)) found->skip_default = true;
}

void ScriptedRuntime::Post(WindowId window, int event, int control) {
  if (Window* found = Find(window)) found->posted.push_back({event, control});
}

// Handles come from one counter shared by all windows, so a handle names a single handler
// runtime-wide; 0 means nothing was registered (unknown window or empty handler). A handler
// matches only its exact event code and control number.
int ScriptedRuntime::RegisterEventHandler(WindowId window, int event, int control,
                                          EventHandler handler) {
  Window* found = Find(window);
  if (!found || !handler) return 0;
  const int handle = next_handler_++;
  found->handlers.push_back({handle, event, control, std::move(handler)});
  return handle;
}

// Every window is searched because the handle doesn't say which one holds it; an unknown handle
// removes nothing.
void ScriptedRuntime::UnregisterEventHandler(int handle) {
  for (auto& [id, window] : windows_) {
    std::erase_if(window->handlers, [&](const Window::Handler& h) { return h.handle == handle; });
  }
}

// Runs matching handlers in registration order and returns true when the event must not be
// delivered: one consumed it or the window got closed, and the remaining handlers are then
// skipped.
bool ScriptedRuntime::RunHandlers(Window& window, const Event& event) {
  // Copied: a handler may register or unregister handlers while it runs.
  const std::vector<Window::Handler> handlers = window.handlers;
  for (const Window::Handler& handler : handlers) {
    if (handler.event != event.code || handler.control != event.control) continue;
    if (handler.function(event) == HandlerResult::kConsumed) return true;
    if (window.closed) return true;
  }
  return false;
}

// The previous event's default processing; false when it closed the window.
bool ScriptedRuntime::DefaultProcessing(Window& window) {
  // No event was returned since the last pass through here (the first Accept, or only consumed
  // events), so there is nothing to process.
  if (!window.has_last_event) return true;
  window.has_last_event = false;
  // The pass ends with its completed event even when a handler skipped the default processing
  // (a failed save does): otherwise the next Accept would deliver completed again, for ever.
  if (window.last_event.code == kEventCompleted) window.accept_all = false;
  if (window.skip_default) return true;
  switch (window.last_event.code) {
    case kEventCloseWindow:
    case kEventCloseDown:
      // False makes Accept return an empty event without looking further.
      CloseWindow(window.id);
      return false;
    case kEventCompleted:
      window.accept_all = false;
      return true;
    default:
      return true;
  }
}

// Sources in order: posted events, then the accept-all pass, then scripted actions one at a time.
// An action may post several events or none (a failed check posts nothing), so the loop repeats
// until something is posted; nullopt comes only when no action is left, the window closed or the
// runtime stopped.
std::optional<Event> ScriptedRuntime::NextEvent(Window& window) {
  for (;;) {
    if (!window.posted.empty()) {
      const Event event = window.posted.front();
      window.posted.pop_front();
      return event;
    }
    // While the pass runs no scripted action is taken; every call returns a pass event.
    if (window.accept_all) return NextAcceptAllEvent(window);
    if (actions_.empty() || window.closed || stopped_) return std::nullopt;
    if (!TakeAction(window)) return std::nullopt;
  }
}

// Walks the controls in stored order from accept_all_next, one event per call: Accepted for each
// enabled, writable entry-like control, Rejected at the first whose text can't be stored, and
// Completed after the last. Example: entry 2, button 4, entry 3 yield Accepted 2, Accepted 3,
// Completed 0. An entry-like control with no editor is accepted without committing anything.
std::optional<Event> ScriptedRuntime::NextAcceptAllEvent(Window& window) {
  while (window.accept_all_next < window.controls.size()) {
    Control& control = window.controls[window.accept_all_next++];
    if (!IsEntryLike(control.definition.type) || !control.enabled ||
        control.definition.Has(kControlReadOnly)) {
      continue;
    }
    if (control.editor && !CommitEntry(window, control)) {
      // A rejection ends the pass at once and puts focus on the refused control; no Completed
      // event follows.
      window.accept_all = false;
      window.focus = control.definition.number;
      return Event{kEventRejected, control.definition.number};
    }
    return Event{kEventAccepted, control.definition.number};
  }
  // The flag stays up until the completed event's default processing.
  window.accept_all_next = window.controls.size();
  // Every further call before that processing lands here again, since the index stays at the end,
  // and returns another Completed.
  return Event{kEventCompleted, 0};
}

// ---- Entries --------------------------------------------------------------------------------

// Puts the entry's text into its variable; false when the picture refuses it (nothing stored).
bool ScriptedRuntime::CommitEntry(Window&, Control& control) {
  // control.editor must be set: the accept-all pass checks it, ActType checks it, and typing is
  // only set through an editor.
  const EntryCommit commit = control.editor->Commit();
  const bool blank = TrimBlanks(control.editor->Text()).empty();
  // Blank means nothing but blanks after trimming; a required entry refuses it even when the
  // picture accepts. An unbound entry (null use) still succeeds, with nothing stored.
  if (!commit.accepted || (blank && control.definition.Has(kControlRequired))) return false;
  if (control.use) control.use->SetText(commit.value);
  LoadEditor(control);
  return true;
}

// Refused text stays in the editor, wholly selected after a beep. Every caller passes queue_event
// true, posting Accepted or Rejected for the entry.
void ScriptedRuntime::LeaveEntry(Window& window, Control& control, bool queue_event) {
  const bool stored = CommitEntry(window, control);
  if (!stored) {
    Beep();
    control.editor->SelectAll();
  }
  if (queue_event) {
    window.posted.push_back({stored ? kEventAccepted : kEventRejected, control.definition.number});
  }
}

// Moving to the control that already has focus does nothing: no commit and no Selected event,
// which is why the last press of Add in the sample test brings only Accepted. Otherwise the left
// entry's pending text is committed first, so its Accepted or Rejected is queued before the new
// control's Selected. Selected is posted even when the number matches no control.
void ScriptedRuntime::MoveFocus(Window& window, int control) {
  if (window.focus == control) return;
  if (Control* left = window.Find(window.focus); left && left->typing) {
    LeaveEntry(window, *left, /*queue_event=*/true);
  }
  window.focus = control;
  if (Control* entered = window.Find(control)) LoadEditor(*entered);
  window.posted.push_back({kEventSelected, control});
}

// Tab order is the controls' stored order, wrapping round. If no control holds focus, at stays 0,
// so a forward tab tries the first control last. When nothing qualifies, focus stays where it was.
void ScriptedRuntime::MoveFocusByTab(Window& window, bool backwards) {
  const int count = static_cast<int>(window.controls.size());
  int at = 0;
  for (int i = 0; i < count; ++i) {
    if (window.controls[i].definition.number == window.focus) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    // Adding count before the second % keeps the index non-negative: count 4, at 0, one step
    // backwards gives (-1 % 4 + 4) % 4 = 3.
    const int index = ((backwards ? at - step : at + step) % count + count) % count;
    const Control& candidate = window.controls[index];
    if (candidate.definition.TakesFocus() && candidate.enabled &&
        !candidate.definition.Has(kControlSkip) &&
        IsVisible(window.id, candidate.definition.number)) {
      MoveFocus(window, candidate.definition.number);
      return;
    }
  }
}

// ---- Actions --------------------------------------------------------------------------------

bool ScriptedRuntime::ActionFitsControl(Window& window, int control, const char* what) {
  // Reports through Fail, naming the action by what, and returns false when the control is
  // missing, disabled or not visible; each caller then drops the action.
  Control* found = window.Find(control);
  if (found == nullptr) {
    Fail(std::string(what) + ": window \"" + window.title + "\" has no control " +
         std::to_string(control));
    return false;
  }
  if (!found->enabled || !IsVisible(window.id, control)) {
    Fail(std::string(what) + ": control " + std::to_string(control) + " of window \"" +
         window.title + "\" is disabled or not visible");
    return false;
  }
  return true;
}

// Carries out the next action for `window`; false when the runtime stopped.
bool ScriptedRuntime::TakeAction(Window& window) {
  // actions_ must not be empty; NextEvent checks it before calling. Timer actions stay at the
  // front while they run and ActTimer decides when to pop them; any other action is moved out and
  // popped before it acts.
  Action& action = actions_.front();
  if (action.kind == Action::Kind::kTimerTicks || action.kind == Action::Kind::kTimersUntilClosed) {
    return ActTimer(window, action);
  }
  const Action taken = std::move(action);
  actions_.pop_front();
  switch (taken.kind) {
    case Action::Kind::kPress:
      ActPress(window, taken);
      break;
    case Action::Kind::kType:
    case Action::Kind::kTypeWithoutAccepting:
      ActType(window, taken);
      break;
    case Action::Kind::kClick:
      ActClick(window, taken);
      break;
    case Action::Kind::kKey: {
      // Control 0 means the focused control; with no focus either, target stays 0 and only window
      // alerts and the Tab, Enter and Esc handling apply.
      const int target = taken.control != 0 ? taken.control : window.focus;
      if (target == 0 || ActionFitsControl(window, target, "key")) {
        if (target != 0) MoveFocus(window, target);
        ActKey(window, target, taken.value);
      }
      break;
    }
    case Action::Kind::kScroll:
    case Action::Kind::kThumbDrag:
      ActScroll(window, taken);
      break;
    case Action::Kind::kHeadingClick:
      ActHeadingClick(window, taken);
      break;
    case Action::Kind::kChooseTab:
      if (ActionFitsControl(window, taken.control, "choose tab")) {
        Control* sheet = window.Find(taken.control);
        const Control* tab = window.Find(taken.value);
        // A tab is a control whose parent is the sheet; choosing it posts NewSelection on the
        // sheet and leaves focus alone.
        if (sheet->definition.type != ControlType::kSheet || !tab ||
            tab->definition.parent != taken.control) {
          Fail("choose tab: " + std::to_string(taken.value) + " is not a tab of sheet " +
               std::to_string(taken.control));
        } else {
          sheet->selected_tab = taken.value;
          window.posted.push_back({kEventNewSelection, taken.control});
        }
      }
      break;
    case Action::Kind::kToggleCheck:
      if (ActionFitsControl(window, taken.control, "toggle check")) {
        MoveFocus(window, taken.control);
        Control* check = window.Find(taken.control);
        check->checked = !check->checked;
        // When bound, a checked box stores its check_value and an unchecked one stores 0.
        if (check->use) check->use->SetLong(check->checked ? check->definition.check_value : 0);
        key_code_ = kMouseLeft;
        window.posted.push_back({kEventAccepted, taken.control});
      }
      break;
    case Action::Kind::kCloseWindow:
      window.posted.push_back({kEventCloseWindow, 0});
      break;
    case Action::Kind::kResize: {
      Place place = window.place;
      place.width = taken.value;
      place.height = taken.value2;
      // SetWindowPlace sees pixel_units false for this call whatever the window uses; the window's
      // own setting is put back afterwards.
      const bool pixels = window.pixel_units;
      window.pixel_units = false;
      SetWindowPlace(window.id, place);
      window.pixel_units = pixels;
      window.posted.push_back({kEventSized, 0});
      break;
    }
    case Action::Kind::kSurfaceClick: {
      key_code_ = taken.value2;
      // Surface events sit at fixed offsets from surface_first_event: with a first event of 600, a
      // right press posts 602. Nothing is posted when that base is 0 or the mouse code is none of
      // these four, though key_code_ is still set.
      static const std::pair<int, int> kOffsets[] = {
          {kMouseLeft, 0}, {kMouseLeftUp, 1}, {kMouseRight, 2}, {kMouseRightUp, 3}};
      for (const auto& [code, offset] : kOffsets) {
        if (code == taken.value2 && window.surface_first_event != 0) {
          window.posted.push_back({window.surface_first_event + offset, 0});
        }
      }
      break;
    }
    case Action::Kind::kEvent:
      window.posted.push_back({taken.value, taken.control});
      break;
    case Action::Kind::kExpectTitle:
      if (window.title != taken.text) {
        Fail("expected window \"" + taken.text + "\", but \"" + window.title + "\" is waiting");
      }
      break;
    case Action::Kind::kTimerTicks:
    // Never reached: both timer kinds returned through ActTimer above.
    case Action::Kind::kTimersUntilClosed:
      break;
  }
  return !stopped_;
}

// The first window that takes the action binds it to itself; while that window is open, another
// window waiting on it fails, and once it has closed the action is dropped. kTimerTicks with value
// 3 posts three Timer events and is popped with the third; kTimersUntilClosed posts one per call
// and fails if its count runs out before the window closes.
bool ScriptedRuntime::ActTimer(Window& window, Action& action) {
  if (action.window != 0 && action.window != window.id) {
    if (IsOpen(action.window)) {
      Fail("timer action of another window is pending while \"" + window.title + "\" waits");
      return false;
    }
    // True lets NextEvent go on with the next action.
    actions_.pop_front();  // its window has closed
    return true;
  }
  action.window = window.id;
  if (window.timer == 0) {
    Fail("timer action for window \"" + window.title + "\", which has no timer running");
    return false;
  }
  if (--action.value < 0) {
    Fail("window \"" + window.title + "\" still open after its timer events ran out");
    return false;
  }
  if (action.kind == Action::Kind::kTimerTicks && action.value == 0) actions_.pop_front();
  window.posted.push_back({kEventTimer, 0});
  return true;
}

void ScriptedRuntime::ActPress(Window& window, const Action& action) {
  if (!ActionFitsControl(window, action.control, "press")) return;
  // A NoFocus control is pressed without taking focus, so a typed entry keeps its pending text and
  // no Selected event is posted.
  if (!window.Find(action.control)->definition.Has(kControlNoFocus)) {
    MoveFocus(window, action.control);
  }
  key_code_ = kMouseLeft;
  window.posted.push_back({kEventAccepted, action.control});
}

// Each character goes through the editor: a refused one beeps and is skipped while typing goes on,
// as the "x" in the sample test is. An immediate entry posts NewSelection per accepted character.
// kType commits at the end; kTypeWithoutAccepting leaves the text pending until focus leaves,
// Enter or Esc is keyed, or an accept-all pass runs.
void ScriptedRuntime::ActType(Window& window, const Action& action) {
  if (!ActionFitsControl(window, action.control, "type")) return;
  Control* entry = window.Find(action.control);
  if (!entry->editor || entry->definition.Has(kControlReadOnly)) {
    Fail("type: control " + std::to_string(action.control) + " is not an editable entry");
    return;
  }
  MoveFocus(window, action.control);
  const bool immediate = entry->definition.Has(kControlImmediate);
  for (unsigned char c : action.text) {
    // A character with no key code leaves key_code_ at 0.
    key_code_ = KeyCodeForCharacter(c).value_or(0);
    if (entry->editor->Type(c)) {
      entry->typing = true;
      if (immediate) window.posted.push_back({kEventNewSelection, action.control});
    } else {
      Beep();
    }
  }
  if (action.kind == Action::Kind::kType) LeaveEntry(window, *entry, /*queue_event=*/true);
}

// For a list, value is the row, 0 to the row count, where 0 selects nothing; value2 is the mouse
// code in every case.
void ScriptedRuntime::ActClick(Window& window, const Action& action) {
  if (!ActionFitsControl(window, action.control, "click")) return;
  Control* control = window.Find(action.control);
  const bool list = control->definition.type == ControlType::kList;
  const int rows = list && control->rows ? control->rows->RowCount() : 0;
  if (list && (action.value < 0 || action.value > rows)) {
    Fail("click: list " + std::to_string(action.control) + " has no row " +
         std::to_string(action.value));
    return;
  }
  MoveFocus(window, action.control);
  key_code_ = action.value2;
  if (list) control->mouse_row = action.value;
  // A mouse code registered as an alert key on the control turns the click into an AlertKey event
  // alone, with no selection or Accepted.
  for (const auto& [slot, key] : control->alerts) {
    if (key == action.value2) {
      window.posted.push_back({kEventAlertKey, action.control});
      return;
    }
  }
  const bool press = action.value2 == kMouseLeft || action.value2 == kMouseRight;
  const bool double_click = action.value2 == kMouseLeftDouble;
  // A double click on row 3 selects it and posts NewSelection, then Accepted; a right press on a
  // row only selects it; a left press on any other control posts Accepted.
  if (list && (press || double_click) && action.value > 0) {
    control->selection = action.value;
    window.posted.push_back({kEventNewSelection, action.control});
  }
  if (double_click || (!list && action.value2 == kMouseLeft)) {
    window.posted.push_back({kEventAccepted, action.control});
  }
}

// Tries, in order, the focused control's alert keys, the window's alert keys, the entry editor, an
// immediate list's scroll keys, then Tab, Enter and Esc; the first that takes the key ends the
// call, and a key none takes is dropped.
void ScriptedRuntime::ActKey(Window& window, int control_number, int key_code) {
  key_code_ = key_code;
  Control* control = window.Find(control_number);
  const std::map<int, int>* registered[] = {control ? &control->alerts : nullptr, &window.alerts};
  for (const std::map<int, int>* alerts : registered) {
    if (alerts == nullptr) continue;
    for (const auto& [slot, key] : *alerts) {
      if (key == key_code) {
        // control_number is 0 here when the key arrived with nothing focused.
        window.posted.push_back({kEventAlertKey, control_number});
        return;
      }
    }
  }
  if (control && control->editor) {
    const std::string before = control->editor->Text();
    const EntryKeyResult result = control->editor->Key(key_code);
    if (result == EntryKeyResult::kDone) control->typing = true;
    if (control->definition.Has(kControlImmediate) && control->editor->Text() != before) {
      window.posted.push_back({kEventNewSelection, control_number});
    }
    if (result == EntryKeyResult::kRefused) Beep();
    // Any result except kNotEditing means the editor took the key, even a refused one.
    if (result != EntryKeyResult::kNotEditing) return;
  }
  // Only an immediate list turns these keys into scroll events; the list's selection is not moved
  // here.
  if (control && control->definition.type == ControlType::kList &&
      control->definition.Has(kControlImmediate)) {
    static const std::pair<int, int> kScrollKeys[] = {{kUpKey, kEventScrollUp},
                                                      {kDownKey, kEventScrollDown},
                                                      {kPgUpKey, kEventPageUp},
                                                      {kPgDnKey, kEventPageDown},
                                                      {kCtrlKey | kHomeKey, kEventScrollTop},
                                                      {kCtrlKey | kEndKey, kEventScrollBottom}};
    for (const auto& [key, event] : kScrollKeys) {
      if (key == key_code) {
        window.posted.push_back({event, control_number});
        return;
      }
    }
  }
  switch (key_code) {
    case kTabKey:
    case kShiftKey | kTabKey:
      MoveFocusByTab(window, key_code != kTabKey);
      return;
    case kEnterKey: {
      // A focused button is pressed itself; elsewhere the entry is accepted and the default
      // button pressed, the focus staying where it was.
      if (control && control->definition.type == ControlType::kButton) {
        window.posted.push_back({kEventAccepted, control_number});
        return;
      }
      // The entry's Accepted or Rejected is queued before the default button's Accepted, which
      // follows even after a rejection.
      if (control && control->typing) LeaveEntry(window, *control, /*queue_event=*/true);
      for (const Control& each : window.controls) {
        if (each.definition.Has(kControlDefault) && each.enabled) {
          window.posted.push_back({kEventAccepted, each.definition.number});
          return;
        }
      }
      // With no enabled default button, Enter moves on as Tab does.
      MoveFocusByTab(window, false);
      return;
    }
    case kEscKey:
      // As a click on the cancel button would: the typed text is stored first.
      if (control && control->typing) LeaveEntry(window, *control, /*queue_event=*/true);
      for (const Control& each : window.controls) {
        if (each.definition.Has(kControlStandardCancel) && each.enabled) {
          window.posted.push_back({kEventAccepted, each.definition.number});
          return;
        }
      }
      // With no enabled cancel button, Esc posts a close event, which the procedure can still
      // refuse with SkipDefault.
      window.posted.push_back({kEventCloseWindow, 0});
      return;
    default:
      return;
  }
}

// Columns count from 1; the control must be a list showing headings and the column must exist. The
// chosen column is left in heading_column.
void ScriptedRuntime::ActHeadingClick(Window& window, const Action& action) {
  if (!ActionFitsControl(window, action.control, "heading click")) return;
  Control* list = window.Find(action.control);
  const bool has_headings =
      list->definition.type == ControlType::kList && list->columns.Format().HasHeadings();
  const int columns = static_cast<int>(list->columns.Format().columns.size());
  if (!has_headings || action.value < 1 || action.value > columns) {
    Fail("heading click: control " + std::to_string(action.control) + " shows no heading " +
         std::to_string(action.value));
    return;
  }
  list->heading_column = action.value;
  window.posted.push_back({kEventHeadingPressed, action.control});
}

void ScriptedRuntime::ActScroll(Window& window, const Action& action) {
  if (!ActionFitsControl(window, action.control, "scroll")) return;
  Control* list = window.Find(action.control);
  if (list->definition.type != ControlType::kList) {
    Fail("scroll: control " + std::to_string(action.control) + " is not a list");
    return;
  }
  const bool drag = action.kind == Action::Kind::kThumbDrag;
  // The range check takes the scroll event codes as running contiguously from kEventScrollUp to
  // kEventLocate.
  if (!drag && (action.value < kEventScrollUp || action.value > kEventLocate)) {
    Fail("scroll: " + std::to_string(action.value) + " is not a scroll event");
    return;
  }
  if (list->definition.Has(kControlImmediate)) {
    // An immediate list only records the thumb, clamped to 0..100, and posts the event; the
    // procedure does the scrolling itself, as PaymentsProcedure::Scroll does.
    if (drag) list->thumb = std::clamp(action.value, 0, 100);
    window.posted.push_back({drag ? kEventScrollDrag : action.value, action.control});
    return;
  }
  // A list that scrolls itself moves its highlight over all its rows.
  const int rows = list->rows ? list->rows->RowCount() : 0;
  if (rows == 0) return;
  const int page = ListVisibleRows(window.id, action.control);
  // No selection (0) counts as row 1.
  int row = std::max(list->selection, 1);
  if (drag) {
    // Thumb percent to row, rounding up: 40 over 5 rows gives (200 + 99) / 100 = 2; 0 gives 0,
    // raised to row 1; 100 gives row 5.
    row = std::max(1, (std::clamp(action.value, 0, 100) * rows + 99) / 100);
  } else {
    switch (action.value) {
      case kEventScrollUp:
        row -= 1;
        break;
      case kEventScrollDown:
        row += 1;
        break;
      case kEventPageUp:
        row -= page;
        break;
      case kEventPageDown:
        row += page;
        break;
      case kEventScrollTop:
        row = 1;
        break;
      case kEventScrollBottom:
        row = rows;
        break;
      default:
        // A code in range that moves nothing, such as kEventLocate, posts nothing.
        return;
    }
  }
  // Clamping keeps the row in 1..rows: page up from row 2 with 8 visible rows lands on row 1.
  list->selection = std::clamp(row, 1, rows);
  window.posted.push_back({kEventNewSelection, action.control});
}

}  // namespace ordilan
