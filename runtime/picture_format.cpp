// Format: converts a value to the picture's storage class and lays it out.
#include <charconv>
#include <limits>

#include "runtime/decimal.h"
#include "runtime/picture.h"
#include "runtime/picture_internal.h"
#include "runtime/reals.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

using picture_detail::DecimalDigits;

// Left-aligned, cut or padded with blanks to the width.
std::string FitText(std::string_view text, std::size_t width) {
  // `substr` cuts at the width and `resize` pads the rest with blanks, so width 6 turns "abcdefgh"
  // into "abcdef" and "ab" into "ab    ".
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Splits the rounded text into sign, integer digits and fraction digits; at 2 places, -12.5 gives
// the text "-12.50", hence negative, integer "12", fraction "50".
DecimalDigits DigitsOf(const Decimal& value, int places) {
  const std::string text = value.ToText(places);  // "[-]digits[.digits]", rounded
  DecimalDigits digits;
  std::size_t start = 0;
  if (!text.empty() && text[0] == '-') {
    digits.negative = true;
    start = 1;
  }
  const std::size_t point = text.find('.', start);
  // With no point, `npos` as the length takes the rest of the text; otherwise the length runs from
  // after the sign up to the point.
  digits.integer = text.substr(start, point == std::string::npos ? point : point - start);
  // A lone "0" is dropped so that a value below one has no integer digits, which lets "@n3.2" show
  // 0.5 as ".50".
  if (digits.integer == "0") digits.integer.clear();
  if (point != std::string::npos) digits.fraction = text.substr(point + 1);
  // Forces exactly `places` fraction digits, padding with '0' when the text has fewer or none.
  digits.fraction.resize(static_cast<std::size_t>(places), '0');
  // The overflow mark travels with the digits so the layouts can print '#' instead of digits.
  digits.overflow = value.Overflowed();
  return digits;
}

// Saturates to the 32-bit range the calendar layout takes, e.g. 3000000000 becomes 2147483647
// rather than wrapping.
std::int32_t ClampToLong(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// Each family gets the value in its own storage form: numeric digits rounded to the picture's
// places, pattern digits rounded to whole units, scientific as a double, date and time as a
// clamped day or time number, and string or key-in as plain text fitted to the width.
std::string FormatDecimalValue(const Decimal& value, const CompiledPicture& picture) {
  switch (picture.family) {
    case PictureFamily::kNumeric:
      return picture_detail::LayOutNumeric(DigitsOf(value, picture.decimal_places), picture);
    case PictureFamily::kPattern:
      return picture_detail::LayOutPattern(DigitsOf(value, 0), picture);
    case PictureFamily::kScientific:
      return picture_detail::LayOutScientific(value.ToDouble(), picture);
    case PictureFamily::kDate:
    case PictureFamily::kTime:
      return picture_detail::LayOutCalendar(ClampToLong(value.ToInt64()), picture);
    case PictureFamily::kString:
    case PictureFamily::kKeyIn:
      return FitText(value.ToText(), picture.display_width);
    case PictureFamily::kInvalid:
      break;
  }
  // Reached for `kInvalid`, which leaves the value unformatted.
  return value.ToText();
}

// A text read as a REAL: through the decimal rules, or as a plain real when the decimal engine
// cannot hold it (1E300).
double TextToReal(std::string_view text) {
  // Text is read by the decimal rules first; only when that overflows is it read again with
  // `from_chars`, which skips no blanks by itself and leaves `value` at 0 when nothing parses.
  const Decimal decimal = Decimal::FromText(text);
  if (!decimal.Overflowed()) return decimal.ToDouble();
  // For an all-blank text `find_first_not_of` gives `npos`, and `min` turns that into the end, so
  // the parse range is empty and the result is 0.
  const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  double value = 0;
  std::from_chars(text.data() + start, text.data() + text.size(), value);
  return value;
}

}  // namespace

// String and key-in pictures show the text as typed, an invalid picture returns it unchanged, and
// every other family reads it as a number first.
std::string Format(std::string_view text, const CompiledPicture& picture) {
  switch (picture.family) {
    case PictureFamily::kString:
    case PictureFamily::kKeyIn:
      return FitText(text, picture.display_width);
    case PictureFamily::kScientific:
      return picture_detail::LayOutScientific(TextToReal(text), picture);
    case PictureFamily::kInvalid:
      return std::string(text);
    default:
      return FormatDecimalValue(Decimal::FromText(text), picture);
  }
}

// Date and time pictures take the day through `RealToLong`, so 1999-01-01 plus 0.4 still shows
// that day; numeric and pattern pictures go through `Decimal::FromDouble`, where 1e300 and NaN
// overflow and show as '#'.
std::string Format(double value, const CompiledPicture& picture) {
  switch (picture.family) {
    case PictureFamily::kScientific:
      return picture_detail::LayOutScientific(value, picture);
    case PictureFamily::kDate:
    case PictureFamily::kTime:
      return picture_detail::LayOutCalendar(RealToLong(value), picture);
    case PictureFamily::kString:
    case PictureFamily::kKeyIn:
      return FitText(RealToText(value), picture.display_width);
    case PictureFamily::kInvalid:
      return RealToText(value);
    default:
      return FormatDecimalValue(Decimal::FromDouble(value), picture);
  }
}

// Mirrors the double overload, with `to_string` for text and `ClampToLong` for date and time
// numbers.
std::string FormatInteger(std::int64_t value, const CompiledPicture& picture) {
  switch (picture.family) {
    case PictureFamily::kScientific:
      return picture_detail::LayOutScientific(static_cast<double>(value), picture);
    case PictureFamily::kDate:
    case PictureFamily::kTime:
      return picture_detail::LayOutCalendar(ClampToLong(value), picture);
    case PictureFamily::kString:
    case PictureFamily::kKeyIn:
      return FitText(std::to_string(value), picture.display_width);
    case PictureFamily::kInvalid:
      return std::to_string(value);
    default:
      return FormatDecimalValue(Decimal::FromInt64(value), picture);
  }
}

std::string Format(const Decimal& value, const CompiledPicture& picture) {
  return FormatDecimalValue(value, picture);
}

// Each value family is passed to the overload of its own storage type; strings leave the switch
// and are formatted from their text.
std::string Format(const ValueRef& value, const CompiledPicture& picture) {
  switch (value.Family()) {
    case ValueFamily::kInteger:
      return FormatInteger(value.GetLong(), picture);
    case ValueFamily::kReal:
      return Format(value.GetReal(), picture);
    case ValueFamily::kDecimal:
      return Format(value.GetDecimal(), picture);
    case ValueFamily::kString:
      break;
  }
  return Format(value.GetText(), picture);
}

}  // namespace ordilan
