// What code above ui/qt/ (tests, tools) may ask of a shaped Qt window's outline without Qt
// types: the top-level window's rectangle and the outline's bounds, and whether a point or a
// control's centre lies inside the outline. Coordinates are the top-level window's own pixels.
#pragma once

#include "ui/definitions.h"
#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {

struct WindowOutline {
  Place frame;
  Place bounds;
};

WindowOutline OutlineOf(const QtRuntime& runtime, WindowId window);
bool OutlineContains(const QtRuntime& runtime, WindowId window, int x, int y);
// False when the window has no such control.
bool OutlineContainsControlCentre(const QtRuntime& runtime, WindowId window, int control);

}  // namespace ordilan::qt
