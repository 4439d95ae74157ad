/*
 * Routes presses of the shared toolbar's buttons to one current target, and keeps the buttons'
 * enabled state and tips in step with that target. ToolbarManager holds the targets in LIST,
 * sorted by ID, and current_ indexes the one that HandleButton and ShowButtons reach; ChooseTarget
 * moves that index and calls Activate. Each target works through the WindowManager it received at
 * registration: Activate writes tips and then calls ShowButtons, which enables or disables
 * buttons, and OnButton posts events or keys to the window. Tip and enable changes are dropped
 * while the target's window is not open.
 */
#include "framework/window/toolbar_manager.h"

#include <algorithm>

#include "framework/window/window_manager.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace ordilan {
// ---- ToolbarTarget ------------------------------------------------------------------------------

bool ToolbarTarget::Attached() const { return window_ != nullptr && window_->Window() != 0; }

// Each tip goes to its toolbar button by control number; buttons not in the list keep whatever tip
// they had.
void ToolbarTarget::ApplyTips(const std::vector<Tip>& tips) {
  if (!Attached()) return;
  for (const Tip& tip : tips) window_->Runtime().SetTip(window_->Window(), tip.button, tip.text);
}

void ToolbarTarget::SetButtonEnabled(int button, bool enabled) {
  if (Attached()) window_->Runtime().SetEnabled(window_->Window(), button, enabled);
}

// Inclusive on both ends: (2004, 2009) touches six buttons, and a first past last touches none.
void ToolbarTarget::SetButtonsEnabled(int first, int last, bool enabled) {
  for (int button = first; button <= last; ++button) SetButtonEnabled(button, enabled);
}

// A control number of 0 means the window has no such control, so the button is disabled rather
// than left as it was.
void ToolbarTarget::FollowControl(int button, int control) {
  if (!Attached()) return;
  SetButtonEnabled(button,
                   control != 0 && window_->Runtime().IsEnabled(window_->Window(), control));
}

// Base handling shared by both targets: Insert, Change and Delete become an accepted event on the
// window's own button for that job, and Help becomes an F1 key press. Any other number, or a job
// whose control is 0, does nothing, and the navigation request is never touched.
void ToolbarTarget::OnButton(int button, std::int32_t&, WindowManager& window) {
  WindowRuntime& runtime = window.Runtime();
  const auto press = [&](int control) {
    if (control != 0) runtime.Post(window.Window(), kEventAccepted, control);
  };
  switch (button) {
    case kToolbarInsert:
      press(INSERTBUTTON);
      break;
    case kToolbarChange:
      press(CHANGEBUTTON);
      break;
    case kToolbarDelete:
      press(DELETEBUTTON);
      break;
    case kToolbarHelp:
      runtime.PressKey(window.Window(), kF1Key);
      break;
    default:
      break;
  }
}

// ---- BrowseToolbarTarget ------------------------------------------------------------------------

void BrowseToolbarTarget::ShowButtons() {
  // History has no use in a browse, so it goes off whatever its earlier state; the scroll, page
  // and locate buttons 2004 to 2010 are switched on.
  SetButtonEnabled(kToolbarHistory, false);
  SetButtonsEnabled(kToolbarBottom, kToolbarLocate, true);
  // The remaining five mirror the browse's own buttons, so a disabled Delete on the window also
  // disables the toolbar's Delete.
  FollowControl(kToolbarHelp, HELPBUTTON);
  FollowControl(kToolbarInsert, INSERTBUTTON);
  FollowControl(kToolbarChange, CHANGEBUTTON);
  FollowControl(kToolbarDelete, DELETEBUTTON);
  FollowControl(kToolbarSelect, SELECTBUTTON);
}

void BrowseToolbarTarget::Activate() {
  static const std::vector<Tip> kTips = {
      {kToolbarBottom, "Go to the Last Page"},   {kToolbarTop, "Go to the First Page"},
      {kToolbarPageDown, "Go to the Next Page"}, {kToolbarPageUp, "Go to the Prior Page"},
      {kToolbarDown, "Go to the Next Record"},   {kToolbarUp, "Go to the Prior Record"},
      {kToolbarInsert, "Insert a new Record"}};
  ApplyTips(kTips);
  ShowButtons();
}

