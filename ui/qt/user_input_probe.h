// Real input for tests above ui/qt/ that run the program's procedures on Qt widgets, without Qt
// types: clicks and keystrokes are sent to the widgets as the window system would send them, so
// they take the same way through the widgets and the runtime as a user's. Each call returns false
// when the window has no such control (or the list no such heading).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/qt/qt_runtime.h"

namespace ordilan::qt {

// A left click in the middle of the control.
bool Click(QtRuntime& runtime, WindowId window, int control);
// A left click on the heading of column `column` (1-based) of the list.
bool ClickListHeading(QtRuntime& runtime, WindowId window, int list, int column);
// A key pressed and released (a key code of key_codes.h: letters, digits, Enter, Esc, Tab,
// Backspace, arrows, F1..F12, with Shift, Ctrl and Alt) in the control.
bool PressKey(QtRuntime& runtime, WindowId window, int control, int key_code);
// Windows-1252 text typed into the control one character at a time.
bool TypeText(QtRuntime& runtime, WindowId window, int control, std::string_view text);
// The cells of the list's rows as it shows them, in Windows-1252.
std::vector<std::vector<std::string>> ListCells(QtRuntime& runtime, WindowId window, int list);
// The control's accessible name and tooltip, in Windows-1252.
std::string AccessibleName(QtRuntime& runtime, WindowId window, int control);
std::string ToolTip(QtRuntime& runtime, WindowId window, int control);
// Whether the entry shows the characters typed (not a password's dots).
bool ShowsCharacters(QtRuntime& runtime, WindowId window, int entry);
// Whether the button shows a picture on its face: its icon gives a pixmap at the button's size.
bool ShowsIcon(QtRuntime& runtime, WindowId window, int button);

}  // namespace ordilan::qt
