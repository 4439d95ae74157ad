#pragma once
// The scripted windowing runtime: headless and deterministic. A test (or a batch command) queues
// what the user does and how message boxes and popup menus are answered, then runs procedures
// written against WindowRuntime; the runtime records what they showed.
//
// User actions form one queue. Whichever window calls Accept when its posted events are used up
// takes the next action and turns it into events, as a user's doing would:
//   QueuePress(17)              the button gets the focus (kEventSelected when it moves) and
//                               kEventAccepted; a kControlNoFocus button leaves the focus and
//                               the text being typed where they were;
//   QueueType(6, "Acme")        the entry gets the focus, the text is typed through its picture
//                               (each refused character beeps), and the entry is left: its value
//                               goes into the variable (kEventAccepted) or is refused
//                               (kEventRejected);
//   QueueSelectRow(8, 3)        a left click on row 3: kEventNewSelection;
//   QueueClick(8, 3, kMouseRightUp) any mouse code on a row: an alert when the list registered
//                               it, else a press selects, a double click selects and accepts;
//   QueueKey(16, kCtrlQuote)    a key in a control: an alert key, an editing key of an entry,
//                               Tab/Enter/Esc, or a scroll key of an immediate list;
//   QueueScroll(8, kEventPageDown), QueueThumbDrag(8, 40)  the list's scroll bar;
//   QueueHeadingClick(8, 2)     a click on the heading of the list's column 2:
//                               kEventHeadingPressed (a list without headings fails);
//   QueueCloseWindow()          the window's close button: kEventCloseWindow;
//   QueueTimerTicks(n), QueueTimersUntilClosed(limit)  time passing for a window with a timer.
// Answers form three more queues: QueueAnswer(kButtonYes) for the next message box,
// QueueMenuChoice(2) or QueueMenuChoice("&Change") for the next popup menu,
// QueueFileChoice("/tmp/out.csv") for the next file dialog.
//
// Nothing hangs. When a window waits for an event and none is posted and no action is queued,
// when a message box or menu has no answer, or when an action does not fit the window (a control
// it lacks, an answer its box does not offer), the runtime reports a failure through the failure
// handler (a test installs one that fails the test), stops: every window's Accept returns
// kEventNone from then on, boxes answer Cancel or their default, menus 0.
//
// Geometry: one dialog unit is 2 pixels both ways; a list row and a list heading are 10 dialog
// units high. The clock does not move: timer events come only from the timer actions.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/bound_values.h"
#include "ui/entry_editor.h"
#include "ui/window_runtime.h"

namespace ordilan {

struct ShownMessageBox {
  MessageBoxRequest request;
  int answer = 0;
};

// A list as a shown window showed it: recorded at each redisplay and each move of its highlight.
struct ShownListRows {
  std::string window_title;
  int control = 0;
  std::vector<std::vector<std::string>> rows;  // cells formatted through the columns' pictures
  int selection = 0;
  ListSortMark sort_mark;
};

struct DeliveredEvent {
  WindowId window = 0;
  Event event;
};

class ScriptedRuntime : public WindowRuntime {
 public:
  explicit ScriptedRuntime(const DefinitionRegistry* definitions = &ProgramDefinitions());
  ~ScriptedRuntime() override;

  // ---- What the user does --------------------------------------------------------------------
  void QueuePress(int control);
  void QueueType(int control, std::string text);
  // Types without leaving the entry: the text stays in the editor until accepted.
  void QueueTypeWithoutAccepting(int control, std::string text);
  void QueueSelectRow(int list, int row);
  void QueueClick(int control, int row, int mouse_code);
  void QueueKey(int control, int key_code);
  void QueueScroll(int list, int scroll_event);
  void QueueThumbDrag(int list, int position);
  void QueueHeadingClick(int list, int column);
  void QueueChooseTab(int sheet, int tab);
  void QueueToggleCheck(int control);
  void QueueCloseWindow();
  // The window's new size in dialog units (kept within its minimum and maximum).
  void QueueResize(int width, int height);
  // A mouse button on the window's surface (kMouseLeft, kMouseLeftUp, kMouseRight, kMouseRightUp).
  void QueueSurfaceClick(int mouse_code);
  void QueueTimerTicks(int count);
  // Timer events for the window that takes this action until it closes; a failure after `limit`.
  void QueueTimersUntilClosed(int limit);
  // Any event, as if the window system delivered it.
  void QueueEvent(int code, int control = 0);
  // Checks that the window taking the next action has this title; a failure otherwise.
  void QueueExpectTitle(std::string title);

  // ---- Answers -------------------------------------------------------------------------------
  void QueueAnswer(int button_flag);
  void QueueMenuChoice(int item_number);  // 0: dismiss
  void QueueMenuChoice(std::string item_text);
  // The path the next file dialog returns; empty: the user cancels it.
  void QueueFileChoice(std::string path);

  // ---- What was shown --------------------------------------------------------------------------
  const std::vector<ShownMessageBox>& MessageBoxesShown() const { return boxes_; }
  const std::vector<std::string>& TitlesShown() const { return titles_; }
  const std::vector<ShownListRows>& ListRowsShown() const { return lists_shown_; }
  const std::vector<std::string>& MenusShown() const { return menus_; }
  const std::vector<FileDialogRequest>& FileDialogsShown() const { return file_dialogs_; }
  const std::vector<DeliveredEvent>& EventsDelivered() const { return delivered_; }
  int Beeps() const { return beeps_; }
  CursorKind CurrentCursor() const { return cursor_; }
  std::optional<std::pair<int, std::string>> HaltedWith() const { return halt_; }
  // These two answer for closed windows too.
  const std::vector<Point>& WindowShape(WindowId window) const;
  bool WindowDragStarted(WindowId window) const;
  // Rows the list shows (default: from its height); tests use small lists.
  void SetListVisibleRows(WindowId window, int list, int rows);
  // Actions and answers not used yet.
  std::size_t PendingActions() const { return actions_.size(); }
  std::size_t PendingAnswers() const {
    return answers_.size() + menu_answers_.size() + file_answers_.size();
  }

