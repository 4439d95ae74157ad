// Numeric (@N) and scientific (@E) picture bodies.
//
// @N [currency] [sign] [fill] width [grouping] [decimal places] [sign] [currency]
// @E width [grouping] [decimal places]
#include <string>

#include "runtime/picture.h"
#include "runtime/picture_internal.h"

namespace ordilan::picture_detail {
namespace {

// `given` can be true with an empty text, for a "~~" that closes at once.
struct CurrencyText {
  bool given = false;
  std::string text;
};

// '$', or ~text~ in which ~~ stands for one tilde. False when a ~text~ is not closed.
bool ReadCurrency(PictureCursor& cursor, CurrencyText& currency) {
  // For "~a~~b~" the text is "a~b": the first "~~" is one tilde, and the next lone '~' ends the
  // text.
  if (cursor.Take('$')) {
    currency = {true, "$"};
    return true;
  }
  // No currency mark: success, with `given` still false.
  if (!cursor.Take('~')) return true;
  currency.given = true;
  for (;;) {
    if (cursor.AtEnd()) return false;
    const char c = cursor.Peek();
    cursor.Skip();
    if (c == '~' && !cursor.Take('~')) return true;
    currency.text += c;
  }
}

// The grouping and decimal characters are written as '.', '_' (blank) or '`' (comma).
char SeparatorCharacter(char written) {
  switch (written) {
    case '_':
      return ' ';
    case '`':
      return ',';
    default:
      return written;
  }
}

bool IsSeparatorMark(char c) { return c == '.' || c == '_' || c == '`'; }

// A grouping character stands directly after the width and is not followed by a digit (else it
// is the decimal character).
bool ReadGrouping(PictureCursor& cursor, char& grouping) {
  // In "@n12..2" the first '.' is grouping because another mark follows, while in "@n9.2" and
  // "@n12_2" the mark has a digit after it and is left as the decimal character.
  if (!IsSeparatorMark(cursor.Peek()) || PictureCursor::IsDigit(cursor.Peek(1))) return false;
  grouping = SeparatorCharacter(cursor.Peek());
  cursor.Skip();
  return true;
}

struct IntegerLayout {
  int separators = 0;
  int digits = 0;
};

// The first separator needs four positions and each later one four more, so 9 positions give 2
// separators and 7 digits ("1,234,567"), while 4 give none.
IntegerLayout LayOutIntegerPositions(int positions, bool grouping_on) {
  IntegerLayout layout;
  layout.separators = grouping_on && positions >= 1 ? (positions - 1) / 4 : 0;
  layout.digits = positions - layout.separators;
  return layout;
}

// Reserve markers, then the integer digits with a separator ahead of every third digit counted
// from the point (as many separators as the layout has, from the right).
void AddIntegerElements(CompiledPicture& picture, IntegerLayout layout, char grouping) {
  for (int i = 0; i < layout.separators; ++i) {
    AddElement(picture, PictureElementKind::kReserve,
               kElementInput | kElementNoPosition | kElementSuppressZero | kElementFieldStart, '0');
  }
  for (int i = 0; i < layout.digits; ++i) {
    const int remaining = layout.digits - i;
    // With 7 digits and 2 separators a separator goes before i = 1 (6 remaining) and i = 4 (3
    // remaining); with no separators none is added.
    if (i > 0 && remaining % 3 == 0 && remaining / 3 <= layout.separators) {
      AddElement(picture, PictureElementKind::kGrouping, kElementSuppressZero, grouping);
    }
    std::uint8_t flags = kElementInput | kElementSuppressZero;
    if (i == 0) flags |= kElementFirstDigit | kElementFieldStart;
    // The last integer digit is not zero-suppressed, so a value below one still shows "0" before
    // the point, as in "     0.50".
    if (i == layout.digits - 1) flags = (flags & ~kElementSuppressZero) | kElementLastDigit;
    AddElement(picture, PictureElementKind::kDigit, flags, '0');
  }
  picture.integer_digits = static_cast<std::uint16_t>(layout.digits);
  picture.integer_positions = static_cast<std::uint16_t>(layout.digits + layout.separators);
}

void AddFraction(CompiledPicture& picture, char decimal, bool implied, int places) {
  if (places == 0) return;
  // An implied point is a hidden element, and the display width drops by one for it.
  if (implied) {
    AddElement(picture, PictureElementKind::kDecimalPoint, kElementHidden | kElementFieldStart,
               '.');
  } else {
    AddElement(picture, PictureElementKind::kDecimalPoint, kElementFieldStart, decimal);
  }
  for (int i = 0; i < places; ++i) {
    AddElement(picture, PictureElementKind::kDigit, kElementInput | kElementFieldStart, '0');
  }
  picture.decimal_places = static_cast<std::uint16_t>(places);
}

void AddLiterals(CompiledPicture& picture, const std::string& text) {
  for (char c : text) AddElement(picture, PictureElementKind::kLiteral, 0, c);
}

char FillCharacter(char written) { return written == '_' ? ' ' : written; }

}  // namespace

// Reads the parts in the order of the header grammar and rejects mismatched signs: '(' needs ')',
// a trailing '-' needs no leading sign, and only one side may carry a currency.
bool CompileNumericBody(PictureCursor& cursor, CompiledPicture& picture) {
  CurrencyText leading_currency;
  if (!ReadCurrency(cursor, leading_currency)) return false;
  char leading_sign = 0;
  if (cursor.Take('(')) {
    leading_sign = '(';
  } else if (cursor.Take('-')) {
    leading_sign = '-';
  }
  char fill = 0;
  if (cursor.Peek() == '0' || cursor.Peek() == '*' || cursor.Peek() == '_') {
    fill = FillCharacter(cursor.Peek());
    cursor.Skip();
  }
  int width = 0;
  // `ReadNumber` saturates at 256, so a width over 255 fails here without overflowing.
  if (cursor.ReadNumber(width, kMaxNumericWidth) == 0 || width > kMaxNumericWidth) return false;

  char grouping = ',';
  const bool grouping_given = ReadGrouping(cursor, grouping);
  char decimal = '.';
  bool implied = false;
  int places = 0;
  const char decimal_mark = cursor.Peek();
  if (IsSeparatorMark(decimal_mark) || decimal_mark == 'v' || decimal_mark == 'V') {
    cursor.Skip();
    implied = decimal_mark == 'v' || decimal_mark == 'V';
    decimal = implied ? '.' : SeparatorCharacter(decimal_mark);
    cursor.ReadNumber(places, kMaxDecimalPlaces);
    // Too many places saturate at 33 and are refused.
    if (places > kMaxDecimalPlaces) return false;
  }
  if (!grouping_given) {
    // A comma decimal switches the default grouping to '.', so "@n12`2" shows "1.234,50".
    if (decimal == ',') grouping = '.';
    if (fill != 0) grouping = 0;  // a fill turns default grouping off
  }

  char trailing_sign = 0;
  if (cursor.Take(')')) {
    if (leading_sign != '(') return false;
    trailing_sign = ')';
  } else if (cursor.Take('-')) {
    if (leading_sign != 0) return false;
    trailing_sign = '-';
  }
  // An opening '(' with no closing ')' is refused.
  if (leading_sign == '(' && trailing_sign != ')') return false;
  CurrencyText trailing_currency;
  if (cursor.Peek() == '$' || cursor.Peek() == '~') {
    if (leading_currency.given) return false;
    if (!ReadCurrency(cursor, trailing_currency)) return false;
  }

  const int currency_positions =
      static_cast<int>(leading_currency.text.size() + trailing_currency.text.size());
  const int sign_positions = (leading_sign ? 1 : 0) + (trailing_sign ? 1 : 0);
  // Fixed positions are the currency characters, the sign positions and the point; "@n$9.2" has 2,
  // leaving 9 - 2 - 2 = 5 integer positions, one separator and four digits: "$1,234.50".
  const int fixed = currency_positions + sign_positions + (places > 0 ? 1 : 0);
  // The integer positions may come out as zero, as in "@n3.2", but the width must leave room for
  // the places and exceed the fixed positions.
  if (width < fixed + places || width <= fixed) return false;
  const IntegerLayout layout = LayOutIntegerPositions(width - fixed - places, grouping != 0);

  AddLiterals(picture, leading_currency.text);
  if (leading_sign != 0) {
    AddElement(picture, PictureElementKind::kSign, kElementInput, leading_sign);
  } else if (trailing_sign == 0) {
    AddElement(picture, PictureElementKind::kSign, kElementNoPosition, '-');
  }
  AddIntegerElements(picture, layout, grouping);
  AddFraction(picture, decimal, implied, places);
  if (trailing_sign != 0) {
    AddElement(picture, PictureElementKind::kSign, kElementInput, trailing_sign);
  } else if (leading_sign == '-') {
    AddElement(picture, PictureElementKind::kSign, kElementNoPosition, '-');
  }
  AddLiterals(picture, trailing_currency.text);

  picture.storage_class = PictureClass::kDecimal;
  picture.family = PictureFamily::kNumeric;
  // Only a written sign position makes the picture signed.
  if (sign_positions > 0) picture.flags |= kPictureSigned;
  picture.fill = fill;
  picture.grouping = grouping;
  picture.decimal_point = decimal;
  // The hidden point takes no position: "@n9v2" shows eight characters.
  picture.display_width = static_cast<std::uint16_t>(width - (implied && places > 0 ? 1 : 0));
  return true;
}

// Lays out sign, integer digits, point, places, 'E', exponent sign and three exponent digits;
// "@e12.4" leaves 12 - 7 - 4 = 1 integer position, "@e10.3" none.
bool CompileScientificBody(PictureCursor& cursor, CompiledPicture& picture) {
  int width = 0;
  if (cursor.ReadNumber(width, kMaxNumericWidth) == 0 || width > kMaxNumericWidth) return false;
  char grouping = ',';
  const bool grouping_given = ReadGrouping(cursor, grouping);
  char decimal = '.';
  int places = 0;
  // Only '.' and '`' can mark the places here; '_' is not read as a decimal character.
  if (cursor.Peek() == '.' || cursor.Peek() == '`') {
    decimal = SeparatorCharacter(cursor.Peek());
    cursor.Skip();
    cursor.ReadNumber(places, kMaxDecimalPlaces);
    if (places > kMaxDecimalPlaces) return false;
  }
  if (decimal == ',' && !grouping_given) grouping = '.';
  // Sign, point, 'E', exponent sign and three exponent digits take seven positions.
  constexpr int kFixedPositions = 7;
  // A width of exactly seven is refused, though zero integer positions are accepted when places
  // fill the rest, as in "@e10.3".
  if (width < places + kFixedPositions || width == kFixedPositions) return false;
  const IntegerLayout layout =
      LayOutIntegerPositions(width - kFixedPositions - places, /*grouping_on=*/true);

  AddElement(picture, PictureElementKind::kSign, kElementInput, '-');
  AddIntegerElements(picture, layout, grouping);
  AddElement(picture, PictureElementKind::kDecimalPoint, kElementFieldStart, decimal);
  for (int i = 0; i < places; ++i) {
    AddElement(picture, PictureElementKind::kDigit, kElementInput | kElementFieldStart, '0');
  }
  picture.decimal_places = static_cast<std::uint16_t>(places);
  AddElement(picture, PictureElementKind::kExponentMark, 0, 'E');
  AddElement(picture, PictureElementKind::kExponentSign, kElementInput, '+');
  for (int i = 0; i < 3; ++i) {
    AddElement(picture, PictureElementKind::kDigit,
               kElementInput | (i == 0 ? kElementFieldStart : 0), '0');
  }
  AddElement(picture, PictureElementKind::kSign, kElementNoPosition, '-');

  picture.storage_class = PictureClass::kReal;
  picture.family = PictureFamily::kScientific;
  picture.flags |= kPictureSigned | kPictureScientific;
  picture.grouping = grouping;
  picture.decimal_point = decimal;
  picture.display_width = static_cast<std::uint16_t>(width);
  return true;
}

}  // namespace ordilan::picture_detail
