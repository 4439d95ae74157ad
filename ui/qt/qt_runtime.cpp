/*
 * Implements the window runtime on Qt. QtRuntime owns every QtWindow in a map keyed by
 * ever-increasing WindowId values, and nearly every call forwards to the window that Find returns.
 * Find ignores closed windows, so calls on them yield 0, empty or false. Closed windows are erased
 * lazily by ReapClosed, which waits while any Accept is on the stack. handler_windows_ maps
 * handler handles to their window so a handle alone can be unregistered. A termination signal ends
 * modal boxes and posts close-down to every open window; Halt shuts everything down and leaves the
 * process without running static destructors.
 */
#include "ui/qt/qt_runtime.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "ui/menu_text.h"
#include "ui/qt/list_control.h"
#include "ui/qt/message_box.h"
#include "ui/qt/popup_menu.h"
#include "ui/qt/qt_window.h"
#include "ui/qt/termination_signals.h"

namespace ordilan::qt {

QtRuntime::QtRuntime(const DefinitionRegistry* definitions) : WindowRuntime(definitions) {
  // A negative descriptor means no termination signal is being watched, so no notifier exists.
  if (const int fd = TerminationSignalFd(); fd >= 0) {
    termination_notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(termination_notifier_.get(), &QSocketNotifier::activated, [this] {
      // The notifier fires when the descriptor is readable. Closing happens only when draining
      // reports that a signal actually arrived.
      if (DrainTerminationSignals()) CloseAllOnTermination();
    });
  }
}

void QtRuntime::CloseAllOnTermination() {
  terminating_ = true;
  // Boxes, menus and dialogs running their own loops end first so that the windows' loops run.
  for (int guard = 0; guard < 32; ++guard) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->reject();
    } else {
      break;
    }
  }
  // Reverse key order posts to the most recently opened windows first, since ids only grow.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->second->open()) it->second->Post(kEventCloseDown, 0);
  }
}

QtRuntime::~QtRuntime() {
  Shutdown();
  // If a wait cursor was pushed by SetCursor and never restored, it is popped here.
  if (cursor_ != CursorKind::kArrow) QApplication::restoreOverrideCursor();
}

QtWindow* QtRuntime::Find(WindowId window) const {
  auto found = windows_.find(window);
  // Unknown ids and closed windows alike give null, which every forwarder below treats as "no such
  // window".
  return found != windows_.end() && found->second->open() ? found->second.get() : nullptr;
}

QtWindow* QtRuntime::TopWindow() const {
  // The newest open, unhidden window is preferred. Only when every open window is hidden does the
  // newest open one count.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->second->open() && !it->second->hidden()) return it->second.get();
  }
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->second->open()) return it->second.get();
  }
  return nullptr;
}

void QtRuntime::ReapClosed() {
  if (accept_depth_ > 0) return;  // a window's Accept may still be on the stack
  for (auto it = windows_.begin(); it != windows_.end();) {
    // Erasing destroys the QtWindow. Closed windows therefore stay in the map, unreachable through
    // Find, until a reap outside any Accept.
    it = it->second->open() ? std::next(it) : windows_.erase(it);
  }
}

QWidget* QtRuntime::WindowWidget(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->top() : nullptr;
}

WindowId QtRuntime::OpenDefinition(const WindowDefinition& definition,
                                   const WindowBindings& bindings) {
  std::set<int> numbers;
  for (const ControlDefinition& control : definition.controls) {
    // A definition with two controls of the same number is refused as a whole. Then 0 is returned
    // and nothing is opened.
    if (!numbers.insert(control.number).second) return 0;
  }
  // Reaping first frees windows closed since the last reap before the new one is added.
  ReapClosed();
  WindowId id = next_window_++;
  // The current top window is handed to the new window at construction, before the new one becomes
  // the top.
  windows_[id] = std::make_unique<QtWindow>(this, id, definition, bindings, TopWindow());
  return id;
}

void QtRuntime::CloseWindow(WindowId window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  found->second->Close();
  for (auto it = handler_windows_.begin(); it != handler_windows_.end();) {
    // Handlers of the closed window are forgotten so their handles no longer route anywhere.
    it = it->second == window ? handler_windows_.erase(it) : std::next(it);
  }
  ReapClosed();
}

bool QtRuntime::IsOpen(WindowId window) const { return Find(window) != nullptr; }

void QtRuntime::Shutdown() {
  for (auto& [id, window] : windows_) {
    // The timer is stopped before the window closes.
    window->SetTimer(0);
    window->Close();
  }
  handler_windows_.clear();
  ReapClosed();
}