  // ---- Failures ------------------------------------------------------------------------------
  using FailureHandler = std::function<void(const std::string&)>;
  void SetFailureHandler(FailureHandler handler) { failure_handler_ = std::move(handler); }
  const std::vector<std::string>& Failures() const { return failures_; }
  bool Stopped() const { return stopped_; }

  // ---- WindowRuntime -------------------------------------------------------------------------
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
  void Beep() override { ++beeps_; }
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
  bool IsMaximized(WindowId) const override { return false; }
  bool IsIconized(WindowId) const override { return false; }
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
  int PopupMenu(WindowId window, std::string_view menu_text) override;
  // Answers from QueueFileChoice as the real dialog would: an open dialog returns only a file
  // that exists, a save dialog adds the default suffix to a name without an extension.
  std::string ChooseFile(const FileDialogRequest& request) override;
  void Halt(int exit_code, std::string_view message) override;
  // The clipboard is the runtime's own; OpenUrl records the URL and answers true.
  std::string ClipboardText() const override { return clipboard_; }
  void SetClipboardText(std::string_view text, bool secret) override;
  void ClearClipboard() override { SetClipboardText("", false); }
  bool OpenUrl(std::string_view url) override;
  void SetPasswordShown(WindowId window, int control, bool shown) override;

  // What the clipboard was given, in order (an empty text for each clearing), and whether it
  // was marked secret.
  struct ClipboardWrite {
    std::string text;
    bool secret = false;
  };
  const std::vector<ClipboardWrite>& ClipboardWrites() const { return clipboard_writes_; }
  // A change of the clipboard by another program.
  void SetClipboardFromOutside(std::string text) { clipboard_ = std::move(text); }
  const std::vector<std::string>& UrlsOpened() const { return urls_opened_; }
  // A password entry shows its text as one "*" per character until SetPasswordShown.
  bool PasswordShown(WindowId window, int control) const;

 private:
  struct Control;
  struct Window;
  struct Action {
    enum class Kind {
      kPress,
      kType,
      kTypeWithoutAccepting,
      kClick,
      kKey,
      kScroll,
      kThumbDrag,
      kHeadingClick,
      kChooseTab,
      kToggleCheck,
      kCloseWindow,
      kResize,
      kSurfaceClick,
      kTimerTicks,
      kTimersUntilClosed,
      kEvent,
      kExpectTitle,
    };
    Kind kind = Kind::kPress;
    int control = 0;
    int value = 0;   // row, key, event, position, tab, count or width
    int value2 = 0;  // mouse code or height
    std::string text{};
    WindowId window = 0;  // timer actions: the window they serve
  };
  struct MenuAnswer {
    int number = 0;
    std::string text;
  };

  Window* Find(WindowId window);
  const Window* Find(WindowId window) const;
  Control* Find(WindowId window, int control);
  const Control* Find(WindowId window, int control) const;
  void Fail(const std::string& message);

  // Event production (scripted_runtime_events.cpp).
  bool DefaultProcessing(Window& window);
  std::optional<Event> NextEvent(Window& window);
  std::optional<Event> NextAcceptAllEvent(Window& window);
  bool RunHandlers(Window& window, const Event& event);
  bool TakeAction(Window& window);
  void ActPress(Window& window, const Action& action);
  void ActType(Window& window, const Action& action);
  void ActClick(Window& window, const Action& action);
  void ActKey(Window& window, int control, int key_code);
  void ActScroll(Window& window, const Action& action);
  void ActHeadingClick(Window& window, const Action& action);
  bool ActTimer(Window& window, Action& action);
  void MoveFocus(Window& window, int control);
  void MoveFocusByTab(Window& window, bool backwards);
  void LeaveEntry(Window& window, Control& control, bool queue_event);
  bool CommitEntry(Window& window, Control& control);
  void LoadEditor(Control& control);
  void ShowList(const Window& window, Control& control);
  bool ActionFitsControl(Window& window, int control, const char* what);

  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_window_ = 1;
  std::deque<Action> actions_;
  std::deque<int> answers_;
  std::deque<MenuAnswer> menu_answers_;
  std::deque<std::string> file_answers_;
  std::vector<FileDialogRequest> file_dialogs_;
  std::vector<ShownMessageBox> boxes_;
  std::vector<std::string> titles_;
  std::vector<ShownListRows> lists_shown_;
  std::vector<std::string> menus_;
  std::vector<DeliveredEvent> delivered_;
  std::vector<std::string> failures_;
  FailureHandler failure_handler_;
  std::optional<std::pair<int, std::string>> halt_;
  int key_code_ = 0;
  int beeps_ = 0;
  int next_handler_ = 1;
  CursorKind cursor_ = CursorKind::kArrow;
  bool stopped_ = false;
  std::string clipboard_;
  std::vector<ClipboardWrite> clipboard_writes_;
  std::vector<std::string> urls_opened_;
};

}  // namespace ordilan
