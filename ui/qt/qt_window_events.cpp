// Event delivery of a Qt window: widgets post to the window's queue, Accept takes from it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "runtime/value_ref.h"
#include "ui/bound_values.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/entry_control.h"
#include "ui/qt/key_map.h"
#include "ui/qt/list_control.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/qt_window.h"
#include "ui/qt/shaped_surface.h"

namespace ordilan::qt {
namespace {

// kBottom, and any value outside the listed ones, give kEventScrollBottom.
int ScrollEvent(ListScroll scroll) {
  switch (scroll) {
    case ListScroll::kUp:
      return kEventScrollUp;
    case ListScroll::kDown:
      return kEventScrollDown;
    case ListScroll::kPageUp:
      return kEventPageUp;
    case ListScroll::kPageDown:
      return kEventPageDown;
    case ListScroll::kTop:
      return kEventScrollTop;
    case ListScroll::kBottom:
      break;
  }
  return kEventScrollBottom;
}

// Only the key codes are compared; the slot they are stored under does not matter.
bool HasAlertKey(const QtControl& control, int key_code) {
  for (const auto& [slot, key] : control.alert_keys) {
    if (key == key_code) return true;
  }
  return false;
}

// A list that scrolls by itself (not immediate): where the highlight goes for a scroll key.
int LocalScrollTarget(const ListControl& list, ListScroll scroll) {
  // Rows count from 1, and 0 means no row. Example: 10 rows, row 8 highlighted and 5 visible: page
  // down gives 13, which is clamped to 10. An empty list always gives 0, which the caller takes as
  // nothing to do.
  int row = list.SelectedRow();
  int rows = list.RowCount();
  // At least one row per page, so page keys still move when no whole row is visible.
  int page = std::max(1, list.VisibleRows());
  switch (scroll) {
    case ListScroll::kUp:
      row -= 1;
      break;
    case ListScroll::kDown:
      row += 1;
      break;
    case ListScroll::kPageUp:
      row -= page;
      break;
    case ListScroll::kPageDown:
      row += page;
      break;
    case ListScroll::kTop:
      row = 1;
      break;
    case ListScroll::kBottom:
      row = rows;
      break;
  }
  return std::clamp(row, rows > 0 ? 1 : 0, rows);
}

}  // namespace

// Each widget gets at most one kind of connection, tried in this order. The lambdas capture the
// control's number, not a pointer, and look it up again when the signal comes.
void QtWindow::WireControl(QtControl& control) {
  QWidget* widget = control.widget;
  int number = control.number;
  if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    connect(check, &QCheckBox::clicked, this, [this, number](bool checked) {
      QtControl* c = Find(number);
      if (c != nullptr && c->value != nullptr) {
        // Checked stores the control's check_value and unchecked stores 0, before the accepted
        // event is queued.
        c->value->SetLong(checked ? c->definition->check_value : 0);
      }
      Post(kEventAccepted, number);
    });
  } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    connect(option, &QRadioButton::clicked, this, [this, number] {
      QtControl* c = Find(number);
      if (c != nullptr && c->value != nullptr) c->value->SetLong(c->definition->check_value);
      Post(kEventAccepted, number);
    });
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    connect(button, &QPushButton::clicked, this, [this, number] {
      // The runtime's key code is set to a left click before the event is posted, whether the
      // button was clicked or pressed by key.
      runtime_->SetKeyCode(kMouseLeft);
      Post(kEventAccepted, number);
    });
  } else if (control.sheet != nullptr) {
    connect(control.sheet, &QTabWidget::currentChanged, this, [this, number](int) {
      // The tabs' controls are shown or hidden before the program hears of the new selection.
      if (QtControl* sheet = Find(number)) UpdateTabVisibility(*sheet);
      Post(kEventNewSelection, number);
    });
  } else if (control.entry != nullptr && (control.flags & kControlImmediate)) {
    // Only immediate entries report every edit. The others report once, through LeaveEntry, when
    // the focus leaves them.
    control.entry->SetTextEditedHook([this, number] { Post(kEventNewSelection, number); });
  } else if (control.list != nullptr) {
    control.list->SetActionSink([this, number](const ListAction& action) {
      QtControl* c = Find(number);
      if (c == nullptr) return;
      bool immediate = (c->flags & kControlImmediate) != 0;
      switch (action.kind) {
        case ListAction::kNewSelection:
          runtime_->SetKeyCode(action.right_button ? kMouseRight : kMouseLeft);
          c->mouse_row = action.row;
          Post(kEventNewSelection, number);
          break;
        case ListAction::kScroll:
          // An immediate list leaves scrolling to the program through scroll events. Any other
          // list moves its own highlight and reports a new selection, unless it is empty (target
          // 0).
          if (immediate) {
            Post(ScrollEvent(action.scroll), number);
          } else if (int row = LocalScrollTarget(*c->list, action.scroll); row != 0) {
            c->list->SetSelectedRow(row);
            Post(kEventNewSelection, number);
          }
          break;
        case ListAction::kThumbDrag:
          // The thumb position is kept for the program to read before the event is posted.
          c->thumb = action.thumb;
          Post(immediate ? kEventScrollDrag : kEventNewSelection, number);
          break;
        case ListAction::kDoubleClick:
          runtime_->SetKeyCode(kMouseLeftDouble);
          c->mouse_row = action.row;
          // A double click becomes an alert-key event when the list has the double-click code
          // among its alert keys, else an accepted event.
          Post(HasAlertKey(*c, kMouseLeftDouble) ? kEventAlertKey : kEventAccepted, number);
          break;
        case ListAction::kRightRelease:
          runtime_->SetKeyCode(kMouseRightUp);
          c->mouse_row = action.row;
          // A right-button release is reported only to a list that has it as an alert key;
          // otherwise only the key code changes.
          if (HasAlertKey(*c, kMouseRightUp)) Post(kEventAlertKey, number);
          break;
        case ListAction::kHeadingClick:
          runtime_->SetKeyCode(kMouseLeft);
          c->heading_column = action.column;
          Post(kEventHeadingPressed, number);
          break;
      }
    });
  }
  // Filtering the widget and the children it has now lets key presses in inner widgets reach
  // eventFilter. Children created later are not covered.
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void QtWindow::Post(int event, int control) {
  if (closed_) return;
  // After Close the queue takes nothing more.
  queue_.Post({.event = event, .control = control});
}

