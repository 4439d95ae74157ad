/*
 * Converts key codes to readable names and back, and maps typed characters to key codes.
 * KeyCodeName splits a code into modifier bits and a base. It names the base through BaseKeyName
 * and puts the set modifiers in front in the fixed order Shift, Ctrl, Alt. ParseKeyCodeName peels
 * known modifier prefixes off the front and hands the rest to ParseBaseKey. Both directions read
 * the same kNamedKeys and kModifiers tables, so a name added to a table is both printed and
 * accepted. Mouse codes are always named bare and never take modifiers.
 */
#include "ui/key_codes.h"

#include <array>
#include <cctype>
#include <charconv>

namespace ordilan {
namespace {

// One entry of the name table; the name is printed as written and matched without regard to case
// when parsing.
struct NamedKey {
  int code;
  std::string_view name;
};

// Names of the codes that are not a plain letter, digit or function key.
constexpr std::array kNamedKeys{
    NamedKey{kMouseLeft, "MouseLeft"},
    NamedKey{kMouseRight, "MouseRight"},
    NamedKey{kMouseCenter, "MouseCenter"},
    NamedKey{kMouseLeftDouble, "MouseLeftDouble"},
    NamedKey{kMouseRightDouble, "MouseRightDouble"},
    NamedKey{kMouseCenterDouble, "MouseCenterDouble"},
    NamedKey{kMouseLeftUp, "MouseLeftUp"},
    NamedKey{kMouseRightUp, "MouseRightUp"},
    NamedKey{kMouseCenterUp, "MouseCenterUp"},
    NamedKey{kBackspaceKey, "Backspace"},
    NamedKey{kTabKey, "Tab"},
    NamedKey{kEnterKey, "Enter"},
    NamedKey{kEscKey, "Esc"},
    NamedKey{kSpaceKey, "Space"},
    NamedKey{kPgUpKey, "PgUp"},
    NamedKey{kPgDnKey, "PgDn"},
    NamedKey{kEndKey, "End"},
    NamedKey{kHomeKey, "Home"},
    NamedKey{kLeftKey, "Left"},
    NamedKey{kUpKey, "Up"},
    NamedKey{kRightKey, "Right"},
    NamedKey{kDownKey, "Down"},
    NamedKey{kInsertKey, "Insert"},
    NamedKey{kDeleteKey, "Delete"},
    NamedKey{kKeyPadMultiply, "KeyPad*"},
    NamedKey{kKeyPadPlus, "KeyPad+"},
    NamedKey{kKeyPadMinus, "KeyPad-"},
    NamedKey{kKeyPadPoint, "KeyPad."},
    NamedKey{kKeyPadSlash, "KeyPad/"},
    NamedKey{kSemicolonKey, ";"},
    NamedKey{kEqualKey, "="},
    NamedKey{kCommaKey, ","},
    NamedKey{kMinusKey, "-"},
    NamedKey{kPeriodKey, "."},
    NamedKey{kSlashKey, "/"},
    NamedKey{kGraveKey, "`"},
    NamedKey{kLeftBracketKey, "["},
    NamedKey{kBackslashKey, "\\"},
    NamedKey{kRightBracketKey, "]"},
    NamedKey{kQuoteKey, "'"},
};

struct Modifier {
  int bit;
  std::string_view name;
};
// This order is the order KeyCodeName writes the prefixes in, so "Alt+shift+a" parses to the code
// that prints as "Shift+Alt+A".
constexpr std::array kModifiers{Modifier{kShiftKey, "Shift"}, Modifier{kCtrlKey, "Ctrl"},
                                Modifier{kAltKey, "Alt"}};

// Compares byte by byte after tolower on the unsigned char value. Strings of different length
// never match, so "Enterprise" does not match "Enter".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Returns an empty string for a base with no name, which KeyCodeName turns into "Key(N)". The
// table is searched first. Then come the digit and letter ranges, named by their own character (65
// gives "A"), the keypad digits (99 gives "KeyPad3") and F1 to F12 (123 gives "F12").
std::string BaseKeyName(int base) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.code == base) return std::string(key.name);
  }
  if ((base >= k0Key && base <= k0Key + 9) || (base >= kAKey && base <= kAKey + 25)) {
    return std::string(1, static_cast<char>(base));
  }
  if (base >= kKeyPad0 && base <= kKeyPad0 + 9) return "KeyPad" + std::to_string(base - kKeyPad0);
  if (base >= kF1Key && base <= kF1Key + 11) return "F" + std::to_string(base - kF1Key + 1);
  return {};
}