// Used by ChooseTarget(0): a browse claims the toolbar only when its list is visible, so of lists
// on different tab pages only the shown one qualifies.
bool BrowseToolbarTarget::TryActivate() {
  if (!Attached() || BROWSE == nullptr) return false;
  if (!window_->Runtime().IsVisible(window_->Window(), BROWSE->ListControl())) return false;
  Activate();
  return true;
}

void BrowseToolbarTarget::OnButton(int button, std::int32_t& navigation_request,
                                   WindowManager& window) {
  static constexpr std::pair<int, int> kListEvents[] = {
      {kToolbarBottom, kEventScrollBottom}, {kToolbarTop, kEventScrollTop},
      {kToolbarPageDown, kEventPageDown},   {kToolbarPageUp, kEventPageUp},
      {kToolbarDown, kEventScrollDown},     {kToolbarUp, kEventScrollUp},
      {kToolbarLocate, kEventLocate}};
  // Select takes the row without going through SELECTBUTTON: the browses are synced, the response
  // is set to completed and the window is asked to close.
  if (button == kToolbarSelect) {
    window.SyncBrowses();
    window.RESPONSE = kResponseCompleted;
    window.Runtime().Post(window.Window(), kEventCloseWindow);
    return;
  }
  // A navigation button becomes the matching list event on the browse's list; with no BROWSE it is
  // swallowed rather than passed to the base handling.
  for (const auto& [toolbar_button, list_event] : kListEvents) {
    if (button == toolbar_button) {
      if (BROWSE != nullptr)
        window.Runtime().Post(window.Window(), list_event, BROWSE->ListControl());
      return;
    }
  }
  ToolbarTarget::OnButton(button, navigation_request, window);
}

// ---- FormToolbarTarget --------------------------------------------------------------------------

void FormToolbarTarget::ShowButtons() {
  // Insert keeps only Insert and Down, both meaning save and add another, among the job and
  // navigation buttons; History and Help are settled below.
  if (REQUEST == kRequestInsert) {
    SetButtonsEnabled(kToolbarChange, kToolbarUp, false);
    SetButtonsEnabled(kToolbarLocate, kToolbarLocate, false);
    SetButtonEnabled(kToolbarDown, true);
    SetButtonEnabled(kToolbarInsert, true);
  } else if (REQUEST == kRequestChange) {
    // Locate has no meaning on a form.
    SetButtonsEnabled(kToolbarChange, kToolbarSelect, false);
    SetButtonEnabled(kToolbarLocate, false);
    SetButtonsEnabled(kToolbarBottom, kToolbarUp, true);
    SetButtonEnabled(kToolbarInsert, true);
  } else {
    // Any other request disables 2000 to 2011 and leaves Help as it was.
    SetButtonsEnabled(kToolbarInsert, kToolbarHistory, false);
  }
  if (REQUEST == kRequestInsert || REQUEST == kRequestChange) {
    FollowControl(kToolbarHelp, HELPBUTTON);
    // History is offered only when PrepareForForm reported a history record.
    SetButtonEnabled(kToolbarHistory, HISTORY != 0);
  }
  // Each of the thirteen buttons is passed to Display, which needs an open window.
  if (!Attached()) return;
  for (int button = kToolbarInsert; button <= kToolbarHelp; ++button) {
    window_->Runtime().Display(window_->Window(), button);
  }
}

void FormToolbarTarget::Activate() {
  static const std::vector<Tip> kChangeTips = {
      {kToolbarBottom, "Save changes and go to last record"},
      {kToolbarTop, "Save changes and go to first record"},
      {kToolbarPageDown, "Save changes and page down to record"},
      {kToolbarPageUp, "Save changes and page up to record"},
      {kToolbarDown, "Save changes and go to next record"},
      {kToolbarUp, "Save changes and go to previous record"},
      {kToolbarInsert, "Save this record and add a new one"}};
  static const std::vector<Tip> kInsertTips = {{kToolbarInsert, "Save record and add another"},
                                               {kToolbarDown, "Save record and add another"}};
  // Requests other than insert and change set no tips, so the buttons keep their earlier text.
  if (REQUEST == kRequestInsert) ApplyTips(kInsertTips);
  if (REQUEST == kRequestChange) ApplyTips(kChangeTips);
  ShowButtons();
}

