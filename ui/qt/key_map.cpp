/*
 * Turns a Qt key number and its modifier flags into the runtime's key code. BaseCode finds the
 * key's own number, and KeyCodeOf then ORs in the Shift, Ctrl and Alt bits. Letters, digits and F1
 * to F12 are computed from Qt's contiguous ranges, and every other key is looked up in kKeys.
 * Keypad keys are tried against kKeyPadKeys first. A key with no number yields 0, and no modifier
 * bits are added to it.
 */
#include "ui/qt/key_map.h"

#include <QKeyEvent>
#include <array>

#include "ui/key_codes.h"

namespace ordilan::qt {
namespace {

// One row of a lookup table: a Qt key number and the runtime code it becomes, before any modifier
// bits are added.
struct KeyPair {
  int qt_key;
  int code;
};

// Keys whose code is not their character: navigation, editing, and the punctuation keys of a US
// keyboard under both of their characters (Qt names the character the key produced).
constexpr std::array kKeys{
    KeyPair{Qt::Key_Backspace, kBackspaceKey},
    KeyPair{Qt::Key_Tab, kTabKey},
    KeyPair{Qt::Key_Backtab, kTabKey},
    KeyPair{Qt::Key_Return, kEnterKey},
    KeyPair{Qt::Key_Enter, kEnterKey},
    KeyPair{Qt::Key_Escape, kEscKey},
    KeyPair{Qt::Key_Space, kSpaceKey},
    KeyPair{Qt::Key_PageUp, kPgUpKey},
    KeyPair{Qt::Key_PageDown, kPgDnKey},
    KeyPair{Qt::Key_End, kEndKey},
    KeyPair{Qt::Key_Home, kHomeKey},
    KeyPair{Qt::Key_Left, kLeftKey},
    KeyPair{Qt::Key_Up, kUpKey},
    KeyPair{Qt::Key_Right, kRightKey},
    KeyPair{Qt::Key_Down, kDownKey},
    KeyPair{Qt::Key_Insert, kInsertKey},
    KeyPair{Qt::Key_Delete, kDeleteKey},
    KeyPair{Qt::Key_Semicolon, kSemicolonKey},
    KeyPair{Qt::Key_Colon, kSemicolonKey},
    KeyPair{Qt::Key_Equal, kEqualKey},
    KeyPair{Qt::Key_Plus, kEqualKey},
    KeyPair{Qt::Key_Comma, kCommaKey},
    KeyPair{Qt::Key_Less, kCommaKey},
    KeyPair{Qt::Key_Minus, kMinusKey},
    KeyPair{Qt::Key_Underscore, kMinusKey},
    KeyPair{Qt::Key_Period, kPeriodKey},
    KeyPair{Qt::Key_Greater, kPeriodKey},
    KeyPair{Qt::Key_Slash, kSlashKey},
    KeyPair{Qt::Key_Question, kSlashKey},
    KeyPair{Qt::Key_QuoteLeft, kGraveKey},
    KeyPair{Qt::Key_AsciiTilde, kGraveKey},
    KeyPair{Qt::Key_BracketLeft, kLeftBracketKey},
    KeyPair{Qt::Key_BraceLeft, kLeftBracketKey},
    KeyPair{Qt::Key_Backslash, kBackslashKey},
    KeyPair{Qt::Key_Bar, kBackslashKey},
    KeyPair{Qt::Key_BracketRight, kRightBracketKey},
    KeyPair{Qt::Key_BraceRight, kRightBracketKey},
    KeyPair{Qt::Key_Apostrophe, kQuoteKey},
    KeyPair{Qt::Key_QuoteDbl, kQuoteKey},
    // Shifted digits of a US keyboard.
    KeyPair{Qt::Key_Exclam, k0Key + 1},
    KeyPair{Qt::Key_At, k0Key + 2},
    KeyPair{Qt::Key_NumberSign, k0Key + 3},
    KeyPair{Qt::Key_Dollar, k0Key + 4},
    KeyPair{Qt::Key_Percent, k0Key + 5},
    KeyPair{Qt::Key_AsciiCircum, k0Key + 6},
    KeyPair{Qt::Key_Ampersand, k0Key + 7},
    KeyPair{Qt::Key_Asterisk, k0Key + 8},
    KeyPair{Qt::Key_ParenLeft, k0Key + 9},
    KeyPair{Qt::Key_ParenRight, k0Key},
};

// Keys that become keypad codes only when Qt flags the event with KeypadModifier; comma maps to
// the keypad point as well as period. A keypad key absent here, such as an arrow, falls through to
// the ordinary tables.
constexpr std::array kKeyPadKeys{
    KeyPair{Qt::Key_Asterisk, kKeyPadMultiply}, KeyPair{Qt::Key_Plus, kKeyPadPlus},
    KeyPair{Qt::Key_Minus, kKeyPadMinus},       KeyPair{Qt::Key_Period, kKeyPadPoint},
    KeyPair{Qt::Key_Comma, kKeyPadPoint},       KeyPair{Qt::Key_Slash, kKeyPadSlash},
    KeyPair{Qt::Key_Enter, kEnterKey},
};

// The key's code without modifiers, or 0 when it has none. The lookups are linear scans, and the
// first matching pair wins.
int BaseCode(int qt_key, bool keypad) {
  if (keypad) {
    // Keypad digits keep their offset: keypad 5 gives kKeyPad0 + 5.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return kKeyPad0 + (qt_key - Qt::Key_0);
    for (const KeyPair& pair : kKeyPadKeys) {
      if (pair.qt_key == qt_key) return pair.code;
    }
  }
  // Example: Qt::Key_C is two past Qt::Key_A, so it gives kAKey + 2.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return kAKey + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return k0Key + (qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return kF1Key + (qt_key - Qt::Key_F1);
  for (const KeyPair& pair : kKeys) {
    if (pair.qt_key == qt_key) return pair.code;
  }
  // Modifier keys pressed alone, and keys found in no table, end here.
  return 0;
}

}  // namespace

int KeyCodeOf(int qt_key, int qt_modifiers) {
  int base = BaseCode(qt_key, (qt_modifiers & Qt::KeypadModifier) != 0);
  // No modifier bits are added to a key without a code, so Shift pressed alone stays 0 rather than
  // becoming kShiftKey.
  if (base == 0) return 0;
  int code = base;
  if (qt_modifiers & Qt::ShiftModifier) code |= kShiftKey;
  if (qt_modifiers & Qt::ControlModifier) code |= kCtrlKey;
  if (qt_modifiers & Qt::AltModifier) code |= kAltKey;
  // Qt reports Shift+Tab as Key_Backtab. The Shift bit is set even when the flags lack it, so
  // Backtab always reads as Shift plus kTabKey.
  if (qt_key == Qt::Key_Backtab) code |= kShiftKey;
  return code;
}

// The event's modifiers, KeypadModifier included, go through the same conversion as the two-number
// form.
int KeyCodeOf(const QKeyEvent& event) {
  return KeyCodeOf(event.key(), static_cast<int>(event.modifiers()));
}

}  // namespace ordilan::qt