// Tries the table first, so one-character names such as ";" or "=" and "KeyPad+" are taken before
// the digit, letter and numbered rules. A lone letter is folded to upper case: "x" gives 88.
std::optional<int> ParseBaseKey(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (EqualsIgnoringCase(key.name, name)) return key.code;
  }
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isdigit(c)) return c;
    if (std::isalpha(c)) return std::toupper(c);
  }
  // Accepts only the prefix, in any case, followed by nothing but decimal digits; "F" alone, "F1x"
  // and "F+1" fail. from_chars accepts a leading minus, so it is the range checks below that
  // reject "F-1".
  auto number_after = [&](std::string_view prefix) -> std::optional<int> {
    if (name.size() <= prefix.size() ||
        !EqualsIgnoringCase(name.substr(0, prefix.size()), prefix)) {
      return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size());
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  // "KeyPad10" parses to 10 and is refused by the range; it does not start with "F" either, so it
  // ends as nullopt.
  if (auto n = number_after("KeyPad"); n && *n >= 0 && *n <= 9) return kKeyPad0 + *n;
  if (auto n = number_after("F"); n && *n >= 1 && *n <= 12) return kF1Key + *n - 1;
  return std::nullopt;
}

}  // namespace

std::string KeyCodeName(int code) {
  // Mouse codes skip the modifier handling and are named bare.
  if (IsMouseKey(code)) return BaseKeyName(code);
  std::string name;
  // Clearing the modifier bits leaves the base: 734 & ~0x700 is 222, the quote key.
  const int base = code & ~kKeyModifierMask;
  std::string base_name = code > 0 ? BaseKeyName(base) : std::string();
  // A modifier bit on a mouse base is not a mouse code; 513 is Ctrl plus the left button. Such a
  // code is printed as a number rather than "Ctrl+MouseLeft", a name ParseKeyCodeName would
  // refuse.
  if (base_name.empty() || IsMouseKey(base)) return "Key(" + std::to_string(code) + ")";
  for (const Modifier& modifier : kModifiers) {
    if (code & modifier.bit) {
      name += modifier.name;
      name += '+';
    }
  }
  return name + base_name;
}

std::optional<int> ParseKeyCodeName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  int number = 0;
  // Only a whole-string decimal number of two or more characters is taken as a raw code. A single
  // digit falls through to be that digit's key, so "7" is 55. "00" and "-3" parse but are refused
  // as not positive.
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (name.size() > 1 && error == std::errc() && end == name.data() + name.size()) {
    if (number <= 0) return std::nullopt;
    return number;
  }
  int modifiers = 0;
  // Each pass removes one "Modifier+" from the front. The first unknown part stops the loop and
  // stays in the name, so "Hyper+A" reaches ParseBaseKey whole and fails. A repeated modifier only
  // sets its bit again.
  for (;;) {
    const std::size_t plus = name.find('+');
    // A trailing "+" is the key itself (KeyPad+), not a separator.
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;
    const std::string_view part = name.substr(0, plus);
    bool known = false;
    for (const Modifier& modifier : kModifiers) {
      if (EqualsIgnoringCase(part, modifier.name)) {
        modifiers |= modifier.bit;
        known = true;
      }
    }
    if (!known) break;
    name.remove_prefix(plus + 1);
  }
  const std::optional<int> base = ParseBaseKey(name);
  if (!base) return std::nullopt;
  // Mouse codes carry no modifiers, so "Ctrl+MouseLeft" is refused instead of producing 513.
  if (IsMouseKey(*base) && modifiers != 0) return std::nullopt;
  return *base | modifiers;
}

// Lower-case letters give the bare key and upper-case ones add Shift: 'a' is 65 and 'A' is 0x100 |
// 65 = 321. Characters above 127, such as 0xE9, match no rule and give nullopt.
std::optional<int> KeyCodeForCharacter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return std::toupper(c);
  if (c >= 'A' && c <= 'Z') return kShiftKey | c;
  if (c >= '0' && c <= '9') return c;
  // Punctuation of a US keyboard: unshifted and shifted character on each key.
  struct Punctuation {
    char plain;
    char shifted;
    int key;
  };
  static constexpr Punctuation kPunctuation[] = {
      {';', ':', kSemicolonKey},    {'=', '+', kEqualKey},       {',', '<', kCommaKey},
      {'-', '_', kMinusKey},        {'.', '>', kPeriodKey},      {'/', '?', kSlashKey},
      {'`', '~', kGraveKey},        {'[', '{', kLeftBracketKey}, {'\\', '|', kBackslashKey},
      {']', '}', kRightBracketKey}, {'\'', '"', kQuoteKey},
  };
  for (const Punctuation& p : kPunctuation) {
    if (c == static_cast<unsigned char>(p.plain)) return p.key;
    if (c == static_cast<unsigned char>(p.shifted)) return kShiftKey | p.key;
  }
  // Index i holds the character Shift types on digit key i, so '@' at index 2 gives Shift | '2' =
  // 0x100 | 50 = 306.
  static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
  for (int digit = 0; digit < 10; ++digit) {
    if (c == static_cast<unsigned char>(kShiftedDigits[digit])) return kShiftKey | (k0Key + digit);
  }
  if (c == ' ') return kSpaceKey;
  return std::nullopt;
}

}  // namespace ordilan
