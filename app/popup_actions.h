#pragma once
// Actions of the main window offered twice: as an item of the list's popup (after the browse
// list's items, separated) and, where they have one, as a key anywhere in the window.
#include <span>
#include <string>
#include <vector>

#include "framework/window/popup_manager.h"
#include "ui/window_runtime.h"

namespace ordilan {

struct PopupAction {
  int action;  // the event the popup item posts (kEventUser + n)
  const char* text;
  int key;  // 0: the popup item only
};

// Adds a separator and one item per action to `popup` (none when it is null) and registers each
// key as a window-wide alert key, in slots from `first_slot` on. Returns the items' names in the
// order of `actions` (empty without a popup).
std::vector<std::string> InstallPopupActions(WindowRuntime& runtime, WindowId window,
                                             PopupManager* popup,
                                             std::span<const PopupAction> actions,
                                             int first_slot);

// The action `event` chooses, by its key or its popup item; 0 when it chooses none.
int ChosenPopupAction(const WindowRuntime& runtime, const Event& event,
                      std::span<const PopupAction> actions);

}  // namespace ordilan