int QtWindow::AddHandler(int handle, int event, int control, EventHandler handler) {
  // The caller picks the handle and it is returned unchanged. Duplicate handles are not checked,
  // and RemoveHandler removes only the first match.
  handlers_.push_back({handle, event, control, std::move(handler)});
  return handle;
}

bool QtWindow::RemoveHandler(int handle) {
  auto found = std::find_if(handlers_.begin(), handlers_.end(),
                            [handle](const Handler& h) { return h.handle == handle; });
  if (found == handlers_.end()) return false;
  handlers_.erase(found);
  return true;
}

bool QtWindow::RunHandlers(const Event& event) {
  // Copied: a handler may register or unregister handlers.
  std::vector<Handler> handlers = handlers_;
  for (const Handler& handler : handlers) {
    // A handler matches only the exact event code and control number, so a handler for control 0
    // sees only events posted for the window.
    if (handler.event != event.code || handler.control != event.control) continue;
    // The first handler that consumes the event ends the run. A handler that closed the window
    // also ends it, and Accept then returns an empty event.
    if (handler.handler(event) == HandlerResult::kConsumed) return true;
    if (closed_) return true;
  }
  return false;
}

Event QtWindow::Accept() {
  // An empty event tells the caller the window is closed.
  if (closed_) return {};
  // The previous event's default processing runs before anything new is taken, and may close the
  // window.
  ApplyDefaultProcessing();
  if (closed_) return {};
  ShowIfDue();
  for (;;) {
    // Posted events first, then the accept-all pass, then what the user does next.
    std::optional<Event> next;
    if (std::optional<QueuedEvent> queued = queue_.TakeNext()) {
      next = Event{queued->event, queued->control};
    } else if (!(next = NextAcceptAllEvent())) {
      queued = queue_.WaitForNext();
      if (!queued || closed_) return {};
      next = Event{queued->event, queued->control};
    }
    // Events consumed by a handler are never returned; the loop takes the next one.
    if (RunHandlers(*next)) {
      if (closed_) return {};
      continue;
    }
    // Remembered for the next call's default processing. skip_default_ is cleared so that
    // SkipDefault covers only the event returned now.
    last_event_ = next;
    skip_default_ = false;
    return *next;
  }
}

