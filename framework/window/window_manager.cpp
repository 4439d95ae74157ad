/*
 * Runs one procedure's window from start to finish. Run calls Init, enters EventLoop only when
 * Init returns kLevelBenign, and always calls Kill before returning RESPONSE. EventLoop takes
 * events from the runtime one at a time and hands each to OnEvent. OnEvent gives window-level
 * events (control 0) to OnWindowEvent, then dispatches on the event code, then calls OnFieldEvent,
 * and finally forwards the event to every registered browse and file drop. Init creates the
 * BROWSES, BUTTONS and FILEDROPS vectors that AddButton, AddBrowse and AddFileDrop fill, so those
 * calls do nothing before Init; Kill releases the vectors again.
 */
#include "framework/window/window_manager.h"

#include <algorithm>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/window_resizer.h"
#include "ui/control_types.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace ordilan {

std::uint8_t WindowManager::Run() {
  if (Init() == kLevelBenign) EventLoop();
  (void)Kill();
  // When no handler set a response, the caller gets kResponseCancelled; for example, a form closed
  // at once returns 2.
  return RESPONSE != kResponseNone ? RESPONSE : std::uint8_t{kResponseCancelled};
}

Level WindowManager::Init() {
  // ORIGINALREQUEST keeps the request as it was on entry. AddToolbarTarget and the auto-number
  // undo in OnCloseEvent read it instead of REQUEST.
  ORIGINALREQUEST = REQUEST;
  BROWSES = std::make_unique<std::vector<WindowBrowse*>>();
  BUTTONS = std::make_unique<std::vector<ButtonResponse>>();
  FILEDROPS = std::make_unique<std::vector<WindowFileDrop*>>();
  // The click that opened this window is not this window's.
  const int key = runtime_.KeyCode();
  if (key == kMouseLeft || key == kMouseLeftDouble) runtime_.SetKeyCode(0);
  // These are defaults that a derived Init can overwrite after calling the base. INSERTACTION 2
  // closes the form after one insert. CANCELACTION 3 sets both bits that OnCloseEvent tests, so
  // closing an edited form asks "Save Record".
  INSERTACTION = 2;
  DELETEACTION = 2;
  CHANGEACTION = 1;
  CANCELACTION = 3;
  AUTOTOOLBAR = 1;
  AUTOREFRESH = 1;
  return kLevelBenign;
}

Level WindowManager::Kill() {
  // Kill does its work once. DEAD blocks a second call, and a manager whose Init never created
  // BROWSES returns kLevelNotify and kills nothing.
  if (DEAD != 0 || !BROWSES) return kLevelNotify;
  for (WindowBrowse* browse : *BROWSES) browse->Kill();
  BROWSES.reset();
  if (FILEDROPS) {
    for (WindowFileDrop* drop : *FILEDROPS) drop->Kill();
    FILEDROPS.reset();
  }
  BUTTONS.reset();
  HISTORY.reset();
  // The saved states are dropped; the buffers keep what the form left in them.
  if (FILES) {
    for (const SavedFileEntry& entry : *FILES) {
      // A SAVED of 0 means PrepareRequest never pushed a state for this entry, so there is nothing
      // to pop.
      if (entry.SAVED != 0) entry.FILE->PopFileState(entry.SAVED, false);
    }
    FILES.reset();
  }
  if (FileManager* file = PrimaryFile(); file != nullptr && SAVED != 0) {
    file->PopFileState(SAVED, false);
    // Clearing SAVED keeps the primary state from being popped twice.
    SAVED = 0;
  }
  if (TOOLBAR != nullptr) TOOLBAR->Kill();
  if (RESIZE != nullptr) RESIZE->Kill();
  // EventLoop tests DEAD and returns at once on a killed manager.
  DEAD = 1;
  return kLevelBenign;
}

void WindowManager::EventLoop() {
  if (DEAD != 0) return;
  LASTINSERTEDPOSITION.clear();
  // The loop stops when the runtime hands back kEventNone or when OnEvent returns kLevelFatal. A
  // kLevelNotify result asks the runtime to skip its default handling of that event.
  for (event_ = runtime_.Accept(window_); event_.code != kEventNone;
       event_ = runtime_.Accept(window_)) {
    const Level level = OnEvent();
    if (level == kLevelFatal) break;
    if (level == kLevelNotify) runtime_.SkipDefault(window_);
  }
}

