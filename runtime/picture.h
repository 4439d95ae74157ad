#pragma once
// Pictures: the display formats of values (@s20, @n-12.2, @d6, @t3, @p###-##p, @k###|##k, @e12.4).
//
// A picture text is compiled once into a CompiledPicture that its owner (an entry control, a list
// column, a report control, the FORMAT/DEFORMAT functions) keeps. Everything else works from the
// compiled form: Format shows a value through it, Deformat reads a shown text back into a value,
// MakeEditBuffer creates the typed variable that holds a value while it is typed, and the entry
// editor walks its element list position by position.
//
// The element list is public data on purpose. Each element is one output position or one marker;
// the list always ends with an element of kind kEnd. Elements whose flags hold
// kElementNoPosition produce no character of the display text; every other element produces
// exactly one, except an implied decimal point (kElementHidden), which is part of the layout but
// is never shown. So the display text of a valid picture is `display_width` characters long and
// its i-th character belongs to the i-th element that has an output position.
//
// Numeric and scientific element lists, in order: leading currency literals, the leading sign (or,
// without any sign, a floating minus marker), one reserve marker per grouping separator, the
// integer digits with their separators, the decimal point and decimal digits, (scientific: the
// exponent mark, the exponent sign and three exponent digits), the trailing sign or a floating
// minus marker, trailing currency literals, end.
//
// Invalid pictures compile to family kInvalid and class kNone; Format then shows the value
// unformatted and Deformat returns the text unchanged.
//
// All functions are pure apart from the date and time tables and the name texts, which come from
// the international settings on first use. Call them from the UI thread (or any thread once the
// settings are loaded); a CompiledPicture is a plain value.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ordilan {

class Decimal;
class ValueRef;

// The kind of the edit buffer that holds a value of the picture while it is typed.
enum class PictureClass : std::int32_t {
  kNone = 0,     // the picture did not compile
  kLong = 1,     // dates and times
  kReal = 2,     // scientific
  kString = 3,   // string and key-in
  kDecimal = 4,  // numeric and pattern
};

enum class PictureFamily : std::int32_t {
  kNumeric = 0,     // @N
  kScientific = 1,  // @E
  kTime = 2,        // @T
  kDate = 3,        // @D
  kString = 4,      // @S
  kKeyIn = 5,       // @K
  kPattern = 6,     // @P
  kInvalid = 7,
};

enum class PictureElementKind : std::int32_t {
  kDayDigit = 0,
  kMonthDigit = 1,
  kYearDigit = 2,
  kSecondDigit = 3,
  kMinuteDigit = 4,
  kHourDigit = 5,
  kReserve = 6,         // one per grouping separator, ahead of the integer digits; no position
  kDigit = 7,           // numeric, scientific, pattern and key-in digit
  kGrouping = 8,        // grouping separator (character: the grouping character)
  kExponentSign = 9,    // '+'
  kSign = 10,           // '-', '(' or ')'
  kDecimalPoint = 11,   // the decimal character ('.' for an implied point)
  kLiteral = 12,        // always shown: currency text, comma of a date, literal of a pattern
  kExponentMark = 13,   // 'E'
  kSeparator = 14,      // date or time separator
  kName = 15,           // month-name or AM/PM position
  kLetterOrBlank = 16,  // key-in '@'
  kUpperLetter = 17,    // key-in '^'
  kLowerLetter = 18,    // key-in '_'
  kFieldBreak = 19,     // key-in start and each '|'
  kAnyChar = 20,        // key-in '?'
  kEnd = 21,
};

// A position that holds one character of the value itself, as typed: a digit or a key-in letter
// or character position. Literals, separators, signs, names and date and time digits are not.
constexpr bool IsCharacterPosition(PictureElementKind kind) {
  switch (kind) {
    case PictureElementKind::kDigit:
    case PictureElementKind::kLetterOrBlank:
    case PictureElementKind::kUpperLetter:
    case PictureElementKind::kLowerLetter:
    case PictureElementKind::kAnyChar:
      return true;
    default:
      return false;
  }
}