Event QtRuntime::Accept(WindowId window) {
  QtWindow* w = Find(window);
  if (w == nullptr) return {};
  // Halt compares its message with the caption of a box shown since this Accept began, so the
  // caption from an earlier Accept is dropped here.
  closed_box_caption_.clear();
  // The count covers nested Accept calls on any window, and ReapClosed stays idle until it is back
  // to 0.
  ++accept_depth_;
  Event event = w->Accept();
  --accept_depth_;
  return event;
}

void QtRuntime::SkipDefault(WindowId window) {
  if (QtWindow* w = Find(window)) w->SkipDefault();
}

void QtRuntime::Post(WindowId window, int event, int control) {
  if (QtWindow* w = Find(window)) w->Post(event, control);
}

int QtRuntime::RegisterEventHandler(WindowId window, int event, int control, EventHandler handler) {
  QtWindow* w = Find(window);
  if (w == nullptr) return 0;
  // Handles only grow, so a stale handle never names a newer handler. 0 stands for failure.
  int handle = next_handler_++;
  w->AddHandler(handle, event, control, std::move(handler));
  handler_windows_[handle] = window;
  return handle;
}

void QtRuntime::UnregisterEventHandler(int handle) {
  auto found = handler_windows_.find(handle);
  if (found == handler_windows_.end()) return;
  // The window may already be closed, but the mapping is still dropped.
  if (QtWindow* w = Find(found->second)) w->RemoveHandler(handle);
  handler_windows_.erase(found);
}

void QtRuntime::SelectControl(WindowId window, int control) {
  if (QtWindow* w = Find(window)) w->SelectControl(control);
}

int QtRuntime::FocusedControl(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->FocusedControl() : 0;
}

void QtRuntime::Display(WindowId window, int control) {
  if (QtWindow* w = Find(window)) w->Display(control);
}

void QtRuntime::StartAcceptAll(WindowId window) {
  if (QtWindow* w = Find(window)) w->StartAcceptAll();
}

bool QtRuntime::AcceptAllInProgress(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->AcceptAllInProgress();
}

void QtRuntime::SetAlertKey(WindowId window, int control, int slot, int key_code) {
  if (QtWindow* w = Find(window)) w->SetAlertKey(control, slot, key_code);
}

int QtRuntime::AlertKey(WindowId window, int control, int slot) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->AlertKey(control, slot) : 0;
}

void QtRuntime::PressKey(WindowId window, int key_code) {
  if (QtWindow* w = Find(window)) w->PressKey(key_code);
}

void QtRuntime::Beep() { QApplication::beep(); }

namespace {

const QtControl* ListOf(QtWindow* w, int list) {
  const QtControl* c = w != nullptr ? w->Find(list) : nullptr;
  return c != nullptr && c->list != nullptr ? c : nullptr;
}

}  // namespace

int QtRuntime::ListSelection(WindowId window, int list) const {
  const QtControl* c = ListOf(Find(window), list);
  return c != nullptr ? c->list->SelectedRow() : 0;
}

void QtRuntime::SetListSelection(WindowId window, int list, int row) {
  if (const QtControl* c = ListOf(Find(window), list)) {
    c->list->Reload();  // the queue may have changed since the last display
    c->list->SetSelectedRow(row);
  }
}

int QtRuntime::ListVisibleRows(WindowId window, int list) const {
  const QtControl* c = ListOf(Find(window), list);
  return c != nullptr ? c->list->VisibleRows() : 0;
}

int QtRuntime::ListThumb(WindowId window, int list) const {
  const QtControl* c = ListOf(Find(window), list);
  // The thumb, mouse row and heading column are stored on the control and read directly, without
  // asking the list widget.
  return c != nullptr ? c->thumb : 0;
}

void QtRuntime::SetListThumb(WindowId window, int list, int position) {
  if (QtWindow* w = Find(window)) w->SetListThumb(list, position);
}

void QtRuntime::SetListScrollBar(WindowId window, int list, bool shown) {
  if (const QtControl* c = ListOf(Find(window), list)) c->list->SetScrollBarShown(shown);
}

int QtRuntime::ListMouseRow(WindowId window, int list) const {
  const QtControl* c = ListOf(Find(window), list);
  return c != nullptr ? c->mouse_row : 0;
}

int QtRuntime::ListHeadingColumn(WindowId window, int list) const {
  const QtControl* c = ListOf(Find(window), list);
  return c != nullptr ? c->heading_column : 0;
}

