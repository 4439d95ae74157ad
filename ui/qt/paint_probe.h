#pragma once
// The first paint of a window, for code above ui/qt/ (benches, tests) that has no Qt types: draws
// the window once as the screen would and says how many rows its lists hold.
#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {

// Paints `window` with all its children; returns the rows its list controls hold (0 when the
// window is not open).
int PaintWindowNow(const QtRuntime& runtime, WindowId window);

}  // namespace ordilan::qt
