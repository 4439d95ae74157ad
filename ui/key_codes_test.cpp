/*
 * Checks the fixed key code numbers and that names print and parse back to the same code. It also
 * covers the lenient parsing of case and raw numbers, the names that are refused, the separation
 * of mouse codes from keys, and the mapping of typed characters.
 */
#include "ui/key_codes.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

// A changed constant fails here: 525 is 0x200 + 13 and 734 is 0x200 + 222.
TEST(KeyCodes, NumbersTheFrameworkReliesOn) {
  EXPECT_EQ(kInsertKey, 45);
  EXPECT_EQ(kDeleteKey, 46);
  EXPECT_EQ(kCtrlEnter, 525);
  EXPECT_EQ(kF1Key, 112);
  EXPECT_EQ(kCtrlQuote, 734);
  EXPECT_EQ(kMouseLeftDouble, 5);
  EXPECT_EQ(kMouseRightUp, 130);
}

TEST(KeyCodes, NamesRoundTrip) {
  struct Case {
    int code;
    const char* name;
  };
  // Each name is written in the exact form KeyCodeName prints, so both directions are checked.
  // "Alt+KeyPad+" shows that a trailing "+" is taken as the key, not as a separator.
  static const Case kCases[] = {
      {kCtrlEnter, "Ctrl+Enter"},
      {kCtrlQuote, "Ctrl+'"},
      {kF1Key, "F1"},
      {kF1Key + 11, "F12"},
      {kInsertKey, "Insert"},
      {'A', "A"},
      {'7', "7"},
      {kKeyPad0 + 3, "KeyPad3"},
      {kKeyPadPlus, "KeyPad+"},
      {kMouseLeftDouble, "MouseLeftDouble"},
      {kMouseRightUp, "MouseRightUp"},
      {kShiftKey | kCtrlKey | kAltKey | 'X', "Shift+Ctrl+Alt+X"},
      {kAltKey | kKeyPadPlus, "Alt+KeyPad+"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(KeyCodeName(c.code), c.name);
    EXPECT_EQ(ParseKeyCodeName(c.name), c.code) << c.name;
  }
}

TEST(KeyCodes, ParsingIsLenientOnCaseAndAcceptsNumbers) {
  EXPECT_EQ(ParseKeyCodeName("ctrl+enter"), kCtrlEnter);
  EXPECT_EQ(ParseKeyCodeName("Alt+shift+a"), kAltKey | kShiftKey | 'A');
  EXPECT_EQ(ParseKeyCodeName("734"), kCtrlQuote);
  EXPECT_EQ(ParseKeyCodeName("x"), 'X');
}

TEST(KeyCodes, RefusesWhatNoKeyIs) {
  // "00" and "-3" parse as numbers but are not positive. "Ctrl+" keeps its trailing "+" and
  // matches no key. "Hyper+A" stops at the unknown prefix, and "F0" and "F13" fall outside F1 to
  // F12.
  for (const char* bad : {"", "00", "-3", "Hyper+A", "F13", "F0", "Ctrl+", "Ctrl+MouseLeft",
                          "KeyPad10", "Enterprise"}) {
    EXPECT_FALSE(ParseKeyCodeName(bad).has_value()) << bad;
  }
  EXPECT_EQ(KeyCodeName(0), "Key(0)");
  EXPECT_EQ(KeyCodeName(kCtrlKey | kMouseLeft), "Key(513)");
  EXPECT_EQ(KeyCodeName(200), "Key(200)");
}

TEST(KeyCodes, MouseCodesAreDistinctFromKeys) {
  for (int code : {kMouseLeft, kMouseRight, kMouseCenter, kMouseLeftDouble, kMouseRightDouble,
                   kMouseCenterDouble, kMouseLeftUp, kMouseRightUp, kMouseCenterUp}) {
    EXPECT_TRUE(IsMouseKey(code)) << code;
  }
  // 4 is the double-click offset alone, and 132 and 133 are release plus double click, which the
  // mouse numbering does not use.
  for (int code : {0, 4, 8, kBackspaceKey, kEnterKey, 132, 133, kCtrlEnter}) {
    EXPECT_FALSE(IsMouseKey(code)) << code;
  }
}

TEST(KeyCodes, TypedCharacters) {
  EXPECT_EQ(KeyCodeForCharacter('a'), 'A');
  EXPECT_EQ(KeyCodeForCharacter('A'), kShiftKey | 'A');
  EXPECT_EQ(KeyCodeForCharacter('\''), kQuoteKey);
  EXPECT_EQ(KeyCodeForCharacter('"'), kShiftKey | kQuoteKey);
  // '@' is Shift on the 2 key of a US keyboard.
  EXPECT_EQ(KeyCodeForCharacter('@'), kShiftKey | '2');
  EXPECT_EQ(KeyCodeForCharacter(' '), kSpaceKey);
  EXPECT_FALSE(KeyCodeForCharacter(0xE9).has_value());
}

}  // namespace
}  // namespace ordilan