// Only the close-window and close-down events have default processing here, which is Close. Every
// event is forgotten after one call.
void QtWindow::ApplyDefaultProcessing() {
  if (!last_event_) return;
  Event last = *last_event_;
  last_event_.reset();
  // The pass ends with its completed event even when its default was skipped: a pass left
  // running would hold every later refresh back.
  if (last.code == kEventCompleted) accept_all_ = false;
  // On a termination signal nothing may keep a window open: nobody is there to answer.
  const bool forced = last.code == kEventCloseDown && runtime_->Terminating();
  if (skip_default_ && !forced) return;
  if (last.code == kEventCloseWindow || last.code == kEventCloseDown) Close();
}

// Commits one entry per call, resuming at accept_all_next_ and passing over non-entries, disabled
// and read-only controls. The first entry that fails stops the pass, takes the focus and yields
// kEventRejected. After the last control comes one kEventCompleted, never repeated while
// accept_all_completed_ is set.
std::optional<Event> QtWindow::NextAcceptAllEvent() {
  if (!accept_all_ || accept_all_completed_) return std::nullopt;
  while (accept_all_next_ < controls_.size()) {
    QtControl& control = *controls_[accept_all_next_++];
    if (!IsEntryLike(control.type) || !control.widget || !control.widget->isEnabled() ||
        (control.flags & kControlReadOnly)) {
      continue;
    }
    if (!CommitEntry(control)) {
      accept_all_ = false;
      control.widget->setFocus(Qt::OtherFocusReason);
      return Event{kEventRejected, control.number};
    }
    return Event{kEventAccepted, control.number};
  }
  accept_all_completed_ = true;
  return Event{kEventCompleted, 0};
}

void QtWindow::StartAcceptAll() {
  // Always restarts from the first control, even if a pass is already running.
  accept_all_ = true;
  accept_all_next_ = 0;
  accept_all_completed_ = false;
}

// A non-entry always succeeds. A required entry left blank fails before anything is stored;
// otherwise the entry's Store decides.
bool QtWindow::CommitEntry(QtControl& control) {
  if (control.entry == nullptr) return true;
  if ((control.flags & kControlRequired) && TrimBlanks(control.entry->AnsiText()).empty()) {
    return false;
  }
  return control.entry->Store();
}

void QtWindow::LeaveEntry(QtControl& control) {
  // Only an edited, writable entry is committed. Leaving one untouched posts nothing.
  if (control.entry == nullptr || !control.entry->edited() || control.entry->isReadOnly()) return;
  bool stored = CommitEntry(control);
  // A rejected value beeps and the entry is reported rejected; a stored one is reported accepted.
  if (!stored) runtime_->Beep();
  Post(stored ? kEventAccepted : kEventRejected, control.number);
}

void QtWindow::ShowIfDue() {
  // accepted_once_ is set on every call. The window itself is shown on the first Accept only, and
  // not at all while it is hidden.
  accepted_once_ = true;
  if (!shown_once_ && !window_hidden_ && top_) {
    top_->show();
    shown_once_ = true;
  }
}

