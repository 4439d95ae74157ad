#pragma once
// The windowing runtime on Qt 6 Widgets. Needs a QApplication; every call on the UI thread.
//
// Each open window has its own event queue; Accept runs a nested QEventLoop until its window's
// queue holds an event, so a form opened from a window (modal over it) runs its own loop inside
// the opener's. Text crosses to Qt as Windows-1252; a typed character without a Windows-1252 form
// is refused with a beep.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/window_runtime.h"

class QSocketNotifier;
class QWidget;

namespace ordilan::qt {

class QtWindow;

class QtRuntime : public WindowRuntime {
 public:
  explicit QtRuntime(const DefinitionRegistry* definitions = &ProgramDefinitions());
  ~QtRuntime() override;

  // The Qt widget of an open window (for the snapshot tool and tests); null when not open.
  QWidget* WindowWidget(WindowId window) const;
  // Captions that replace the standard message-box button texts (the environment file's list).
  void SetButtonCaptions(std::vector<std::string> captions) { captions_ = std::move(captions); }

  WindowId OpenDefinition(const WindowDefinition& definition,
                          const WindowBindings& bindings = {}) override;
  void CloseWindow(WindowId window) override;
  bool IsOpen(WindowId window) const override;
  void Shutdown() override;

  Event Accept(WindowId window) override;
  void SkipDefault(WindowId window) override;
  void Post(WindowId window, int event, int control = 0) override;
  int RegisterEventHandler(WindowId window, int event, int control, EventHandler handler) override;
  void UnregisterEventHandler(int handle) override;

  void SelectControl(WindowId window, int control) override;
  int FocusedControl(WindowId window) const override;
  void Display(WindowId window, int control = 0) override;
  void StartAcceptAll(WindowId window) override;
  bool AcceptAllInProgress(WindowId window) const override;

  int KeyCode() const override { return key_code_; }
  void SetKeyCode(int code) override { key_code_ = code; }
  void SetAlertKey(WindowId window, int control, int slot, int key_code) override;
  int AlertKey(WindowId window, int control, int slot) const override;
  void PressKey(WindowId window, int key_code) override;
  void Beep() override;

  int ListSelection(WindowId window, int list) const override;
  void SetListSelection(WindowId window, int list, int row) override;
  int ListVisibleRows(WindowId window, int list) const override;
  int ListThumb(WindowId window, int list) const override;
  void SetListThumb(WindowId window, int list, int position) override;
  void SetListScrollBar(WindowId window, int list, bool shown) override;
  int ListMouseRow(WindowId window, int list) const override;
  int ListHeadingColumn(WindowId window, int list) const override;
  void SetListSortMark(WindowId window, int list, ListSortMark mark) override;
  ListSortMark ListSortMarkOf(WindowId window, int list) const override;
  int SelectedTab(WindowId window, int sheet) const override;
  void SelectTab(WindowId window, int sheet, int tab) override;

  std::vector<int> Controls(WindowId window) const override;
  ControlType TypeOf(WindowId window, int control) const override;
  unsigned FlagsOf(WindowId window, int control) const override;
  int ParentOf(WindowId window, int control) const override;
  std::string Text(WindowId window, int control) const override;
  void SetText(WindowId window, int control, std::string_view text) override;
  std::string ShownText(WindowId window, int control) const override;
  std::string Tip(WindowId window, int control) const override;
  void SetTip(WindowId window, int control, std::string_view tip) override;
  bool IsEnabled(WindowId window, int control) const override;
  void SetEnabled(WindowId window, int control, bool enabled) override;
  bool IsHidden(WindowId window, int control) const override;
  void SetHidden(WindowId window, int control, bool hidden) override;
  bool IsVisible(WindowId window, int control) const override;
  bool IsChecked(WindowId window, int control) const override;
  void SetChecked(WindowId window, int control, bool checked) override;
  bool IsTransparent(WindowId window, int control) const override;
  void SetTransparent(WindowId window, int control, bool transparent) override;
  std::string Icon(WindowId window, int control) const override;
  Place PlaceOf(WindowId window, int control) const override;
  void SetPlace(WindowId window, int control, const Place& place) override;

  std::string Title(WindowId window) const override;
  void SetTitle(WindowId window, std::string_view title) override;
  Place WindowPlace(WindowId window) const override;
  Place FramePlace(WindowId window) const override;
  void SetWindowPlace(WindowId window, const Place& place) override;
  void SetMinSize(WindowId window, Size size) override;
  void SetMaxSize(WindowId window, Size size) override;
  Size MinSize(WindowId window) const override;
  Size MaxSize(WindowId window) const override;
  bool IsMaximized(WindowId window) const override;
  bool IsIconized(WindowId window) const override;
  bool IsWindowHidden(WindowId window) const override;
  void SetWindowHidden(WindowId window, bool hidden) override;
  void SetPixelUnits(WindowId window, bool pixels) override;
  void SetWindowShape(WindowId window, const std::vector<Point>& polygon) override;
  void SetSurfaceMouseEvents(WindowId window, int first_event) override;
  void StartWindowDrag(WindowId window) override;

  void SetTimer(WindowId window, int hundredths) override;
  int Timer(WindowId window) const override;
  CursorKind SetCursor(CursorKind cursor) override;

  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::string ChooseFile(const FileDialogRequest& request) override;  // file_dialog.cpp
  int PopupMenu(WindowId window, std::string_view menu_text) override;
  void Halt(int exit_code, std::string_view message) override;

  // Desktop services (desktop_services.cpp).
  std::string ClipboardText() const override;
  void SetClipboardText(std::string_view text, bool secret) override;
  void ClearClipboard() override;
  bool OpenUrl(std::string_view url) override;
  void SetPasswordShown(WindowId window, int control, bool shown) override;

  // Whether a termination signal is being served (every window is closing).
  bool Terminating() const { return terminating_; }

 private:
  // A termination signal arrived: every window gets a close-down, newest first, and closes even
  // when its procedure would keep it open; questions are answered as by Escape (termination_signals.h).
  void CloseAllOnTermination();
  QtWindow* Find(WindowId window) const;
  // The newest window still open: the owner of boxes and the opener of new windows.
  QtWindow* TopWindow() const;
  void ReapClosed();

  std::map<WindowId, std::unique_ptr<QtWindow>> windows_;
  std::map<int, WindowId> handler_windows_;
  WindowId next_window_ = 1;
  int next_handler_ = 1;
  int key_code_ = 0;
  int accept_depth_ = 0;
  CursorKind cursor_ = CursorKind::kArrow;
  std::vector<std::string> captions_;
  std::unique_ptr<QSocketNotifier> termination_notifier_;
  bool terminating_ = false;
  // The caption of the message box the user has just closed, until the next Accept: a Halt
  // whose message only repeats it shows no second box.
  std::string closed_box_caption_;
};

}  // namespace ordilan::qt
