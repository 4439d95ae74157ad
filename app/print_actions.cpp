#include "app/print_actions.h"

namespace ordilan {
namespace {

constexpr const char* kPrintItem = "&Print report\x85";
// The window-wide alert-key slot, clear of the list's other actions.
constexpr int kPrintKeySlot = 60;

}  // namespace

void PrintActions::Install(WindowId window) {
  window_ = window;
  if (PopupManager* popup = browse_.POPUP.get()) {
    popup->AddItem("-");
    popup->AddMimicItem(kPrintItem, kPrintItem, print_button_);
  }
  runtime_.SetAlertKey(window, 0, kPrintKeySlot, kPrintReportKey);
}

bool PrintActions::TakeEvent(const Event& event) {
  if (event.code != kEventAlertKey || runtime_.KeyCode() != kPrintReportKey) return false;
  // A button that cannot be clicked cannot be pressed by its key either.
  if (runtime_.IsEnabled(window_, print_button_) && !runtime_.IsHidden(window_, print_button_)) {
    runtime_.Post(window_, kEventAccepted, print_button_);
  } else {
    runtime_.Beep();
  }
  return true;
}

}  // namespace ordilan