// Walks up from the widget towards top_, and the first widget that belongs to a control wins. A
// widget inside an entry maps to the entry, and a tab's page maps to its sheet because tabs are
// passed over. A widget of another window gives nullptr.
QtControl* QtWindow::ControlOfWidget(QWidget* widget) {
  if (widget == nullptr || !top_ || widget->window() != top_) return nullptr;
  for (QWidget* w = widget; w != nullptr && w != top_; w = w->parentWidget()) {
    for (auto& control : controls_) {
      if (control->widget == w && control->type != ControlType::kTab) return control.get();
    }
  }
  return nullptr;
}

void QtWindow::OnFocusChanged(QWidget*, QWidget* new_widget) {
  if (closed_) return;
  // Focus that goes to another window (a message box, a menu, a form) and comes back is no move:
  // the entry keeps what was typed and no selected event repeats.
  QtControl* entered = ControlOfWidget(new_widget);
  if (entered == nullptr || entered == focus_control_) return;
  // The control being left is committed before the new one is announced, so its accepted or
  // rejected event comes before the selected event in the queue.
  if (focus_control_ != nullptr) LeaveEntry(*focus_control_);
  focus_control_ = entered;
  Post(kEventSelected, entered->number);
}

void QtWindow::SelectControl(int control) {
  // Choosing a control ends a running accept-all pass.
  accept_all_ = false;
  QtControl* c = Find(control);
  if (c == nullptr || !c->widget) return;
  // The control's tab is selected first, so the control is visible before it takes the focus.
  if (const QtControl* parent = Find(c->definition->parent);
      parent != nullptr && parent->type == ControlType::kTab) {
    SelectTab(parent->definition->parent, parent->number);
  }
  // A control that cannot take the focus (a picture, a text, a sheet) hands it on in tab order.
  if (c->definition->TakesFocus() && c->type != ControlType::kSheet) {
    c->widget->setFocus(Qt::OtherFocusReason);
  } else {
    MoveFocus(c, true, true);
  }
}

// 0 when the window is gone or the focus is on nothing of this window.
int QtWindow::FocusedControl() const {
  if (!top_) return 0;
  const QtControl* c = const_cast<QtWindow*>(this)->ControlOfWidget(top_->focusWidget());
  return c != nullptr ? c->number : 0;
}

// Control 0 refreshes all controls. Entries and lists refresh from their own sources even without
// a bound value; any other control needs a bound value, or it is left as it is.
void QtWindow::Display(int control) {
  for (auto& c : controls_) {
    if (control != 0 && c->number != control) continue;
    if (c->entry != nullptr) {
      c->entry->ShowValue();
    } else if (c->list != nullptr) {
      c->list->Reload();
    } else if (c->value == nullptr) {
      continue;
    } else if (c->type == ControlType::kString) {
      CompiledPicture picture;
      // A string shows its bound value formatted through its picture, with blanks trimmed.
      CompilePicture(c->definition->picture, picture);
      static_cast<QLabel*>(c->widget.data())
          ->setText(AnsiToQString(TrimBlanks(FormatValue(*c->value, picture))));
    } else if (auto* bar = qobject_cast<QProgressBar*>(c->widget.data())) {
      // A value outside the bar's range is clamped to its nearest end.
      bar->setValue(std::clamp(c->value->GetLong(), bar->minimum(), bar->maximum()));
    } else if (auto* check = qobject_cast<QCheckBox*>(c->widget.data())) {
      check->setChecked(c->value->GetLong() != 0);
    } else if (auto* option = qobject_cast<QRadioButton*>(c->widget.data())) {
      // An option shows checked only when the bound value equals its own check_value, so one value
      // checks one option of a group.
      option->setChecked(c->value->GetLong() == c->definition->check_value);
    }
  }
}

