#pragma once
// The windowing runtime: everything the framework and the application need of the window system,
// as one abstract interface. Two implementations: ScriptedRuntime (headless, driven by queued
// user actions; ui/scripted_runtime.h) and the Qt runtime (ui/qt/).
//
// Windows. OpenWindow builds a window from its definition and returns its id (never reused
// within a run; 0 when the definition is unknown or a control number repeats). The window is
// shown at its first Accept unless hidden. CloseWindow removes it at once, without events.
//
// Event loop. A procedure runs
//
//     for (Event e = rt.Accept(w); e.code != kEventNone; e = rt.Accept(w)) { ...handle e... }
//
// Accept first carries out the default processing of the event it returned last (unless
// SkipDefault was called for it), then returns the next event: posted events first, in the order
// posted, then what the user does. After the window has closed it returns kEventNone. Events, in
// the order the runtime delivers them:
//   - opening: kEventOpenWindow, kEventGainFocus, kEventSized (the first sizing, at the opening);
//   - a button pressed: kEventAccepted on it (a kControlNoFocus button takes no focus, so an
//     entry being typed in keeps its text, not yet accepted); an entry left or Enter pressed in
//     it: its text goes through the entry editor into the bound variable and kEventAccepted is
//     delivered, or kEventRejected when the text is not a value of the picture (the variable is
//     unchanged);
//   - a control getting the focus: kEventSelected; a list row or a tab chosen:
//     kEventNewSelection; the text of an immediate entry (kControlImmediate) changed by a
//     keystroke: kEventNewSelection, the variable unchanged (ShownText() tells the text so far);
//   - a registered alert key: kEventAlertKey on the focused control (KeyCode() tells the key);
//   - scrolling an immediate list: kEventScrollUp .. kEventLocate, kEventScrollDrag (ListThumb()
//     tells where the thumb was dropped); such a list does not move by itself;
//   - a click on a list's column heading: kEventHeadingPressed on the list (ListHeadingColumn()
//     tells which); the rows do not change by themselves, the caller re-sorts them and marks the
//     heading (SetListSortMark);
//   - the window's close button: kEventCloseWindow; the timer: kEventTimer; a size change:
//     kEventSized.
// Default processing: kEventCloseWindow and kEventCloseDown close the window, kEventCompleted
// ends the accept-all pass; the other events have none (a handler that keeps the window open on
// a close event calls SkipDefault).
//
// Keys with a meaning of their own (unless registered as alert keys): Tab and Shift+Tab accept
// the focused entry and move the focus; Enter on a button presses it, elsewhere it accepts the
// focused entry and then presses the button marked kControlDefault, if any (the focus stays
// where it was), else moves on like Tab; Esc accepts the focused entry, as a click elsewhere
// would, and then presses the button marked kControlStandardCancel, if any, else posts
// kEventCloseWindow; in an immediate list Up, Down,
// PgUp, PgDn, Ctrl+Home and Ctrl+End deliver the scroll events 3 to 8.
//
// Accept-all pass. StartAcceptAll makes the following Accepts deliver kEventAccepted for every
// enabled entry-like control (IsEntryLike) in definition order, each after its text went into its
// variable, and then kEventCompleted. AcceptAllInProgress is true from StartAcceptAll until the
// completed event's default processing (the next Accept after it), so it is still true while the
// completed event is handled. The pass stops early, with the flag cleared, when a control rejects
// its text (kEventRejected on it, focus there) or when the procedure calls SelectControl.
//
// Threads: every call is made on the UI thread. Controls are addressed by their definition
// numbers; a call naming a closed window or a control it does not have does nothing and returns
// the type's empty value.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control_types.h"
#include "ui/definitions.h"
#include "ui/event_codes.h"
#include "ui/file_dialog.h"
#include "ui/key_codes.h"
#include "ui/message_box.h"

namespace ordilan {

class ValueRef;
class ListRows;
class Queue;

using WindowId = int;

struct Event {
  int code = kEventNone;
  int control = 0;  // 0 for window events
  friend bool operator==(const Event&, const Event&) = default;
};

// "{code, control}", for traces and test failures. Declared beside Event so that every user of
// it prints it the same way.
std::ostream& operator<<(std::ostream& out, const Event& event);

// What a window is bound to when it opens, beyond the `use` pointers of its definition: these
// take precedence. The caller owns the variables and the rows; they must outlive the window.
struct WindowBindings {
  struct Variable {
    int control = 0;
    ValueRef* value = nullptr;
  };
  struct List {
    int control = 0;
    ListRows* rows = nullptr;  // or
    const Queue* queue = nullptr;
  };
  std::vector<Variable> variables;
  std::vector<List> lists;

