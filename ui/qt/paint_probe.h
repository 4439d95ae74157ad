#pragma once
// The first paint of a window, for code above ui/qt/ (benches, tests) that has no Qt types: draws
// the window once as the screen would. What its lists show: ListCells in user_input_probe.h.
#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {

// Paints `window` with all its children; nothing when it is not open.
void PaintWindowNow(const QtRuntime& runtime, WindowId window);

}  // namespace ordilan::qt