void QtWindow::SetAlertKey(int control, int slot, int key_code) {
  // Slots run from 1 to 255; any other slot is ignored.
  if (slot < 1 || slot > 255) return;
  // Control 0 means the window's own keys. An unknown control number leaves keys null and the call
  // does nothing, and key code 0 clears the slot.
  std::map<int, int>* keys = control == 0 ? &window_alert_keys_ : nullptr;
  if (QtControl* c = Find(control)) keys = &c->alert_keys;
  if (keys == nullptr) return;
  if (key_code == 0) {
    keys->erase(slot);
  } else {
    (*keys)[slot] = key_code;
  }
}

int QtWindow::AlertKey(int control, int slot) const {
  const std::map<int, int>* keys = control == 0 ? &window_alert_keys_ : nullptr;
  if (const QtControl* c = Find(control)) keys = &c->alert_keys;
  // 0 for an unknown control or an empty slot.
  if (keys == nullptr) return 0;
  auto found = keys->find(slot);
  return found != keys->end() ? found->second : 0;
}

// The first enabled default button in definition order; CancelButton does the same for
// kControlStandardCancel.
QtControl* QtWindow::DefaultButton() {
  for (auto& c : controls_) {
    if (c->type == ControlType::kButton && (c->flags & kControlDefault) && c->widget &&
        c->widget->isEnabled()) {
      return c.get();
    }
  }
  return nullptr;
}

QtControl* QtWindow::CancelButton() {
  for (auto& c : controls_) {
    if (c->type == ControlType::kButton && (c->flags & kControlStandardCancel) && c->widget &&
        c->widget->isEnabled()) {
      return c.get();
    }
  }
  return nullptr;
}

// Alert keys come first, from the focused control or the window, and are posted for the focused
// control, or for 0 when nothing of this window has the focus. Then come Enter, Tab and Esc. The
// return value tells eventFilter whether to swallow the key.
bool QtWindow::HandleKeyCode(int key_code, QtControl* focused) {
  runtime_->SetKeyCode(key_code);
  bool window_alert = false;
  for (const auto& [slot, key] : window_alert_keys_) window_alert = window_alert || key == key_code;
  if ((focused != nullptr && HasAlertKey(*focused, key_code)) || window_alert) {
    Post(kEventAlertKey, focused != nullptr ? focused->number : 0);
    return true;
  }
  // Enter on a button accepts that button. Anywhere else the entry is committed, then the default
  // button is accepted or, without one, the focus moves on.
  if (key_code == kEnterKey) {
    if (focused != nullptr && focused->type == ControlType::kButton) {
      Post(kEventAccepted, focused->number);
      return true;
    }
    if (focused != nullptr) LeaveEntry(*focused);
    if (QtControl* button = DefaultButton()) {
      Post(kEventAccepted, button->number);
    } else {
      MoveFocus(focused, true);
    }
    return true;
  }
  // Masking off the shift bit lets Tab and Shift+Tab share this branch; the shift bit picks the
  // direction.
  if ((key_code & ~kShiftKey) == kTabKey) {
    MoveFocus(focused, (key_code & kShiftKey) == 0);  // leaving an entry stores it
    return true;
  }
  if (key_code == kEscKey) {
    // As a click on the cancel button would: the typed text is stored first, so the window
    // knows it was edited (and asks before it throws the change away).
    if (focused != nullptr) LeaveEntry(*focused);
    if (QtControl* button = CancelButton()) {
      Post(kEventAccepted, button->number);
    } else {
      // Without a cancel button, Esc asks to close the window, as the close button would.
      Post(kEventCloseWindow, 0);
    }
    return true;
  }
  return false;
}

void QtWindow::PressKey(int key_code) {
  if (closed_) return;
  QtControl* focused = ControlOfWidget(top_ ? top_->focusWidget() : nullptr);
  HandleKeyCode(key_code, focused);
}