  WindowBindings& Bind(int control, ValueRef* value) {
    variables.push_back({control, value});
    return *this;
  }
  // A list shows the queue's entries, one row each, its columns the queue's fields.
  WindowBindings& BindList(int control, const Queue* queue) {
    lists.push_back({control, nullptr, queue});
    return *this;
  }
  // Any other source of rows.
  WindowBindings& BindList(int control, ListRows* rows) {
    lists.push_back({control, rows, nullptr});
    return *this;
  }
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class CursorKind : int { kArrow = 0, kWait = 1 };

// Which heading of a list shows the rows' order, and in which direction.
struct ListSortMark {
  int column = 0;  // 1-based; 0: no heading shows one
  bool descending = false;
  friend bool operator==(const ListSortMark&, const ListSortMark&) = default;
};

// Registered event handlers (RegisterEventHandler) answer whether the event goes on to Accept.
enum class HandlerResult { kPassOn, kConsumed };
using EventHandler = std::function<HandlerResult(const Event&)>;

class WindowRuntime {
 public:
  explicit WindowRuntime(const DefinitionRegistry* definitions = &ProgramDefinitions())
      : definitions_(definitions) {}
  virtual ~WindowRuntime() = default;
  WindowRuntime(const WindowRuntime&) = delete;
  WindowRuntime& operator=(const WindowRuntime&) = delete;

  // ---- Windows ----------------------------------------------------------------------------
  // Opens the definition registered under `module` and `name`; 0 when there is none.
  WindowId OpenWindow(std::string_view module, std::string_view name,
                      const WindowBindings& bindings = {});
  virtual WindowId OpenDefinition(const WindowDefinition& definition,
                                  const WindowBindings& bindings = {}) = 0;
  virtual void CloseWindow(WindowId window) = 0;
  virtual bool IsOpen(WindowId window) const = 0;
  // Asks every open window to close and stops every timer (program shutdown).
  virtual void Shutdown() = 0;

  // ---- Events -----------------------------------------------------------------------------
  virtual Event Accept(WindowId window) = 0;
  // No default processing for the event Accept returned last.
  virtual void SkipDefault(WindowId window) = 0;
  // Queues an event for `window` (control 0: a window event). Posting to a window that is not
  // open does nothing.
  virtual void Post(WindowId window, int event, int control = 0) = 0;
  // Handlers run when the event is taken from the queue, before Accept returns it, in the order
  // registered; control 0 in the registration matches window events. Returns a handle for
  // UnregisterEventHandler; closing the window drops its handlers.
  virtual int RegisterEventHandler(WindowId window, int event, int control,
                                   EventHandler handler) = 0;
  virtual void UnregisterEventHandler(int handle) = 0;

  // ---- Focus, display, accept-all ---------------------------------------------------------
  // Gives `control` the focus (stops a running accept-all pass).
  virtual void SelectControl(WindowId window, int control) = 0;
  virtual int FocusedControl(WindowId window) const = 0;
  // Shows the bound variables again: an entry its variable through its picture (dropping text
  // typed but not yet accepted), a list its rows, a progress bar its value; 0 = every control.
  virtual void Display(WindowId window, int control = 0) = 0;
  virtual void StartAcceptAll(WindowId window) = 0;
  virtual bool AcceptAllInProgress(WindowId window) const = 0;

  // ---- Keys -------------------------------------------------------------------------------
  // The last key or mouse code (key_codes.h) of this thread's windows; 0 after SetKeyCode(0).
  virtual int KeyCode() const = 0;
  virtual void SetKeyCode(int code) = 0;
  // Alert keys of a control: up to 255 slots each; key 0 empties a slot. While a key is
  // registered for the focused control (or for the window, control 0), pressing it delivers
  // kEventAlertKey instead of its usual effect.
  virtual void SetAlertKey(WindowId window, int control, int slot, int key_code) = 0;
  virtual int AlertKey(WindowId window, int control, int slot) const = 0;
  // As if the user pressed `key_code` in the focused control (the toolbar's help presses F1).
  virtual void PressKey(WindowId window, int key_code) = 0;
  virtual void Beep() = 0;

