/*
 * A window runtime without a screen, for tests. It keeps windows and their controls as plain state
 * built from the definitions. The Queue methods only append scripted actions to actions_, and
 * answers for message boxes, menus and file dialogs are taken from their own queues in order. What
 * a user would have seen is recorded: list contents, titles, boxes, clipboard writes and opened
 * URLs. The first Fail sets stopped_, after which prompts get their Escape answer without
 * consuming anything. Halt closes every window, and after it no window or menu opens.
 */
#include "ui/scripted_runtime.h"

#include <filesystem>
#include <iostream>
#include <set>

#include "runtime/value_ref.h"
#include "ui/list_rows.h"
#include "ui/menu_text.h"
#include "ui/scripted_runtime_state.h"

namespace ordilan {
namespace {

// Width and height equal to kAutoSize are kept as they are because they are markers, not sizes.
Place ToPixels(Place place) {
  place.x *= kScriptedPixelsPerUnit;
  place.y *= kScriptedPixelsPerUnit;
  if (place.width != kAutoSize) place.width *= kScriptedPixelsPerUnit;
  if (place.height != kAutoSize) place.height *= kScriptedPixelsPerUnit;
  return place;
}

// Integer division drops any remainder, so a pixel value that is not a multiple of
// kScriptedPixelsPerUnit comes back smaller from SetPlace followed by PlaceOf.
Place FromPixels(Place place) {
  place.x /= kScriptedPixelsPerUnit;
  place.y /= kScriptedPixelsPerUnit;
  if (place.width != kAutoSize) place.width /= kScriptedPixelsPerUnit;
  if (place.height != kAutoSize) place.height /= kScriptedPixelsPerUnit;
  return place;
}

}  // namespace

ScriptedRuntime::ScriptedRuntime(const DefinitionRegistry* definitions)
    : WindowRuntime(definitions), failure_handler_([](const std::string& message) {
        std::cerr << "scripted runtime: " << message << '\n';
      }) {}

ScriptedRuntime::~ScriptedRuntime() = default;

void ScriptedRuntime::Fail(const std::string& message) {
  // Only the first failure is kept and reported. Later ones are dropped because the run has
  // already gone off script.
  if (stopped_) return;
  stopped_ = true;
  failures_.push_back(message);
  if (failure_handler_) failure_handler_(message);
}

// ---- Queues ---------------------------------------------------------------------------------

void ScriptedRuntime::QueuePress(int control) {
  actions_.push_back({.kind = Action::Kind::kPress, .control = control});
}
void ScriptedRuntime::QueueType(int control, std::string text) {
  actions_.push_back({.kind = Action::Kind::kType, .control = control, .text = std::move(text)});
}
void ScriptedRuntime::QueueTypeWithoutAccepting(int control, std::string text) {
  actions_.push_back(
      {.kind = Action::Kind::kTypeWithoutAccepting, .control = control, .text = std::move(text)});
}
// Selecting a row is queued as a left click on that row.
void ScriptedRuntime::QueueSelectRow(int list, int row) { QueueClick(list, row, kMouseLeft); }
void ScriptedRuntime::QueueClick(int control, int row, int mouse_code) {
  actions_.push_back(
      {.kind = Action::Kind::kClick, .control = control, .value = row, .value2 = mouse_code});
}
void ScriptedRuntime::QueueKey(int control, int key_code) {
  actions_.push_back({.kind = Action::Kind::kKey, .control = control, .value = key_code});
}
void ScriptedRuntime::QueueScroll(int list, int scroll_event) {
  actions_.push_back({.kind = Action::Kind::kScroll, .control = list, .value = scroll_event});
}
void ScriptedRuntime::QueueThumbDrag(int list, int position) {
  actions_.push_back({.kind = Action::Kind::kThumbDrag, .control = list, .value = position});
}
void ScriptedRuntime::QueueHeadingClick(int list, int column) {
  actions_.push_back({.kind = Action::Kind::kHeadingClick, .control = list, .value = column});
}
void ScriptedRuntime::QueueChooseTab(int sheet, int tab) {
  actions_.push_back({.kind = Action::Kind::kChooseTab, .control = sheet, .value = tab});
}
void ScriptedRuntime::QueueToggleCheck(int control) {
  actions_.push_back({.kind = Action::Kind::kToggleCheck, .control = control});
}
void ScriptedRuntime::QueueCloseWindow() {
  actions_.push_back({.kind = Action::Kind::kCloseWindow});
}
void ScriptedRuntime::QueueResize(int width, int height) {
  actions_.push_back({.kind = Action::Kind::kResize, .value = width, .value2 = height});
}
void ScriptedRuntime::QueueSurfaceClick(int mouse_code) {
  actions_.push_back({.kind = Action::Kind::kSurfaceClick, .value2 = mouse_code});
}
void ScriptedRuntime::QueueTimerTicks(int count) {
  // A count of zero or less queues nothing.
  if (count > 0) actions_.push_back({.kind = Action::Kind::kTimerTicks, .value = count});
}
void ScriptedRuntime::QueueTimersUntilClosed(int limit) {
  actions_.push_back({.kind = Action::Kind::kTimersUntilClosed, .value = limit});
}
void ScriptedRuntime::QueueEvent(int code, int control) {
  actions_.push_back({.kind = Action::Kind::kEvent, .control = control, .value = code});
}
void ScriptedRuntime::QueueExpectTitle(std::string title) {
  actions_.push_back({.kind = Action::Kind::kExpectTitle, .text = std::move(title)});
}
// Each answer is a button flag and is checked against the buttons offered when a box asks for it.
void ScriptedRuntime::QueueAnswer(int button_flag) { answers_.push_back(button_flag); }
void ScriptedRuntime::QueueMenuChoice(int item_number) {
  // A choice by number carries empty text.
  menu_answers_.push_back({item_number, {}});
}
void ScriptedRuntime::QueueMenuChoice(std::string item_text) {
  // A number of -1 marks a choice made by the item's text.
  menu_answers_.push_back({-1, std::move(item_text)});
}
void ScriptedRuntime::QueueFileChoice(std::string path) {
  file_answers_.push_back(std::move(path));
}

// ---- Windows --------------------------------------------------------------------------------

ScriptedRuntime::Window* ScriptedRuntime::Find(WindowId window) {
  auto found = windows_.find(window);
  // Closed windows stay in the map but are treated as absent by every lookup that goes through
  // here.
  return found == windows_.end() || found->second->closed ? nullptr : found->second.get();
}

const ScriptedRuntime::Window* ScriptedRuntime::Find(WindowId window) const {
  // The const overload reuses the non-const lookup, which changes nothing.
  return const_cast<ScriptedRuntime*>(this)->Find(window);
}

ScriptedRuntime::Control* ScriptedRuntime::Find(WindowId window, int control) {
  Window* found = Find(window);
  return found ? found->Find(control) : nullptr;
}

const ScriptedRuntime::Control* ScriptedRuntime::Find(WindowId window, int control) const {
  return const_cast<ScriptedRuntime*>(this)->Find(window, control);
}

WindowId ScriptedRuntime::OpenDefinition(const WindowDefinition& definition,
                                         const WindowBindings& bindings) {
  // After Halt no window opens, and 0 is returned like any failed open.
  if (halt_) return 0;
  std::set<int> numbers;
  for (const ControlDefinition& control : definition.controls) {
    // Control numbers must be positive and unique within the definition. Otherwise nothing is
    // created and 0 is returned.
    if (control.number <= 0 || !numbers.insert(control.number).second) return 0;
  }
  auto window = std::make_unique<Window>();
  // Ids keep increasing and are not reused, because closed windows stay in the map.
  window->id = next_window_++;
  window->definition = definition;
  window->title = definition.title;
  window->place = definition.place;
  window->hidden = false;
  // A timer is set at open only when the definition asks for one.
  if (definition.flags & kWindowTimerAtOpen) window->timer = definition.timer;
  window->bindings = ControlBindings(definition, bindings);
  for (const ControlDefinition& control_definition : definition.controls) {
    Control control;
    control.definition = control_definition;
    control.use = window->bindings.VariableOf(control_definition.number);
    control.rows = window->bindings.RowsOf(control_definition.number);
    control.text = control_definition.text;
    control.tip = control_definition.tip;
    control.place = control_definition.place;
    control.enabled = !control_definition.Has(kControlDisabled);
    control.hidden = control_definition.Has(kControlHidden);
    control.transparent = control_definition.Has(kControlTransparent);
    control.scroll_bar = control_definition.Has(kControlVScroll);
    window->controls.push_back(std::move(control));
  }
  // This pass runs after all controls exist, because a sheet looks for its tabs among them.
  for (Control& control : window->controls) {
    const ControlType type = control.definition.type;
    if (type == ControlType::kEntry || type == ControlType::kCombo || type == ControlType::kSpin ||
        type == ControlType::kString) {
      // A string control gets a picture for showing its value but no editor, because it is not
      // typed into.
      CompilePicture(control.definition.picture, control.picture);
      if (type != ControlType::kString) {
        control.editor = std::make_unique<EntryEditor>(control.picture);
        LoadEditor(control);
      }
    } else if (type == ControlType::kList) {
      ListFormat format;
      (void)ParseListFormat(control.definition.list_format, format);  // a bad format shows nothing
      control.columns = ListColumns(std::move(format), control.rows);
    } else if (type == ControlType::kCheck && control.use != nullptr) {
      // A check box starts from its bound variable: any nonzero value means checked.
      control.checked = control.use->GetLong() != 0;
    } else if (type == ControlType::kSheet) {
      // The sheet starts on its first tab in definition order.
      for (const Control& tab : window->controls) {
        if (tab.definition.type == ControlType::kTab &&
            tab.definition.parent == control.definition.number) {
          control.selected_tab = tab.definition.number;
          break;
        }
      }
    }
  }
  // Focus goes to the first control in definition order that can take it and is enabled and not
  // hidden.
  for (const Control& control : window->controls) {
    if (control.definition.TakesFocus() && control.enabled && !control.hidden) {
      window->focus = control.definition.number;
      break;
    }
  }
  const WindowId id = window->id;
  windows_.emplace(id, std::move(window));
  return id;
}

void ScriptedRuntime::CloseWindow(WindowId window) {
  // Handlers, posted events and the timer are cleared, but the window is kept for WindowShape and
  // WindowDragStarted.
  if (Window* found = Find(window)) {
    found->closed = true;
    found->handlers.clear();
    found->posted.clear();
    found->timer = 0;
  }
}

bool ScriptedRuntime::IsOpen(WindowId window) const { return Find(window) != nullptr; }

void ScriptedRuntime::Shutdown() {
  // Windows that are already closed are skipped, because Find no longer sees them.
  for (auto& [id, window] : windows_) CloseWindow(id);
}

void ScriptedRuntime::LoadEditor(Control& control) {
  if (!control.editor) return;
  // Reloading the editor from the variable discards any text typed but not accepted.
  control.editor->Load(control.use ? FormatValue(*control.use, control.picture) : std::string());
  control.typing = false;
}

void ScriptedRuntime::ShowList(const Window& window, Control& control) {
  // Lists of a window that has not been shown are not recorded.
  if (!window.shown) return;
  ShownListRows shown;
  shown.window_title = window.title;
  shown.control = control.definition.number;
  // An unbound list is recorded with no rows.
  if (control.rows) shown.rows = control.columns.AllCells(*control.rows);
  shown.selection = control.selection;
  shown.sort_mark = control.sort_mark;
  lists_shown_.push_back(std::move(shown));
}

void ScriptedRuntime::Display(WindowId window, int control) {
  Window* found = Find(window);
  if (!found) return;
  for (Control& each : found->controls) {
    // Control 0 refreshes every control of the window.
    if (control != 0 && each.definition.number != control) continue;
    if (each.editor) {
      LoadEditor(each);
    } else if (each.definition.type == ControlType::kList) {
      ShowList(*found, each);
    } else if (each.definition.type == ControlType::kCheck && each.use) {
      each.checked = each.use->GetLong() != 0;
    }
  }
}

// ---- Focus, keys, lists ---------------------------------------------------------------------

void ScriptedRuntime::SelectControl(WindowId window, int control) {
  Window* found = Find(window);
  if (!found || !found->Find(control)) return;
  // Moving the focus by code ends any accept-all pass under way.
  found->accept_all = false;
  // A control that cannot take the focus (a picture, a text, a sheet) hands it on in tab order.
  if (const ControlDefinition& chosen = found->Find(control)->definition;
      !chosen.TakesFocus() || chosen.type == ControlType::kSheet) {
    const int count = static_cast<int>(found->controls.size());
    int at = 0;
    for (int i = 0; i < count; ++i) {
      if (found->controls[i].definition.number == control) at = i;
    }
    for (int step = 1; step <= count; ++step) {
      const Control& next = found->controls[(at + step) % count];
      if (next.definition.TakesFocus() && next.definition.type != ControlType::kSheet &&
          next.enabled && !next.definition.Has(kControlSkip) &&
          IsVisible(window, next.definition.number)) {
        control = next.definition.number;
        break;
      }
    }
  }
  if (found->focus != control) {
    // Leaving a control while typing throws away the unaccepted text, and the entered control
    // shows its variable afresh.
    if (Control* left = found->Find(found->focus); left && left->typing) LoadEditor(*left);
    found->focus = control;
    if (Control* entered = found->Find(control)) LoadEditor(*entered);
  }
}

int ScriptedRuntime::FocusedControl(WindowId window) const {
  const Window* found = Find(window);
  return found ? found->focus : 0;
}

void ScriptedRuntime::StartAcceptAll(WindowId window) {
  if (Window* found = Find(window)) {
    found->accept_all = true;
    found->accept_all_next = 0;
  }
}

bool ScriptedRuntime::AcceptAllInProgress(WindowId window) const {
  const Window* found = Find(window);
  return found && found->accept_all;
}

void ScriptedRuntime::SetAlertKey(WindowId window, int control, int slot, int key_code) {
  // Slots run from 1 to 255. Control 0 means the window's own alerts, and a key code of 0 removes
  // the slot.
  if (slot < 1 || slot > 255) return;
  Window* found = Find(window);
  if (!found) return;
  std::map<int, int>* alerts = &found->alerts;
  if (control != 0) {
    Control* target = found->Find(control);
    if (!target) return;
    alerts = &target->alerts;
  }
  if (key_code == 0) {
    alerts->erase(slot);
  } else {
    (*alerts)[slot] = key_code;
  }
}

int ScriptedRuntime::AlertKey(WindowId window, int control, int slot) const {
  const Window* found = Find(window);
  if (!found) return 0;
  const std::map<int, int>* alerts = &found->alerts;
  if (control != 0) {
    const Control* target = Find(window, control);
    if (!target) return 0;
    alerts = &target->alerts;
  }
  auto key = alerts->find(slot);
  return key == alerts->end() ? 0 : key->second;
}

void ScriptedRuntime::PressKey(WindowId window, int key_code) {
  const Window* found = Find(window);
  if (!found) return;
  // Put at the front, the key comes before every scripted action already queued and goes to the
  // focused control.
  actions_.push_front({.kind = Action::Kind::kKey, .control = found->focus, .value = key_code});
}

int ScriptedRuntime::ListSelection(WindowId window, int list) const {
  const Control* control = Find(window, list);
  return control ? control->selection : 0;
}

void ScriptedRuntime::SetListSelection(WindowId window, int list, int row) {
  Window* shown = Find(window);
  Control* control = Find(window, list);
  // Negative rows count as 0, meaning no selection. An unchanged selection is neither stored nor
  // recorded again.
  if (shown == nullptr || control == nullptr || control->selection == std::max(row, 0)) return;
  control->selection = std::max(row, 0);
  // The highlight moved on the screen: that is the list as the user now sees it.
  if (control->definition.type == ControlType::kList) ShowList(*shown, *control);
}

int ScriptedRuntime::ListVisibleRows(WindowId window, int list) const {
  const Control* control = Find(window, list);
  if (!control) return 0;
  // A count set with SetListVisibleRows takes precedence over one derived from the height.
  if (control->visible_rows > 0) return control->visible_rows;
  // Otherwise one row of the height goes to the headings if the list has them. A height of 5 rows
  // with headings gives 4, and an auto height still gives at least 1.
  int height = control->place.height == kAutoSize ? 0 : control->place.height;
  if (control->columns.Format().HasHeadings()) height -= kScriptedRowHeight;
  return std::max(1, height / kScriptedRowHeight);
}

void ScriptedRuntime::SetListVisibleRows(WindowId window, int list, int rows) {
  if (Control* control = Find(window, list)) control->visible_rows = std::max(rows, 0);
}

int ScriptedRuntime::ListThumb(WindowId window, int list) const {
  const Control* control = Find(window, list);
  return control ? control->thumb : 0;
}

void ScriptedRuntime::SetListThumb(WindowId window, int list, int position) {
  // The thumb position is kept within 0 to 100.
  if (Control* control = Find(window, list)) control->thumb = std::clamp(position, 0, 100);
}

void ScriptedRuntime::SetListScrollBar(WindowId window, int list, bool shown) {
  if (Control* control = Find(window, list)) control->scroll_bar = shown;
}

int ScriptedRuntime::ListMouseRow(WindowId window, int list) const {
  const Control* control = Find(window, list);
  return control ? control->mouse_row : 0;
}

int ScriptedRuntime::ListHeadingColumn(WindowId window, int list) const {
  const Control* control = Find(window, list);
  return control ? control->heading_column : 0;
}

void ScriptedRuntime::SetListSortMark(WindowId window, int list, ListSortMark mark) {
  Control* control = Find(window, list);
  if (!control || control->definition.type != ControlType::kList) return;
  const int columns = static_cast<int>(control->columns.Format().columns.size());
  // A mark for a column outside 1 to the format's column count is replaced by an empty mark.
  control->sort_mark = mark.column >= 1 && mark.column <= columns ? mark : ListSortMark{};
}

ListSortMark ScriptedRuntime::ListSortMarkOf(WindowId window, int list) const {
  const Control* control = Find(window, list);
  return control ? control->sort_mark : ListSortMark{};
}

int ScriptedRuntime::SelectedTab(WindowId window, int sheet) const {
  const Control* control = Find(window, sheet);
  return control ? control->selected_tab : 0;
}

void ScriptedRuntime::SelectTab(WindowId window, int sheet, int tab) {
  Control* control = Find(window, sheet);
  const Control* page = Find(window, tab);
  // A tab is accepted only when its parent is this sheet; anything else is ignored.
  if (control && page && page->definition.parent == sheet) control->selected_tab = tab;
}

// ---- Control properties ---------------------------------------------------------------------

std::vector<int> ScriptedRuntime::Controls(WindowId window) const {
  std::vector<int> numbers;
  if (const Window* found = Find(window)) {
    for (const Control& control : found->controls) numbers.push_back(control.definition.number);
  }
  return numbers;
}

ControlType ScriptedRuntime::TypeOf(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found ? found->definition.type : ControlType::kNone;
}

unsigned ScriptedRuntime::FlagsOf(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found ? found->definition.flags : 0;
}

int ScriptedRuntime::ParentOf(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found ? found->definition.parent : 0;
}

std::string ScriptedRuntime::Text(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found ? found->text : std::string();
}

void ScriptedRuntime::SetText(WindowId window, int control, std::string_view text) {
  if (Control* found = Find(window, control)) found->text = std::string(text);
}

std::string ScriptedRuntime::ShownText(WindowId window, int control) const {
  const Control* found = Find(window, control);
  if (!found) return {};
  if (found->editor) {
    // A hidden password shows one '*' for each byte of the editor's text.
    if (found->definition.Has(kControlPassword) && !found->password_shown) {
      return std::string(found->editor->Text().size(), '*');
    }
    return found->editor->Text();
  }
  switch (found->definition.type) {
    case ControlType::kString:
      // Unbound strings show nothing; bound ones show the formatted value without trailing blanks.
      return found->use ? TrimBlanks(FormatValue(*found->use, found->picture)) : std::string();
    case ControlType::kProgress:
      return found->use ? std::to_string(found->use->GetLong()) : std::string("0");
    case ControlType::kList: {
      if (!found->rows) return {};
      std::string joined;
      // A list shows the selected row's cells joined with " | ".
      for (const std::string& cell : found->columns.Cells(*found->rows, found->selection)) {
        if (!joined.empty()) joined += " | ";
        joined += cell;
      }
      return joined;
    }
    default:
      return found->text;
  }
}

void ScriptedRuntime::SetClipboardText(std::string_view text, bool secret) {
  clipboard_ = std::string(text);
  // Every write is recorded with its secret flag, including writes of the same text.
  clipboard_writes_.push_back({clipboard_, secret});
}

bool ScriptedRuntime::OpenUrl(std::string_view url) {
  // The URL is only recorded, and the call always reports success.
  urls_opened_.emplace_back(url);
  return true;
}

void ScriptedRuntime::SetPasswordShown(WindowId window, int control, bool shown) {
  if (Control* found = Find(window, control)) found->password_shown = shown;
}

bool ScriptedRuntime::PasswordShown(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found != nullptr && found->password_shown;
}

std::string ScriptedRuntime::Tip(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found ? found->tip : std::string();
}

void ScriptedRuntime::SetTip(WindowId window, int control, std::string_view tip) {
  if (Control* found = Find(window, control)) found->tip = std::string(tip);
}

bool ScriptedRuntime::IsEnabled(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found && found->enabled;
}

void ScriptedRuntime::SetEnabled(WindowId window, int control, bool enabled) {
  if (Control* found = Find(window, control)) found->enabled = enabled;
}

bool ScriptedRuntime::IsHidden(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found && found->hidden;
}

void ScriptedRuntime::SetHidden(WindowId window, int control, bool hidden) {
  if (Control* found = Find(window, control)) found->hidden = hidden;
}

bool ScriptedRuntime::IsVisible(WindowId window, int control) const {
  const Window* found = Find(window);
  if (!found || found->hidden) return false;
  // Walk up the parents; a tab that is not its sheet's selected one hides what lies on it.
  int number = control;
  // The depth limit ends the walk if parents form a cycle, and the method then returns false. A
  // missing or hidden ancestor also returns false.
  for (std::size_t depth = 0; number != 0 && depth <= found->controls.size(); ++depth) {
    const Control* each = Find(window, number);
    if (!each || each->hidden) return false;
    if (each->definition.type == ControlType::kTab && each->definition.parent != 0) {
      const Control* sheet = Find(window, each->definition.parent);
      if (sheet && sheet->selected_tab != number) return false;
    }
    number = each->definition.parent;
  }
  return number == 0;
}

bool ScriptedRuntime::IsChecked(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found && found->checked;
}

void ScriptedRuntime::SetChecked(WindowId window, int control, bool checked) {
  if (Control* found = Find(window, control)) found->checked = checked;
}

bool ScriptedRuntime::IsTransparent(WindowId window, int control) const {
  const Control* found = Find(window, control);
  return found && found->transparent;
}

void ScriptedRuntime::SetTransparent(WindowId window, int control, bool transparent) {
  if (Control* found = Find(window, control)) found->transparent = transparent;
}

std::string ScriptedRuntime::Icon(WindowId window, int control) const {
  const Control* found = Find(window, control);
  if (found == nullptr) return {};
  switch (found->definition.type) {
    case ControlType::kImage:
      return found->text;
    case ControlType::kButton:
      return found->definition.icon;
    default:
      return {};
  }
}

Place ScriptedRuntime::PlaceOf(WindowId window, int control) const {
  const Window* owner = Find(window);
  const Control* found = Find(window, control);
  if (!found) return {};
  // owner is not null here, because the control was found through the same window lookup.
  return owner->pixel_units ? ToPixels(found->place) : found->place;
}

void ScriptedRuntime::SetPlace(WindowId window, int control, const Place& place) {
  Window* owner = Find(window);
  if (Control* found = Find(window, control)) {
    found->place = owner->pixel_units ? FromPixels(place) : place;
  }
}

// ---- Window properties ----------------------------------------------------------------------

std::string ScriptedRuntime::Title(WindowId window) const {
  const Window* found = Find(window);
  return found ? found->title : std::string();
}

void ScriptedRuntime::SetTitle(WindowId window, std::string_view title) {
  Window* found = Find(window);
  if (!found || found->title == title) return;
  found->title = std::string(title);
  // A title is recorded only when it changes on a window that is shown and not hidden.
  if (found->shown && !found->hidden) titles_.push_back(found->title);
}

Place ScriptedRuntime::WindowPlace(WindowId window) const {
  const Window* found = Find(window);
  if (!found) return {};
  return found->pixel_units ? ToPixels(found->place) : found->place;
}

Place ScriptedRuntime::FramePlace(WindowId window) const {
  const Window* found = Find(window);
  if (!found) return {};
  Place frame = found->place;
  // The caption height is added in units before any pixel conversion, unless the window has no
  // frame.
  if (!(found->definition.flags & kWindowNoFrame)) frame.height += kCaptionHeight;
  return found->pixel_units ? ToPixels(frame) : frame;
}

void ScriptedRuntime::SetWindowPlace(WindowId window, const Place& place) {
  Window* found = Find(window);
  if (!found) return;
  // Limits apply in units after conversion. The maximum is applied last, so it wins a conflict:
  // with a minimum width of 10 and a maximum of 8, the width is 8.
  Place units = found->pixel_units ? FromPixels(place) : place;
  if (found->min_size.width > 0) units.width = std::max(units.width, found->min_size.width);
  if (found->min_size.height > 0) units.height = std::max(units.height, found->min_size.height);
  if (found->max_size.width > 0) units.width = std::min(units.width, found->max_size.width);
  if (found->max_size.height > 0) units.height = std::min(units.height, found->max_size.height);
  found->place = units;
}

void ScriptedRuntime::SetMinSize(WindowId window, Size size) {
  if (Window* found = Find(window)) found->min_size = size;
}

void ScriptedRuntime::SetMaxSize(WindowId window, Size size) {
  if (Window* found = Find(window)) found->max_size = size;
}

Size ScriptedRuntime::MinSize(WindowId window) const {
  const Window* found = Find(window);
  return found ? found->min_size : Size{};
}

Size ScriptedRuntime::MaxSize(WindowId window) const {
  const Window* found = Find(window);
  return found ? found->max_size : Size{};
}

bool ScriptedRuntime::IsWindowHidden(WindowId window) const {
  const Window* found = Find(window);
  return found && found->hidden;
}

void ScriptedRuntime::SetWindowHidden(WindowId window, bool hidden) {
  Window* found = Find(window);
  if (!found || found->hidden == hidden) return;
  found->hidden = hidden;
  // Showing a hidden, already shown window records its title again, as it reappears on screen.
  if (!hidden && found->shown) titles_.push_back(found->title);
}

void ScriptedRuntime::SetPixelUnits(WindowId window, bool pixels) {
  if (Window* found = Find(window)) found->pixel_units = pixels;
}

void ScriptedRuntime::SetWindowShape(WindowId window, const std::vector<Point>& polygon) {
  if (Window* found = Find(window)) found->shape = polygon;
}

const std::vector<Point>& ScriptedRuntime::WindowShape(WindowId window) const {
  static const std::vector<Point> kNone;
  auto found = windows_.find(window);  // closed windows too: tests look after the loop
  return found == windows_.end() ? kNone : found->second->shape;
}

void ScriptedRuntime::SetSurfaceMouseEvents(WindowId window, int first_event) {
  if (Window* found = Find(window)) found->surface_first_event = first_event;
}

void ScriptedRuntime::StartWindowDrag(WindowId window) {
  if (Window* found = Find(window)) found->drag_started = true;
}

bool ScriptedRuntime::WindowDragStarted(WindowId window) const {
  // Closed windows are answered too, like WindowShape.
  auto found = windows_.find(window);
  return found != windows_.end() && found->second->drag_started;
}

void ScriptedRuntime::SetTimer(WindowId window, int hundredths) {
  // Negative intervals are stored as 0.
  if (Window* found = Find(window)) found->timer = std::max(hundredths, 0);
}

int ScriptedRuntime::Timer(WindowId window) const {
  const Window* found = Find(window);
  return found ? found->timer : 0;
}

CursorKind ScriptedRuntime::SetCursor(CursorKind cursor) {
  // The previous cursor is returned so a caller can restore it.
  const CursorKind previous = cursor_;
  cursor_ = cursor;
  return previous;
}

// ---- Boxes, menus, stop ---------------------------------------------------------------------

int ScriptedRuntime::ShowMessageBox(const MessageBoxRequest& request) {
  // The program has ended for the user: what its code still asks is answered as Escape would.
  if (halt_) return EscapeButton(request);
  ShownMessageBox shown{request, 0};
  // A request with no buttons offers only OK.
  const int offered = request.buttons == 0 ? kButtonOk : request.buttons;
  const int fallback = EscapeButton(request);
  // Once stopped, boxes are answered without consuming the queue but are still recorded.
  if (stopped_) {
    shown.answer = fallback;
  } else if (answers_.empty()) {
    Fail("message box \"" + request.caption + "\" (\"" + request.text + "\") has no answer queued");
    shown.answer = fallback;
  } else {
    shown.answer = answers_.front();
    answers_.pop_front();
    // A queued answer must be one of the offered buttons and have a caption. Otherwise the run
    // fails and the box gets its Escape answer.
    if ((shown.answer & offered) == 0 || ButtonCaption(shown.answer).empty()) {
      Fail("message box \"" + request.caption + "\" offers no button " +
           std::to_string(shown.answer));
      shown.answer = fallback;
    }
  }
  boxes_.push_back(shown);
  return shown.answer;
}

std::string ScriptedRuntime::ChooseFile(const FileDialogRequest& request) {
  // Every dialog is recorded, even when it is answered with nothing.
  file_dialogs_.push_back(request);
  if (stopped_) return {};
  if (file_answers_.empty()) {
    Fail("file dialog \"" + request.title + "\" has no file queued");
    return {};
  }
  std::string path = std::move(file_answers_.front());
  file_answers_.pop_front();
  // An empty queued path stands for a cancelled dialog.
  if (path.empty()) return path;
  const bool open = request.purpose == FileDialogRequest::Purpose::kOpen;
  if (open && !std::filesystem::is_regular_file(path)) {
    Fail("file dialog \"" + request.title + "\": no file " + path + " to open");
    return {};
  }
  // A save path without an extension gets the default suffix, so "out" with suffix "csv" becomes
  // "out.csv".
  if (!open && !request.default_suffix.empty() && !std::filesystem::path(path).has_extension()) {
    path += "." + request.default_suffix;
  }
  return path;
}

int ScriptedRuntime::PopupMenu(WindowId, std::string_view menu_text) {
  if (halt_) return 0;
  // Menus that are asked for after Halt are not recorded; menus asked for after a failure are.
  menus_.emplace_back(menu_text);
  MenuText menu;
  if (const MenuTextError error = ParseMenuText(menu_text, menu); !error.ok()) {
    Fail("popup menu text does not parse at " + std::to_string(error.offset) + ": " +
         error.message);
    return 0;
  }
  if (stopped_) return 0;
  if (menu_answers_.empty()) {
    Fail("popup menu \"" + std::string(menu_text) + "\" has no choice queued");
    return 0;
  }
  MenuAnswer answer = std::move(menu_answers_.front());
  menu_answers_.pop_front();
  // A choice by text is turned into its item number through the parsed menu.
  const int number = answer.number >= 0 ? answer.number : menu.FindNumber(answer.text);
  // A queued number 0 means the menu was dismissed, which returns 0 without failing.
  if (number == 0 && answer.number == 0) return 0;
  const MenuItem* item = menu.Find(number);
  // The chosen item must exist and not be greyed, as a user could not pick it otherwise.
  if (item == nullptr || item->greyed) {
    Fail("popup menu \"" + std::string(menu_text) + "\" has no item to choose for " +
         (answer.number >= 0 ? std::to_string(answer.number) : "\"" + answer.text + "\""));
    return 0;
  }
  return number;
}

void ScriptedRuntime::Halt(int exit_code, std::string_view message) {
  if (halt_) return;  // the first stop ended the program
  // The exit code and message of the first stop are kept. Closing the windows ends any loop
  // waiting on them.
  halt_ = {exit_code, std::string(message)};
  Shutdown();
}

}  // namespace ordilan
