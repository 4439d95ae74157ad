/*
 * Checks a table of Qt keys and modifier sets against their expected runtime codes. The cases
 * cover keypad and main-keyboard forms of the same key, Backtab, lone modifier keys and one
 * unmapped key.
 */
#include "ui/qt/key_map.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/key_codes.h"

namespace ordilan::qt {
namespace {

TEST(KeyMap, QtKeysBecomeTheRuntimesKeyCodes) {
  struct Case {
    int qt_key;
    int modifiers;
    int code;
  };
  static const Case kCases[] = {
      {Qt::Key_Insert, 0, 45},
      {Qt::Key_Delete, 0, 46},
      {Qt::Key_Return, Qt::ControlModifier, 525},
      {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 525},
      {Qt::Key_F1, 0, 112},
      {Qt::Key_F12, 0, 123},
      {Qt::Key_Apostrophe, Qt::ControlModifier, 734},
      {Qt::Key_QuoteDbl, Qt::ShiftModifier, kShiftKey | kQuoteKey},
      {Qt::Key_A, 0, 65},
      {Qt::Key_Z, Qt::ShiftModifier | Qt::AltModifier, kShiftKey | kAltKey | 90},
      {Qt::Key_5, 0, 53},
      {Qt::Key_5, Qt::KeypadModifier, 101},
      {Qt::Key_Minus, Qt::KeypadModifier, kKeyPadMinus},
      {Qt::Key_Minus, 0, kMinusKey},
      {Qt::Key_Backtab, Qt::ShiftModifier, kShiftKey | kTabKey},
      {Qt::Key_Escape, 0, kEscKey},
      {Qt::Key_PageDown, 0, kPgDnKey},
      {Qt::Key_Shift, Qt::ShiftModifier, 0},
      {Qt::Key_Control, Qt::ControlModifier, 0},
      {Qt::Key_Launch0, 0, 0},
  };
  // Each case goes through both overloads, the second through a real QKeyEvent, so the event form
  // must read the same key and modifiers; on failure the Qt key is printed in hex.
  for (const Case& c : kCases) {
    EXPECT_EQ(KeyCodeOf(c.qt_key, c.modifiers), c.code) << std::hex << c.qt_key;
    QKeyEvent event(QEvent::KeyPress, c.qt_key, Qt::KeyboardModifiers(c.modifiers));
    EXPECT_EQ(KeyCodeOf(event), c.code);
  }
}

}  // namespace
}  // namespace ordilan::qt
