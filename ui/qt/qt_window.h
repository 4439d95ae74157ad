#pragma once
// One open window of the Qt runtime: the widgets built from its definition, its event queue and
// the state the runtime's calls read and change. QtRuntime owns its windows and forwards each
// call to the window it names; everything here runs on the UI thread.
//
// Places: a control's place is kept as the definition gives it (dialog units, relative to its
// parent control) and turned into pixels through the window font's dialog units. Controls on a
// tab lie on the tab's sheet, placed relative to the sheet, and show only while their tab is the
// selected one.
//
// The window's widget is its frame; the controls lie on a client widget inside it. A window with
// a frame (no kWindowNoFrame) that is shaped draws its own caption above the client and grows by
// its height; until then the window system frames it and the client fills the widget.
//
// Events reach the queue from the widgets (buttons, entries, lists, keys, the close button, the
// timer, resizing); Accept takes them one at a time, after the default processing of the event it
// returned before.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/control_bindings.h"
#include "ui/definitions.h"
#include "ui/qt/event_queue.h"
#include "ui/qt/font_resolver.h"
#include "ui/qt/formatted_list_cells.h"
#include "ui/window_runtime.h"

class QTabWidget;

namespace ordilan::qt {

class QtRuntime;
class ListControl;
class EntryControl;
class SurfaceMouseHook;
class CaptionStrip;

// A label's text: "&&" is a literal "&", a single "&" marks the mnemonic, which only a label
// with a buddy shows; without one the marks are dropped.
QString LabelText(std::string_view text, bool keeps_mnemonic);

struct QtControl {
  const ControlDefinition* definition = nullptr;  // points into the window's own copy
  int number = 0;
  ControlType type = ControlType::kNone;
  QPointer<QWidget> widget;
  ValueRef* value = nullptr;
  const ListRows* rows = nullptr;
  ListControl* list = nullptr;
  EntryControl* entry = nullptr;
  QTabWidget* sheet = nullptr;                // sheets
  int tab_index = -1;                         // tabs: the page's index on its sheet
  std::unique_ptr<FormattedListCells> cells;  // lists: what the list widget reads
  Place place;                                // dialog units, relative to the parent control
  std::string text;
  std::string tip;
  std::string icon;
  unsigned flags = 0;
  bool hidden = false;
  bool transparent = false;
  int thumb = 0;
  int mouse_row = 0;
  int heading_column = 0;
  std::map<int, int> alert_keys;  // slot -> key code
};

class QtWindow : public QObject {
 public:
  QtWindow(QtRuntime* runtime, WindowId id, const WindowDefinition& definition,
           const WindowBindings& bindings, QtWindow* opener);
  ~QtWindow() override;

  WindowId id() const { return id_; }
  QWidget* top() const { return top_; }
  QWidget* client() const { return client_; }
  CaptionStrip* caption() const { return caption_; }
  bool open() const { return !closed_; }
  const DialogUnits& units() const { return units_; }

  // Closes at once, without events.
  void Close();

  // ---- events (qt_window_events.cpp) ----
  Event Accept();
  void SkipDefault() { skip_default_ = true; }
  void Post(int event, int control);
  int AddHandler(int handle, int event, int control, EventHandler handler);
  bool RemoveHandler(int handle);
  void SelectControl(int control);
  int FocusedControl() const;
  void Display(int control);
  void StartAcceptAll();
  bool AcceptAllInProgress() const { return accept_all_; }
  void SetAlertKey(int control, int slot, int key_code);
  int AlertKey(int control, int slot) const;
  void PressKey(int key_code);
  void SetTimer(int hundredths);
  int timer() const { return timer_hundredths_; }
  void SetSurfaceMouseEvents(int first_event);
  void StartWindowDrag();

  // ---- controls and properties (qt_window.cpp) ----
  QtControl* Find(int control);
  const QtControl* Find(int control) const;
  std::vector<int> Controls() const;
  std::string Text(int control) const;
  void SetText(int control, std::string_view text);
  std::string ShownText(int control) const;
  void SetTip(int control, std::string_view tip);
  bool IsEnabled(int control) const;
  void SetEnabled(int control, bool enabled);
  void SetHidden(int control, bool hidden);
  bool IsVisible(int control) const;
  bool IsChecked(int control) const;
  void SetChecked(int control, bool checked);
  void SetTransparent(int control, bool transparent);
  Place PlaceOf(int control) const;
  void SetPlace(int control, const Place& place);
  int SelectedTab(int sheet) const;
  void SelectTab(int sheet, int tab);
  void SetListThumb(int list, int position);
  // The highlighted row a box of this window should leave in sight: that of the list with the
  // focus, else of the first list that shows one (global pixels); empty when there is none.
  QRect HighlightedRowRect() const;