void QtRuntime::SetListSortMark(WindowId window, int list, ListSortMark mark) {
  if (const QtControl* c = ListOf(Find(window), list)) c->list->SetSortMark(mark.column, mark.descending);
}

ListSortMark QtRuntime::ListSortMarkOf(WindowId window, int list) const {
  const QtControl* c = ListOf(Find(window), list);
  if (c == nullptr) return {};
  // The mark is read back from the list widget, so it reflects what SetListSortMark last set
  // there.
  return {c->list->sort_column(), c->list->sort_descending()};
}

int QtRuntime::SelectedTab(WindowId window, int sheet) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->SelectedTab(sheet) : 0;
}

void QtRuntime::SelectTab(WindowId window, int sheet, int tab) {
  if (QtWindow* w = Find(window)) w->SelectTab(sheet, tab);
}

std::vector<int> QtRuntime::Controls(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->Controls() : std::vector<int>();
}

ControlType QtRuntime::TypeOf(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  return c != nullptr ? c->type : ControlType::kNone;
}

unsigned QtRuntime::FlagsOf(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  return c != nullptr ? c->flags : 0;
}

int QtRuntime::ParentOf(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  // A control's parent comes from its definition, not from the live widget tree.
  return c != nullptr ? c->definition->parent : 0;
}

std::string QtRuntime::Text(WindowId window, int control) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->Text(control) : std::string();
}

void QtRuntime::SetText(WindowId window, int control, std::string_view text) {
  if (QtWindow* w = Find(window)) w->SetText(control, text);
}

std::string QtRuntime::ShownText(WindowId window, int control) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->ShownText(control) : std::string();
}

std::string QtRuntime::Tip(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  return c != nullptr ? c->tip : std::string();
}

void QtRuntime::SetTip(WindowId window, int control, std::string_view tip) {
  if (QtWindow* w = Find(window)) w->SetTip(control, tip);
}

bool QtRuntime::IsEnabled(WindowId window, int control) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->IsEnabled(control);
}

void QtRuntime::SetEnabled(WindowId window, int control, bool enabled) {
  if (QtWindow* w = Find(window)) w->SetEnabled(control, enabled);
}

bool QtRuntime::IsHidden(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  return c != nullptr && c->hidden;
}

void QtRuntime::SetHidden(WindowId window, int control, bool hidden) {
  if (QtWindow* w = Find(window)) w->SetHidden(control, hidden);
}

bool QtRuntime::IsVisible(WindowId window, int control) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->IsVisible(control);
}

bool QtRuntime::IsChecked(WindowId window, int control) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->IsChecked(control);
}

void QtRuntime::SetChecked(WindowId window, int control, bool checked) {
  if (QtWindow* w = Find(window)) w->SetChecked(control, checked);
}

bool QtRuntime::IsTransparent(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  return c != nullptr && c->transparent;
}

void QtRuntime::SetTransparent(WindowId window, int control, bool transparent) {
  if (QtWindow* w = Find(window)) w->SetTransparent(control, transparent);
}

std::string QtRuntime::Icon(WindowId window, int control) const {
  QtWindow* w = Find(window);
  const QtControl* c = w != nullptr ? w->Find(control) : nullptr;
  if (c == nullptr) return {};
  // An image control keeps its file name in its text, while other controls keep it in icon.
  return c->type == ControlType::kImage ? c->text : c->icon;
}

Place QtRuntime::PlaceOf(WindowId window, int control) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->PlaceOf(control) : Place{};
}

void QtRuntime::SetPlace(WindowId window, int control, const Place& place) {
  if (QtWindow* w = Find(window)) w->SetPlace(control, place);
}

std::string QtRuntime::Title(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->Title() : std::string();
}

void QtRuntime::SetTitle(WindowId window, std::string_view title) {
  if (QtWindow* w = Find(window)) w->SetTitle(title);
}

Place QtRuntime::WindowPlace(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->WindowPlace() : Place{};
}

Place QtRuntime::FramePlace(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->FramePlace() : Place{};
}

void QtRuntime::SetWindowPlace(WindowId window, const Place& place) {
  if (QtWindow* w = Find(window)) w->SetWindowPlace(place);
}

void QtRuntime::SetMinSize(WindowId window, Size size) {
  if (QtWindow* w = Find(window)) w->SetMinSize(size);
}

void QtRuntime::SetMaxSize(WindowId window, Size size) {
  if (QtWindow* w = Find(window)) w->SetMaxSize(size);
}

Size QtRuntime::MinSize(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->min_size() : Size{};
}

Size QtRuntime::MaxSize(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->max_size() : Size{};
}