Level WindowManager::OnEvent() {
  const Event event = event_;
  if (event.control == 0) {
    // A non-benign result here, such as kLevelNotify from OnCloseEvent keeping the window open,
    // returns before the code switch. Browses and file drops then never see the event.
    if (const Level level = OnWindowEvent(); level != kLevelBenign) return level;
  }
  Level level = kLevelBenign;
  switch (event.code) {
    case kEventAccepted:
      level = OnAccepted();
      break;
    case kEventRejected:
      level = OnRejected();
      break;
    case kEventSelected:
      level = OnSelected();
      break;
    case kEventNewSelection:
      level = OnNewSelection();
      break;
    case kEventAlertKey:
      // The recall happens only when a history key is set and the alert key pressed is that key.
      // It restores the focused control from the ditto history.
      if (HISTORYKEY != 0 && runtime_.KeyCode() == HISTORYKEY) {
        RestoreField(runtime_.FocusedControl(window_));
      }
      break;
    default:
      break;
  }
  if (level != kLevelBenign) return level;
  // OnFieldEvent runs only for events aimed at a control. Its result is returned only after
  // browses and drops have taken the event.
  const Level field_level = event.control != 0 ? OnFieldEvent() : kLevelBenign;
  // Registered objects may be gone when a handler above killed the manager.
  if (BROWSES) {
    for (WindowBrowse* browse : *BROWSES) browse->TakeEvent(event);
  }
  if (FILEDROPS) {
    for (WindowFileDrop* drop : *FILEDROPS) drop->TakeEvent(event);
  }
  if (AUTOREFRESH != 0 && BROWSES) {
    for (WindowBrowse* browse : *BROWSES) {
      // RefreshAll runs once for each browse that needs it, so two browses needing a refresh cause
      // two full refreshes.
      if (browse->NeedsRefresh()) RefreshAll(false);
    }
  }
  return field_level;
}

Level WindowManager::OnWindowEvent() {
  switch (event_.code) {
    case kEventOpenWindow:
      // OnOpened runs only while bit 1 is clear; a gain-focus event that arrives first may already
      // have run it.
      if ((INITED & 1) == 0) OnOpened();
      if (FIRSTFIELD != 0) runtime_.SelectControl(window_, FIRSTFIELD);
      break;
    case kEventLoseFocus:
      // The next RefreshAll reads FORCEDRESET, so regaining focus after losing it makes every
      // browse reset its ordering.
      if (RESETONGAINFOCUS != 0) FORCEDRESET = 1;
      break;
    case kEventGainFocus:
      if ((INITED & 1) != 0) {
        RefreshAll(false);
      } else {
        OnOpened();
      }
      break;
    case kEventSized:
      // The first sizing comes with the opening and needs no refresh.
      if ((INITED & 2) != 0) {
        RefreshAll(false);
      } else {
        INITED |= 2;
      }
      break;
    case kEventCompleted:
      return OnCompleted();
    case kEventCloseWindow:
    case kEventCloseDown:
      return OnCloseEvent();
    default:
      break;
  }
  return kLevelBenign;
}

void WindowManager::OnOpened() {
  RefreshAll(false);
  INITED |= 1;
}

Level WindowManager::OnAccepted() {
  const int control = event_.control;
  if (TOOLBAR != nullptr) {
    std::int32_t no_request = 0;
    // The toolbar receives every accepted control, including those the accept-all pass produces. A
    // local zero stands in when no VCRREQUEST is set.
    TOOLBAR->HandleButton(control, VCRREQUEST != nullptr ? *VCRREQUEST : no_request);
    if (control == kToolbarHistoryButton) RestoreField(runtime_.FocusedControl(window_));
  }
  if (BUTTONS) {
    for (const ButtonResponse& button : *BUTTONS) {
      if (button.CONTROL == control) {
        // The first button bound to the control decides the response. Returning kLevelNotify skips
        // the OK check below.
        CloseWithResponse(button.RESPONSE);
        return kLevelNotify;
      }
    }
  }
  if (OKCONTROL != 0 && control == OKCONTROL) SignalCompleted();
  return kLevelBenign;
}

Level WindowManager::OnNewSelection() {
  // Only sheet controls cause a refresh here.
  if (runtime_.TypeOf(window_, event_.control) == ControlType::kSheet) {
    RefreshAll(false);
    if (AUTOTOOLBAR != 0 && TOOLBAR != nullptr) TOOLBAR->ChooseTarget(0);
  }
  return kLevelBenign;
}