  std::string Title() const;
  void SetTitle(std::string_view title);
  Place WindowPlace() const;
  Place FramePlace() const;
  void SetWindowPlace(const Place& place);
  void SetMinSize(Size size);
  void SetMaxSize(Size size);
  Size min_size() const { return min_size_; }
  Size max_size() const { return max_size_; }
  bool hidden() const { return window_hidden_; }
  void SetWindowHidden(bool hidden);
  void SetPixelUnits(bool pixels) { pixel_units_ = pixels; }
  void SetWindowShape(const std::vector<Point>& polygon);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building (qt_window_build.cpp).
  void Build(const WindowBindings& bindings);
  QWidget* CreateWidget(QtControl& control, QWidget* parent);
  QWidget* ParentWidgetOf(const QtControl& control);
  void PlaceWidget(QtControl& control);
  void UpdateTabVisibility(QtControl& sheet);
  void ApplyVisibility(QtControl& control);
  QRect PixelRect(const Place& place, QWidget* widget) const;
  int ToUnitsX(int pixels) const;
  int ToUnitsY(int pixels) const;
  int FromUnitsX(int units) const;
  int FromUnitsY(int units) const;
  // The frame (qt_window.cpp).
  bool HasFrame() const { return !(definition_.flags & kWindowNoFrame); }
  int CaptionPixels() const;
  void ResizeFrame(QSize client_size);
  void LayOutFrame();
  void ApplySizeLimits();
  void AddCaption();
  void RemoveCaption();
  QImage SkinImage() const;

  // Events (qt_window_events.cpp).
  void WireControl(QtControl& control);
  void ApplyDefaultProcessing();
  std::optional<Event> NextAcceptAllEvent();
  bool RunHandlers(const Event& event);
  bool HandleKeyPress(QObject* watched, QKeyEvent* event);
  bool CommitEntry(QtControl& control);
  void LeaveEntry(QtControl& control);
  void OnFocusChanged(QWidget* old_widget, QWidget* new_widget);
  QtControl* ControlOfWidget(QWidget* widget);
  QtControl* DefaultButton();
  QtControl* CancelButton();
  void ShowIfDue();
  bool HandleKeyCode(int key_code, QtControl* focused);
  // To the next (or previous) control in definition order that takes the focus.
  // `past_sheets`: a sheet hands the focus on to the controls on its tabs.
  void MoveFocus(QtControl* from, bool forward, bool past_sheets = false);

  QtRuntime* runtime_;
  WindowId id_;
  WindowDefinition definition_;
  ControlBindings bindings_;  // what the controls' `value` and `rows` point at
  QPointer<QWidget> top_;
  QWidget* client_ = nullptr;        // a child of top_
  CaptionStrip* caption_ = nullptr;  // a child of top_ while the window is shaped
  QFont font_;
  DialogUnits units_;
  std::vector<std::unique_ptr<QtControl>> controls_;  // in definition order
  WindowEventQueue queue_;
  struct Handler {
    int handle;
    int event;
    int control;
    EventHandler handler;
  };
  std::vector<Handler> handlers_;
  std::optional<Event> last_event_;
  bool skip_default_ = false;
  bool closed_ = false;
  bool closing_ = false;  // our own close: the close event is not the user's
  bool shown_once_ = false;
  bool accepted_once_ = false;
  bool activated_once_ = false;
  std::map<int, int> window_alert_keys_;  // slot -> key code
  bool window_hidden_ = false;
  bool pixel_units_ = false;
  bool accept_all_ = false;
  std::size_t accept_all_next_ = 0;
  bool accept_all_completed_ = false;
  QSize last_size_;  // of the client
  Size min_size_;
  Size max_size_;
  QTimer timer_;
  int timer_hundredths_ = 0;
  QtControl* focus_control_ = nullptr;  // the control of this window that had the focus last
  SurfaceMouseHook* surface_hook_ = nullptr;
  int surface_first_event_ = 0;
  QMetaObject::Connection focus_connection_;
};

}  // namespace ordilan::qt
