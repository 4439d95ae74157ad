#pragma once
// The main window procedure ("Newscreen"): the application's only top-level window. It shows the
// records of `data` in a list, inserts, changes and deletes them through the update form and
// prints the report; Exit ends the application. The window is drawn as the skin picture, cut to
// an eight-point outline when it first shows, and dragged by its surface with the left button.
//
// "&Insert" takes the browse list's path (CallProcedure(1, RequestInsert)) on the UI thread, like
// "&Change" and "&Delete": the update form never runs on a second thread, so nothing but the UI
// thread ever writes the shared record buffer.
#include <cstdint>
#include <vector>

#include "runtime/field_desc.h"
#include "ui/window_runtime.h"

namespace ordilan {

// Runs the window on ProgramRuntime() until it closes; returns its response.
std::uint8_t Newscreen();

// The user events the window's surface posts: left down, left up, right down, right up.
inline constexpr int kSurfaceLeftDown = 1024;

// One row of the list queue: the six fields in column order (20, 20, 20, 20, 20 and 50 bytes),
// MARK (BYTE) and VIEWPOSITION (STRING(1024)): 1175 bytes.
RecordLayout ListQueueLayout();

// The window's outline for a client area of `width` × `height` pixels: (0,0), (.08W,0),
// (.09W,.1H), (W,.1H), (W,H), (.02W,H), (.01W,.9H), (0,.9H), each product computed in decimal
// arithmetic and truncated to a whole pixel.
std::vector<Point> MainWindowOutline(int width, int height);

}  // namespace ordilan
