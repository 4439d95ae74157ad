/*
 * Puts each action into a popup as an item and onto a window-wide alert key, then maps an incoming
 * event back to the action it chooses. Both functions walk `actions` in the same order, so when
 * two entries could match an event, the first one wins.
 */
#include "app/popup_actions.h"

namespace ordilan {

std::vector<std::string> InstallPopupActions(WindowRuntime& runtime, WindowId window,
                                             PopupManager* popup,
                                             std::span<const PopupAction> actions,
                                             int first_slot) {
  std::vector<std::string> names;
  if (popup != nullptr) {
    popup->AddItem("-");
    for (const PopupAction& entry : actions) {
      names.push_back(popup->AddEventItem(entry.text, entry.action, 0));
    }
  }
  // Slots advance only for actions that have a key, so the keys take consecutive slots. With
  // first_slot 40 and keys on the first and third action, they take 40 and 41.
  int slot = first_slot;
  for (const PopupAction& entry : actions) {
    if (entry.key != 0) runtime.SetAlertKey(window, 0, slot++, entry.key);
  }
  return names;
}

int ChosenPopupAction(const WindowRuntime& runtime, const Event& event,
                      std::span<const PopupAction> actions) {
  for (const PopupAction& entry : actions) {
    const bool by_key =
        event.code == kEventAlertKey && entry.key != 0 && entry.key == runtime.KeyCode();
    // Items are added with 0 as their third argument. An event with an item's code but a non-zero
    // control is not taken as that item.
    const bool by_item = event.code == entry.action && event.control == 0;
    if (by_key || by_item) return entry.action;
  }
  return 0;
}

}  // namespace ordilan
