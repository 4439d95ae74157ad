#pragma once
// Qt's keys and mouse buttons as the runtime's key codes (ui/key_codes.h): the key's number plus
// the Shift, Ctrl and Alt bits. A modifier pressed alone has no code.
class QKeyEvent;

namespace ordilan::qt {

// 0 when the key has no code of its own (Shift, Ctrl, Alt, Meta alone, or an unknown key).
int KeyCodeOf(const QKeyEvent& event);
int KeyCodeOf(int qt_key, int qt_modifiers);

}  // namespace ordilan::qt