  // ---- Lists ------------------------------------------------------------------------------
  // The highlighted row, 1-based; 0 none.
  virtual int ListSelection(WindowId window, int list) const = 0;
  virtual void SetListSelection(WindowId window, int list, int row) = 0;
  // Rows the list shows at its current height.
  virtual int ListVisibleRows(WindowId window, int list) const = 0;
  // Thumb position 0..100: set by the caller; after kEventScrollDrag it holds where the user
  // dropped it until the caller sets it again.
  virtual int ListThumb(WindowId window, int list) const = 0;
  virtual void SetListThumb(WindowId window, int list, int position) = 0;
  // Whether the vertical scroll bar shows.
  virtual void SetListScrollBar(WindowId window, int list, bool shown) = 0;
  // The row under the mouse at the last click on the list; 0 none.
  virtual int ListMouseRow(WindowId window, int list) const = 0;
  // The column (1-based) whose heading was clicked last (kEventHeadingPressed); 0 none.
  virtual int ListHeadingColumn(WindowId window, int list) const = 0;
  // The heading that shows the order of the rows (an arrow up for rising, down for falling);
  // column 0 takes the mark off. Set by the caller only: a click does not move it.
  virtual void SetListSortMark(WindowId window, int list, ListSortMark mark) = 0;
  virtual ListSortMark ListSortMarkOf(WindowId window, int list) const = 0;
  // Sheets: the selected tab's control number.
  virtual int SelectedTab(WindowId window, int sheet) const = 0;
  virtual void SelectTab(WindowId window, int sheet, int tab) = 0;

  // ---- Control properties -----------------------------------------------------------------
  virtual std::vector<int> Controls(WindowId window) const = 0;  // in definition order
  virtual ControlType TypeOf(WindowId window, int control) const = 0;
  virtual unsigned FlagsOf(WindowId window, int control) const = 0;  // kControl... bits
  virtual int ParentOf(WindowId window, int control) const = 0;      // 0: the window
  virtual std::string Text(WindowId window, int control) const = 0;
  virtual void SetText(WindowId window, int control, std::string_view text) = 0;
  // What the control shows now: an entry's edit text, a string's formatted value, a list's
  // highlighted row's cells joined with " | ", a progress bar's value; otherwise its text.
  virtual std::string ShownText(WindowId window, int control) const = 0;
  virtual std::string Tip(WindowId window, int control) const = 0;
  virtual void SetTip(WindowId window, int control, std::string_view tip) = 0;
  virtual bool IsEnabled(WindowId window, int control) const = 0;
  virtual void SetEnabled(WindowId window, int control, bool enabled) = 0;
  // Hidden: the control's own state. Visible: shown on screen now (not hidden, its parents
  // visible and selected, the window visible).
  virtual bool IsHidden(WindowId window, int control) const = 0;
  virtual void SetHidden(WindowId window, int control, bool hidden) = 0;
  virtual bool IsVisible(WindowId window, int control) const = 0;
  virtual bool IsChecked(WindowId window, int control) const = 0;
  virtual void SetChecked(WindowId window, int control, bool checked) = 0;
  virtual bool IsTransparent(WindowId window, int control) const = 0;
  virtual void SetTransparent(WindowId window, int control, bool transparent) = 0;
  // The picture a control shows: an image's file name, a button's icon as its definition names
  // it (whether or not the file could be read); empty for the rest.
  virtual std::string Icon(WindowId window, int control) const = 0;
  // Position and size in the window's units (dialog units unless SetPixelUnits).
  virtual Place PlaceOf(WindowId window, int control) const = 0;
  virtual void SetPlace(WindowId window, int control, const Place& place) = 0;

