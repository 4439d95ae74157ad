/*
 * Moves a window from the keyboard. Install stores the window and registers the popup item and the
 * start alert key. TakeEvent turns either of them into Start, which saves the window's place in
 * pixels and registers the move keys. While moving_ is set, arrow keys call Step, and Enter or Esc
 * call Stop, with Esc restoring the saved place. Start does nothing until Install has stored a
 * nonzero window.
 */
#include "app/window_move.h"

#include <iterator>

namespace ordilan {
namespace {

constexpr int kMoveEvent = kEventUser + 240;
// Window-wide alert-key slots: the start key, then the keys of a move in progress.
constexpr int kStartSlot = 240;
// Ten slots follow, 241 to 250: two for each entry of kMoveKeys, then Enter and Esc, in the order
// SetMoveKeys fills them.
constexpr int kFirstMoveSlot = 241;

struct MoveKey {
  int key;
  int dx;
  int dy;
};
constexpr MoveKey kMoveKeys[] = {
    {kLeftKey, -1, 0}, {kRightKey, 1, 0}, {kUpKey, 0, -1}, {kDownKey, 0, 1},
};
constexpr int kFineModifier = kCtrlKey;

}  // namespace

void KeyboardMove::Install(WindowId window, PopupManager* popup) {
  window_ = window;
  if (popup != nullptr) (void)popup->AddEventItem("&Move window", kMoveEvent, 0);
  runtime_.SetAlertKey(window, 0, kStartSlot, kStartKey);
}

bool KeyboardMove::TakeEvent(const Event& event) {
  if (event.code == kMoveEvent && event.control == 0) {
    Start();
    return true;
  }
  if (event.code != kEventAlertKey) return false;
  const int key = runtime_.KeyCode();
  if (key == kStartKey) {
    Start();
    return true;
  }
  if (!moving_) return false;
  for (const MoveKey& move : kMoveKeys) {
    if (key == move.key) {
      Step(move.dx * kMoveStep, move.dy * kMoveStep);
      return true;
    }
    // The fine variant is the same key code with kFineModifier's bits added, and it moves 1 pixel
    // instead of kMoveStep (8).
    if (key == (move.key | kFineModifier)) {
      Step(move.dx, move.dy);
      return true;
    }
  }
  if (key == kEnterKey || key == kEscKey) {
    Stop(key == kEscKey);
    return true;
  }
  return false;
}

void KeyboardMove::Start() {
  if (moving_ || window_ == 0) return;
  // Pixel units are on only for this read, so start_ is kept in pixels; Step and Stop switch them
  // the same way around their own calls.
  runtime_.SetPixelUnits(window_, true);
  start_ = runtime_.WindowPlace(window_);
  runtime_.SetPixelUnits(window_, false);
  moving_ = true;
  SetMoveKeys(true);
}

void KeyboardMove::Step(int dx, int dy) {
  runtime_.SetPixelUnits(window_, true);
  Place place = runtime_.WindowPlace(window_);
  place.x += dx;
  place.y += dy;
  runtime_.SetWindowPlace(window_, place);
  runtime_.SetPixelUnits(window_, false);
}

void KeyboardMove::Stop(bool put_back) {
  if (put_back) {
    runtime_.SetPixelUnits(window_, true);
    runtime_.SetWindowPlace(window_, start_);
    runtime_.SetPixelUnits(window_, false);
  }
  moving_ = false;
  SetMoveKeys(false);
}

void KeyboardMove::SetMoveKeys(bool on) {
  int slot = kFirstMoveSlot;
  for (const MoveKey& move : kMoveKeys) {
    // A key of 0 clears the slot, so the same walk over the slots both registers the keys and
    // takes them off.
    runtime_.SetAlertKey(window_, 0, slot++, on ? move.key : 0);
    runtime_.SetAlertKey(window_, 0, slot++, on ? (move.key | kFineModifier) : 0);
  }
  runtime_.SetAlertKey(window_, 0, slot++, on ? kEnterKey : 0);
  runtime_.SetAlertKey(window_, 0, slot++, on ? kEscKey : 0);
}

}  // namespace ordilan