bool QtRuntime::IsMaximized(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->top()->isMaximized();
}

bool QtRuntime::IsIconized(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->top()->isMinimized();
}

bool QtRuntime::IsWindowHidden(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr && w->hidden();
}

void QtRuntime::SetWindowHidden(WindowId window, bool hidden) {
  if (QtWindow* w = Find(window)) w->SetWindowHidden(hidden);
}

void QtRuntime::SetPixelUnits(WindowId window, bool pixels) {
  if (QtWindow* w = Find(window)) w->SetPixelUnits(pixels);
}

void QtRuntime::SetWindowShape(WindowId window, const std::vector<Point>& polygon) {
  if (QtWindow* w = Find(window)) w->SetWindowShape(polygon);
}

void QtRuntime::SetSurfaceMouseEvents(WindowId window, int first_event) {
  if (QtWindow* w = Find(window)) w->SetSurfaceMouseEvents(first_event);
}

void QtRuntime::StartWindowDrag(WindowId window) {
  if (QtWindow* w = Find(window)) w->StartWindowDrag();
}

void QtRuntime::SetTimer(WindowId window, int hundredths) {
  if (QtWindow* w = Find(window)) w->SetTimer(hundredths);
}

int QtRuntime::Timer(WindowId window) const {
  QtWindow* w = Find(window);
  return w != nullptr ? w->timer() : 0;
}

CursorKind QtRuntime::SetCursor(CursorKind cursor) {
  CursorKind previous = cursor_;
  // Setting the same kind again does nothing, so repeated wait calls push only one override.
  if (cursor == previous) return previous;
  // Leaving any non-arrow kind pops the override first. Only kWait pushes one, so going from arrow
  // to wait pushes, and from wait to arrow pops. The previous kind is returned so a caller can
  // restore it.
  if (previous != CursorKind::kArrow) QApplication::restoreOverrideCursor();
  if (cursor == CursorKind::kWait) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  cursor_ = cursor;
  return previous;
}

int QtRuntime::ShowMessageBox(const MessageBoxRequest& request) {
  // Ending on a signal: answer as Escape would, without waiting for a user who is gone.
  if (terminating_) return EscapeButton(request);
  // The box belongs to the top window, or to no window when none is open.
  QtWindow* owner = TopWindow();
  // A box about a row of a list (a delete's confirmation) leaves that row in sight.
  const int answer =
      ShowQtMessageBox(owner != nullptr ? owner->top() : nullptr, request, captions_,
                       owner != nullptr ? owner->HighlightedRowRect() : QRect());
  // Remembered for Halt, which skips a second box repeating this caption.
  closed_box_caption_ = request.caption;
  return answer;
}

int QtRuntime::PopupMenu(WindowId window, std::string_view menu_text) {
  if (terminating_) return 0;
  MenuText menu;
  // A menu text that fails to parse answers 0, as a dismissed menu does.
  if (!ParseMenuText(menu_text, menu).ok()) return 0;
  const QtWindow* shown = Find(window);
  // With no open window, the menu appears at the mouse.
  if (shown == nullptr || shown->top() == nullptr) return ShowPopupMenu(menu, QCursor::pos());
  const QWidget* focus = shown->top()->focusWidget();
  // The focused widget's rectangle is taken in global pixels, as PopupMenuPlace expects.
  const QRect focused =
      focus != nullptr ? QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()) : QRect();
  return ShowPopupMenu(menu, PopupMenuPlace(shown->top()->frameGeometry(), QCursor::pos(),
                                            shown->HighlightedRowRect(), focused));
}

void QtRuntime::Halt(int exit_code, std::string_view message) {
  // A fatal error's box, closed with "OK to end this application", has its title as the stop
  // message: a second box saying only that title would tell the user nothing new.
  if (!message.empty() && message != closed_box_caption_) {
    // Halt's own box goes through ShowMessageBox, so during termination it returns at once.
    ShowMessageBox({.caption = "Halt",
                    .text = std::string(message),
                    .icon = MessageIcon::kError,
                    .buttons = kButtonOk});
  }
  // Shutdown closes every window while Qt is still fully alive.
  Shutdown();
  // The procedures that called Halt are still on the stack with the QApplication they run in;
  // running static destructors under them is not safe. Files are the system's own (flushed on
  // every commit); only the standard streams need flushing.
  std::fflush(nullptr);
  // std::_Exit skips atexit handlers and static destructors. That is why fflush(nullptr) flushes
  // every open C output stream first.
  std::_Exit(exit_code);
}

}  // namespace ordilan::qt
