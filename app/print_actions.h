#pragma once
// The report from the main list without reaching for the print button:
//
//   popup "&Print report…"   mimics the print button: it shows the button's picture, follows its
//   Ctrl+P                   enabled state and, like the key, presses it, so both run exactly
//                            what a click on the button runs
//
// The browse list is not told which button prints (its PRINTCONTROL): it would then add a print
// item of its own and run its own print action beside the window's.
#include "framework/browse/browse_manager.h"
#include "ui/key_codes.h"

namespace ordilan {

inline constexpr int kPrintReportKey = kCtrlKey | 'P';

class PrintActions {
 public:
  PrintActions(WindowRuntime& runtime, BrowseManager& browse, int print_button)
      : runtime_(runtime), browse_(browse), print_button_(print_button) {}

  // Adds the popup item (separated) and the key; after the browse built its popup, before the
  // list's other actions, so that the item comes first after the browse's own.
  void Install(WindowId window);
  // Presses the print button when `event` is the key (true).
  bool TakeEvent(const Event& event);

 private:
  WindowRuntime& runtime_;
  BrowseManager& browse_;
  int print_button_;
  WindowId window_ = 0;
};

}  // namespace ordilan
