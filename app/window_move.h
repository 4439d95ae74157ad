#pragma once
// Moving a window with the keyboard, for windows without a title bar to drag: Alt+F7 (or the
// popup item "&Move window") starts it; then the arrow keys move the window by kMoveStep pixels
// (Ctrl+arrow by one pixel), Enter leaves it where it is and Esc puts it back where it was.
// While the move lasts those keys belong to it, the list's arrows included.
//
// The move is the window's own (SetWindowPlace), so it works the same with or without a window
// manager and in both runtimes.
#include <string>

#include "framework/window/popup_manager.h"
#include "ui/window_runtime.h"

namespace ordilan {

class KeyboardMove {
 public:
  static constexpr int kMoveStep = 8;
  static constexpr int kStartKey = kAltKey | (kF1Key + 6);  // Alt+F7

  explicit KeyboardMove(WindowRuntime& runtime) : runtime_(runtime) {}

  // Adds the popup item (when there is a popup) and the start key.
  void Install(WindowId window, PopupManager* popup);
  // Carries out `event` when it starts, steps or ends a move (true).
  bool TakeEvent(const Event& event);
  bool Moving() const { return moving_; }

 private:
  void Start();
  void Step(int dx, int dy);
  void Stop(bool put_back);
  // Registers (or takes off) the keys of a move in progress.
  void SetMoveKeys(bool on);

  WindowRuntime& runtime_;
  WindowId window_ = 0;
  bool moving_ = false;
  Place start_;  // in pixels
};

}  // namespace ordilan