  // ---- Window properties ------------------------------------------------------------------
  virtual std::string Title(WindowId window) const = 0;
  virtual void SetTitle(WindowId window, std::string_view title) = 0;
  virtual Place WindowPlace(WindowId window) const = 0;
  virtual void SetWindowPlace(WindowId window, const Place& place) = 0;
  // 0 in a dimension: no limit.
  virtual void SetMinSize(WindowId window, Size size) = 0;
  virtual void SetMaxSize(WindowId window, Size size) = 0;
  virtual Size MinSize(WindowId window) const = 0;
  virtual Size MaxSize(WindowId window) const = 0;
  virtual bool IsMaximized(WindowId window) const = 0;
  virtual bool IsIconized(WindowId window) const = 0;
  virtual bool IsWindowHidden(WindowId window) const = 0;
  virtual void SetWindowHidden(WindowId window, bool hidden) = 0;
  // Geometry in pixels instead of dialog units, for this window's calls that follow.
  virtual void SetPixelUnits(WindowId window, bool pixels) = 0;
  // The window with its frame, in the window's units: its x and y are WindowPlace's, its height
  // adds the caption (kCaptionHeight dialog units) unless the definition has kWindowNoFrame.
  virtual Place FramePlace(WindowId window) const = 0;
  // Cuts the window to a polygon (winding fill, in pixels of the frame, whose top left is 0, 0);
  // an empty list restores the rectangle. A shaped window with a frame draws its own caption
  // above the client, which shows the title and drags the window.
  virtual void SetWindowShape(WindowId window, const std::vector<Point>& polygon) = 0;
  // Mouse buttons on the window's surface (not on a control) post first_event + 0 left down,
  // + 1 left up, + 2 right down, + 3 right up to the window; 0 stops it.
  virtual void SetSurfaceMouseEvents(WindowId window, int first_event) = 0;
  // Lets the user drag the window while the left button is held (after a left-down event).
  virtual void StartWindowDrag(WindowId window) = 0;
  // Moves and resizes between these two calls are shown together (the resizer's batch).
  virtual void BeginDeferredMoves(WindowId) {}
  virtual void EndDeferredMoves(WindowId) {}

  // ---- Timers, cursor -----------------------------------------------------------------------
  // kEventTimer every `hundredths` of a second while the window is open; 0 stops it.
  virtual void SetTimer(WindowId window, int hundredths) = 0;
  virtual int Timer(WindowId window) const = 0;
  // Returns the cursor it replaces, which the caller gives back to restore it.
  virtual CursorKind SetCursor(CursorKind cursor) = 0;

  // ---- Desktop services ---------------------------------------------------------------------
  // The clipboard's text in the system's Windows-1252; empty when it holds no text (or text with
  // no such form).
  virtual std::string ClipboardText() const = 0;
  // Puts `text` on the clipboard. `secret` asks clipboard managers and histories not to keep it,
  // where the desktop has a way to say so.
  virtual void SetClipboardText(std::string_view text, bool secret) = 0;
  virtual void ClearClipboard() = 0;
  // Hands `url` to the desktop's web browser; false when nothing could take it. The caller checks
  // the scheme: this opens whatever it is given.
  virtual bool OpenUrl(std::string_view url) = 0;
  // An entry marked kControlPassword: whether its characters show. Neither the focus nor the text
  // typed so far changes.
  virtual void SetPasswordShown(WindowId window, int control, bool shown) = 0;

  // ---- Message boxes, popup menus, program stop ---------------------------------------------
  // Shows the box (owned by the top window, if any) and returns the flag of the button pressed;
  // closing the box answers Cancel when it has one, else its default button.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // Shows the common file dialog (file_dialog.h), owned by the top window; the chosen path, or
  // empty when the user cancelled.
  virtual std::string ChooseFile(const FileDialogRequest& request) = 0;
  // Shows the menu (menu_text.h) at the mouse; the chosen item's number, 0 when dismissed or
  // when the text does not parse.
  virtual int PopupMenu(WindowId window, std::string_view menu_text) = 0;
  // Stops the program: shows `message` when it is not empty (the Qt runtime not when it is the
  // caption of the box the user has just closed), closes every window and ends the process with
  // `exit_code`. The scripted runtime records it and closes the windows instead, so
  // the call returns there; as for a program that has ended, nothing it is asked to show after
  // that reaches the user (boxes, menus and windows are not shown, a later Halt is not recorded).
  virtual void Halt(int exit_code, std::string_view message) = 0;

 protected:
  const DefinitionRegistry* definitions() const { return definitions_; }

 private:
  const DefinitionRegistry* definitions_;
};

// The program's runtime: set once at start-up (the Qt runtime in the program, a ScriptedRuntime
// in tests) and cleared at shutdown; nullptr when none is set. Not owned.
WindowRuntime* ProgramRuntime();
void SetProgramRuntime(WindowRuntime* runtime);

}  // namespace ordilan