// PictureElement::flags bits.
inline constexpr std::uint8_t kElementInput = 0x01;         // takes a typed character
inline constexpr std::uint8_t kElementNoPosition = 0x02;    // marker: no output position
inline constexpr std::uint8_t kElementSuppressZero = 0x04;  // a leading zero shows the fill
inline constexpr std::uint8_t kElementFieldStart = 0x08;    // first position of a new field
inline constexpr std::uint8_t kElementShowsFill = 0x10;     // currently shows the fill (editor)
inline constexpr std::uint8_t kElementHidden = 0x20;        // implied point: laid out, not shown
inline constexpr std::uint8_t kElementLastDigit = 0x40;     // last digit position of the value
inline constexpr std::uint8_t kElementFirstDigit = 0x80;    // first digit position of the value

struct PictureElement {
  PictureElementKind kind = PictureElementKind::kEnd;
  std::uint8_t flags = 0;
  char character = 0;

  bool HasPosition() const { return (flags & (kElementNoPosition | kElementHidden)) == 0; }
  friend bool operator==(const PictureElement&, const PictureElement&) = default;
};

// CompiledPicture::flags bits.
inline constexpr std::uint32_t kPictureNoFill = 0x01;         // no fill character was given
inline constexpr std::uint32_t kPictureBlankWhenZero = 0x02;  // 'B' suffix
inline constexpr std::uint32_t kPictureSigned = 0x04;         // explicit sign (always for @E)
inline constexpr std::uint32_t kPictureScientific = 0x08;

struct CompiledPicture {
  PictureClass storage_class = PictureClass::kNone;
  PictureFamily family = PictureFamily::kInvalid;
  std::vector<PictureElement> elements;  // ends with a kEnd element once compiled
  std::uint32_t flags = 0;
  char fill = 0;                        // '0', '*' or ' '; 0 when none was given
  char grouping = 0;                    // grouping character; 0 when grouping is off
  char decimal_point = 0;               // decimal character; 0 when the picture has none
  std::uint16_t display_width = 0;      // characters of the display text
  std::uint16_t integer_digits = 0;     // numeric: integer digit positions (pattern: all digits)
  std::uint16_t integer_positions = 0;  // numeric: integer positions including separators
  std::uint16_t decimal_places = 0;
  std::int16_t first_name_index = -1;  // element index of the first month-name / AM-PM position
  std::vector<std::string> names;      // dates: 12 month names; times: AM and PM texts
  std::uint16_t century_window = 80;   // dates only
  // Dates: count of year letters. Times: 1 for a 24-hour picture, 0 with an AM/PM part.
  std::uint16_t year_digits = 0;

  bool Valid() const { return family != PictureFamily::kInvalid; }
};

// Compiles `text` into `picture` (replacing what it held). Returns 1 for a valid picture, 0 for an
// invalid one, which leaves family kInvalid and class kNone.
int CompilePicture(std::string_view text, CompiledPicture& picture);

// The display text of a value: `display_width` characters for a valid picture. The value is first
// converted to the picture's storage class; a text value given to a numeric picture is read as a
// number. An invalid picture shows the value unformatted.
std::string Format(std::string_view text, const CompiledPicture& picture);
std::string Format(double value, const CompiledPicture& picture);
std::string FormatInteger(std::int64_t value, const CompiledPicture& picture);
std::string Format(const Decimal& value, const CompiledPicture& picture);
// Reads the variable by its family: integers (a DATE as its date number, a TIME as its time
// number), reals, decimals, or text.
std::string Format(const ValueRef& value, const CompiledPicture& picture);
template <typename Integer>
requires std::is_integral_v<Integer> std::string Format(Integer value,
                                                        const CompiledPicture& picture) {
  return FormatInteger(static_cast<std::int64_t>(value), picture);
}

// The value a display text shows, as text:
// - numeric: the digits with the point, "-" ahead when negative ("1234.50", "-5"); currency,
//   grouping and blanks are skipped, so "$1,234.50" and "1234.5" read as well as the exact layout;
// - pattern: its digits ("123456789");
// - scientific: the mantissa and exponent ("-1.25E+003");
// - string and key-in: the characters under the character positions;
// - dates: the date number ("0" when no field was given or a month name matches none);
// - times: the time number ("0" when all fields are 0, "-1" for an impossible time).
std::string Deformat(std::string_view text, const CompiledPicture& picture);

// The format texts behind @D1..@D20 and @T1..@T8 (index = format number, "" outside the range).
// Date 17/18 and time 7/8 are built from the international settings on first use and then kept.
std::string DateFormatText(int number);
std::string TimeFormatText(int number);

}  // namespace ordilan