Level WindowManager::OnRejected() {
  // Rejected input sounds a beep, the control is redisplayed, and the focus goes back to it.
  runtime_.Beep();
  runtime_.Display(window_, event_.control);
  runtime_.SelectControl(window_, event_.control);
  return kLevelBenign;
}

void WindowManager::CloseWithResponse(std::uint8_t response) {
  RESPONSE = response;
  PostClose();
  // Cancelling also clears any toolbar navigation request that is pending.
  if (response == kResponseCancelled && TOOLBAR != nullptr && VCRREQUEST != nullptr) {
    *VCRREQUEST = 0;
  }
}

void WindowManager::PostClose() { runtime_.Post(window_, kEventCloseWindow); }

void WindowManager::RefreshAll(bool force) {
  // No refresh happens while the accept-all pass is running.
  if (runtime_.AcceptAllInProgress(window_)) return;
  const bool forced = force || FORCEDRESET != 0;
  // FORCEDRESET is used up here whatever `force` is.
  FORCEDRESET = 0;
  if (BROWSES) {
    // Every browse resets its ordering before any browse updates its window.
    for (WindowBrowse* browse : *BROWSES) browse->ResetOrdering(forced);
    for (WindowBrowse* browse : *BROWSES) browse->UpdateWindow();
  }
  if (FILEDROPS) {
    for (WindowFileDrop* drop : *FILEDROPS) drop->ResetQueue(forced);
  }
  runtime_.Display(window_);
}

void WindowManager::SyncBrowses() {
  if (!BROWSES) return;
  for (WindowBrowse* browse : *BROWSES) browse->UpdateBuffer();
}

void WindowManager::RegisterAlerts() {
  if (BROWSES) {
    for (WindowBrowse* browse : *BROWSES) browse->RegisterListKeys();
  }
  if (HISTORY) {
    for (const DittoEntry& entry : *HISTORY) {
      // Every ditto control gets the same alert slot and the same history key.
      runtime_.SetAlertKey(window_, entry.CONTROL, kHistoryAlertSlot, HISTORYKEY);
    }
  }
}

// The base version ignores its arguments and returns 0.
std::uint8_t WindowManager::CallProcedure(std::uint16_t, std::uint8_t) { return 0; }

void WindowManager::SignalCompleted() {
  // An insert or change is validated through the accept-all pass. Other requests post
  // kEventCompleted directly, which OnWindowEvent routes to OnCompleted.
  if (IsFormRequest()) {
    runtime_.StartAcceptAll(window_);
  } else {
    runtime_.Post(window_, kEventCompleted);
  }
}

void WindowManager::AddButton(int control, std::uint8_t response) {
  if (BUTTONS) BUTTONS->push_back({control, response});
}

void WindowManager::AddBrowse(WindowBrowse& browse) {
  if (!BROWSES) return;
  BROWSES->push_back(&browse);
  // For a select request, each browse is put into selecting mode as it is registered.
  if (REQUEST == kRequestSelect) browse.SetSelecting();
}

void WindowManager::AddFileDrop(WindowFileDrop& drop) {
  if (FILEDROPS) FILEDROPS->push_back(&drop);
}

void WindowManager::AddSavedFile(FileManager& file) {
  // FILES, unlike the vectors Init creates, is created by the first saved file.
  if (!FILES) FILES = std::make_unique<std::vector<SavedFileEntry>>();
  FILES->push_back({&file, 0});
}

void WindowManager::AddToolbar(WindowToolbar& toolbar) {
  TOOLBAR = &toolbar;
  toolbar.Attach(*this);
}

void WindowManager::AddToolbarTarget(WindowFormTarget& target) {
  // The target is prepared even when there is no toolbar.
  target.PrepareForForm(HISTORYKEY != 0, ORIGINALREQUEST);
  if (TOOLBAR == nullptr) return;
  TOOLBAR->RegisterFormTarget(target, -1);
  TOOLBAR->ChooseTarget(-1);
}

FileManager* WindowManager::PrimaryFile() const {
  return PRIMARY != nullptr ? PRIMARY->ME : nullptr;
}

void WindowManager::BackToFirstField() {
  runtime_.Display(window_);
  if (FIRSTFIELD != 0) runtime_.SelectControl(window_, FIRSTFIELD);
}

}  // namespace ordilan
