#pragma once
// Key codes: what KeyCode() reports for the last key or mouse button, what alert keys are
// registered with, and what PressKey() sends.
//
// A keyboard code is the key's number below (letters and digits are their upper-case character
// codes) plus the modifier bits kShiftKey, kCtrlKey and kAltKey: Ctrl+Enter is 512 + 13 = 525 and
// Ctrl+' is 512 + 222 = 734. Mouse codes are small numbers that no key uses: 1 left, 2 right,
// 3 middle button pressed; +4 for a double click (5 left double click); +128 for the button's
// release (130 right button released).
//
// Why this mouse numbering: the browse list reacts to "double click 5" and "right button released
// 130", while the window manager's start-up check names the left button 2 and its double click
// 130. One number cannot mean both "right button released" and "left double click", so the
// table follows the browse list's pair, which is consistent in itself (release = +128, double =
// +4), and the window manager's check uses the names kMouseLeft and kMouseLeftDouble.
#include <optional>
#include <string>
#include <string_view>

namespace ordilan {

inline constexpr int kShiftKey = 0x100;
inline constexpr int kCtrlKey = 0x200;
inline constexpr int kAltKey = 0x400;
inline constexpr int kKeyModifierMask = kShiftKey | kCtrlKey | kAltKey;

// Mouse.
inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseCenter = 3;
inline constexpr int kMouseDoubleOffset = 4;
inline constexpr int kMouseLeftDouble = 5;
inline constexpr int kMouseRightDouble = 6;
inline constexpr int kMouseCenterDouble = 7;
inline constexpr int kMouseReleaseOffset = 128;
inline constexpr int kMouseLeftUp = 129;
inline constexpr int kMouseRightUp = 130;
inline constexpr int kMouseCenterUp = 131;

// Keys.
inline constexpr int kBackspaceKey = 8;
inline constexpr int kTabKey = 9;
inline constexpr int kEnterKey = 13;
inline constexpr int kEscKey = 27;
inline constexpr int kSpaceKey = 32;
inline constexpr int kPgUpKey = 33;
inline constexpr int kPgDnKey = 34;
inline constexpr int kEndKey = 35;
inline constexpr int kHomeKey = 36;
inline constexpr int kLeftKey = 37;
inline constexpr int kUpKey = 38;
inline constexpr int kRightKey = 39;
inline constexpr int kDownKey = 40;
inline constexpr int kInsertKey = 45;
inline constexpr int kDeleteKey = 46;
inline constexpr int k0Key = 48;     // to 57 for 9
inline constexpr int kAKey = 65;     // to 90 for Z
inline constexpr int kKeyPad0 = 96;  // to 105 for keypad 9
inline constexpr int kKeyPadMultiply = 106;
inline constexpr int kKeyPadPlus = 107;
inline constexpr int kKeyPadMinus = 109;
inline constexpr int kKeyPadPoint = 110;
inline constexpr int kKeyPadSlash = 111;
inline constexpr int kF1Key = 112;  // to 123 for F12
inline constexpr int kSemicolonKey = 186;
inline constexpr int kEqualKey = 187;
inline constexpr int kCommaKey = 188;
inline constexpr int kMinusKey = 189;
inline constexpr int kPeriodKey = 190;
inline constexpr int kSlashKey = 191;
inline constexpr int kGraveKey = 192;
inline constexpr int kLeftBracketKey = 219;
inline constexpr int kBackslashKey = 220;
inline constexpr int kRightBracketKey = 221;
inline constexpr int kQuoteKey = 222;

inline constexpr int kCtrlEnter = kCtrlKey | kEnterKey;  // 525
inline constexpr int kCtrlQuote = kCtrlKey | kQuoteKey;  // 734

constexpr bool IsMouseKey(int code) {
  const int base = code & ~kMouseReleaseOffset;
  return code > 0 && code < 256 && base >= kMouseLeft && base <= kMouseCenterDouble &&
         base != kMouseDoubleOffset && (code < kMouseReleaseOffset || base <= kMouseCenter);
}

// "Ctrl+Enter", "F1", "A", "Shift+Ctrl+'", "MouseRightUp"; "Key(N)" for numbers without a name.
std::string KeyCodeName(int code);
// The inverse of KeyCodeName (modifier prefixes in any order, names matched without regard to
// case); a decimal number of two or more digits is taken as the code itself (a single digit is
// that digit's key). Empty for anything else.
std::optional<int> ParseKeyCodeName(std::string_view name);

// The key code of a typed character (letters give their upper-case key, Shift added for upper
// case and for the shifted punctuation of a US keyboard); nullopt for characters no key types.
std::optional<int> KeyCodeForCharacter(unsigned char c);

}  // namespace ordilan