// A `from` that is not found, or is null, starts before the first control (forward) or after the
// last (backward). Example with 5 controls, at = 4, forward: ((4 + 1) % 5 + 5) % 5 = 0, so the
// search wraps. `from` itself is the last candidate; if none qualifies the focus stays put.
void QtWindow::MoveFocus(QtControl* from, bool forward, bool past_sheets) {
  const int count = static_cast<int>(controls_.size());
  if (count == 0) return;
  int at = forward ? -1 : count;
  for (int i = 0; i < count; ++i) {
    if (controls_[static_cast<std::size_t>(i)].get() == from) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    int index = ((at + (forward ? step : -step)) % count + count) % count;
    QtControl& candidate = *controls_[static_cast<std::size_t>(index)];
    if (past_sheets && candidate.type == ControlType::kSheet) continue;
    if (candidate.definition->TakesFocus() && !(candidate.flags & kControlSkip) &&
        candidate.widget && candidate.widget->isEnabled() && candidate.widget->isVisibleTo(top_)) {
      candidate.widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

bool QtWindow::HandleKeyPress(QObject* watched, QKeyEvent* event) {
  int key_code = KeyCodeOf(*event);
  // A key the key map does not know gives 0 and goes on to the widget.
  if (key_code == 0) return false;
  QtControl* focused = ControlOfWidget(qobject_cast<QWidget*>(watched));
  return HandleKeyCode(key_code, focused);
}

void QtWindow::SetTimer(int hundredths) {
  timer_hundredths_ = std::max(0, hundredths);
  if (timer_hundredths_ > 0) {
    // Hundredths to milliseconds: 50 gives a 500 ms interval. Zero or a negative value stops the
    // timer.
    timer_.start(timer_hundredths_ * 10);
  } else {
    timer_.stop();
  }
}

void QtWindow::SetSurfaceMouseEvents(int first_event) {
  surface_first_event_ = first_event;
  // First event 0 removes the hook. Otherwise the hook is made once, and a later call only changes
  // the event number, which the callback reads each time.
  if (first_event == 0) {
    delete surface_hook_;
    surface_hook_ = nullptr;
    return;
  }
  if (surface_hook_ != nullptr || !top_) return;
  surface_hook_ = new SurfaceMouseHook(top_, [this](SurfaceButton button) {
    // The four buttons post four consecutive events. With first_event 200: left down 200, left up
    // 201, right down 202, right up 203, each with its key code.
    static constexpr int kCodes[] = {kMouseLeft, kMouseLeftUp, kMouseRight, kMouseRightUp};
    int offset = static_cast<int>(button);
    runtime_->SetKeyCode(kCodes[offset]);
    if (surface_first_event_ != 0) Post(surface_first_event_ + offset, 0);
  });
}

void QtWindow::StartWindowDrag() {
  // Without a surface hook there is nothing to drag with and the call does nothing.
  if (surface_hook_ != nullptr) surface_hook_->BeginMove();
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
  if (closed_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return HandleKeyPress(watched, static_cast<QKeyEvent*>(event));
    case QEvent::Close:
      // The user's close is refused and queued as kEventCloseWindow, so the window stays until
      // Accept's default processing closes it. Close sets closing_ so that its own close passes.
      if (watched == top_ && !closing_) {
        event->ignore();
        Post(kEventCloseWindow, 0);
        return true;
      }
      return false;
    case QEvent::Resize:
      if (watched != top_) return false;
      // The frame is laid out first, so the client's size is current when it is compared.
      LayOutFrame();
      // The client's size is compared, so a resize that leaves the client unchanged posts nothing.
      if (client_->size() != last_size_) {
        last_size_ = client_->size();
        queue_.PostOnce({.event = kEventSized});
      }
      return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (watched == top_) {
        bool active = event->type() == QEvent::WindowActivate;
        // The opening queued its own gain-focus event.
        if (active && !activated_once_) {
          activated_once_ = true;
        } else {
          queue_.PostOnce({.event = active ? kEventGainFocus : kEventLoseFocus});
        }
      }
      return false;
    default:
      return false;
  }
}

}  // namespace ordilan::qt