// A form always accepts, so in ChooseTarget(0) it becomes current over any browse with a lower ID.
bool FormToolbarTarget::TryActivate() {
  Activate();
  return true;
}

void FormToolbarTarget::OnButton(int button, std::int32_t& navigation_request,
                                 WindowManager& window) {
  // Insert and the six navigation buttons 2004 to 2009 save the form: the button is left as the
  // navigation request, and the window is signalled completed. Change, Delete, Select, Locate and
  // History fall to the base handling, where only Change and Delete with a window control set do
  // anything.
  const bool saves = button == kToolbarInsert || (button >= kToolbarBottom && button <= kToolbarUp);
  if (!saves) {
    ToolbarTarget::OnButton(button, navigation_request, window);
    return;
  }
  navigation_request = button;
  window.SignalCompleted();
}

// Records what ShowButtons and Activate read: whether a history record exists, and the procedure's
// request.
void FormToolbarTarget::PrepareForForm(bool has_history, std::uint8_t request) {
  HISTORY = has_history ? 1 : 0;
  REQUEST = request;
}

// ---- ToolbarManager -----------------------------------------------------------------------------

void ToolbarManager::Init() {
  // A fresh, empty list: earlier registrations are dropped and nothing is current.
  LIST = std::make_unique<std::vector<ToolbarListEntry>>();
  current_ = 0;
}

// Attaching runs Init, so targets registered before the attach are forgotten and must be
// registered again afterwards.
void ToolbarManager::Attach(WindowManager& window) {
  window_ = &window;
  Init();
}

void ToolbarManager::RegisterTarget(ToolbarTarget& target, std::int32_t id) {
  // After Kill the list is recreated on demand.
  if (!LIST) Init();
  target.CONTROL = id;
  // The target gets the window recorded by Attach; before Attach this is nullptr, and the target's
  // tip and enable calls then do nothing.
  target.SetWindowManager(window_);
  // upper_bound places the new entry after any with an equal ID, keeping LIST ascending:
  // registering 2 into IDs [1, 3] gives position 1, so current_ becomes 1 and the list becomes [1,
  // 2, 3].
  const auto at = std::upper_bound(
      LIST->begin(), LIST->end(), id,
      [](std::int32_t key, const ToolbarListEntry& entry) { return key < entry.ID; });
  // As a queue's add does, the entry just added becomes the current one.
  current_ = static_cast<std::size_t>(at - LIST->begin());
  LIST->insert(at, {id, &target});
}

void ToolbarManager::RegisterFormTarget(WindowFormTarget& target, int id) {
  // A form target that is not also a ToolbarTarget is ignored.
  if (auto* toolbar_target = dynamic_cast<ToolbarTarget*>(&target)) {
    RegisterTarget(*toolbar_target, id);
  }
}

void ToolbarManager::ChooseTarget(int id) {
  if (!LIST) return;
  // A nonzero ID selects and activates the first entry with that ID; an unknown ID changes
  // nothing.
  if (id != 0) {
    for (std::size_t i = 0; i < LIST->size(); ++i) {
      if ((*LIST)[i].ID == id) {
        current_ = i;
        (*LIST)[i].ITEM->Activate();
        return;
      }
    }
    return;
  }
  // ID 0 asks every target, in ID order, to activate itself. Each one that accepts becomes
  // current, so the last to accept wins and its buttons are the ones left shown; if none accepts,
  // current_ stays as it was.
  for (std::size_t i = 0; i < LIST->size(); ++i) {
    if ((*LIST)[i].ITEM->TryActivate()) current_ = i;
  }
}

ToolbarTarget* ToolbarManager::Current() const {
  // On an empty list index 0 is out of range, so there is no current target until one is
  // registered.
  return LIST && current_ < LIST->size() ? (*LIST)[current_].ITEM : nullptr;
}

void ToolbarManager::ShowButtons() {
  if (ToolbarTarget* current = Current()) current->ShowButtons();
}

void ToolbarManager::Kill() {
  // The targets are not owned; only the list of pointers is released.
  LIST.reset();
  current_ = 0;
}

// Presses do nothing without a current target or before Attach.
void ToolbarManager::HandleButton(int control, std::int32_t& navigation_request) {
  ToolbarTarget* current = Current();
  if (current != nullptr && window_ != nullptr)
    current->OnButton(control, navigation_request, *window_);
}

}  // namespace ordilan
