// Reading a shown text back into the value it shows (DEFORMAT, and the entry editor on accept).
//
// Numeric texts are read character by character rather than strictly by position, so that a text
// typed or stored without the picture's exact layout ("1234.5", "$1,234.50", "1.234,50") still
// reads: digits are kept, '-' or '(' makes the value negative, '+' positive, the picture's decimal
// character marks the point, everything else (currency, grouping, blanks) is skipped. Two layouts
// need positions: an implied point (the last `places` digits are the fraction) and a blank decimal
// character (the last blank between two digits is the point).
#include "runtime/picture.h"
#include "runtime/picture_internal.h"

namespace ordilan {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "[-]integer[.fraction]" with the integer's leading zeros dropped (at least "0") and no minus for
// a zero value.
std::string NumberText(bool negative, const std::string& integer, const std::string& fraction) {
  const std::size_t start = integer.find_first_not_of('0');
  std::string text = start == std::string::npos ? "0" : integer.substr(start);
  if (!fraction.empty()) text += '.' + fraction;
  const bool zero =
      start == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
  return negative && !zero ? '-' + text : text;
}

bool HasImpliedPoint(const CompiledPicture& picture) {
  for (const PictureElement& element : picture.elements) {
    if (element.kind == PictureElementKind::kDecimalPoint && (element.flags & kElementHidden)) {
      return true;
    }
  }
  return false;
}

// Where the decimal point of the text is, or npos.
std::size_t FindPoint(std::string_view text, const CompiledPicture& picture) {
  const char decimal = picture.decimal_point;
  if (decimal == 0) return std::string_view::npos;
  if (decimal == ' ') {
    for (std::size_t i = text.size(); i-- > 1;) {
      if (text[i] == ' ' && IsDigit(text[i - 1]) && i + 1 < text.size() && IsDigit(text[i + 1])) {
        return i;
      }
    }
    return std::string_view::npos;
  }
  return picture.grouping == decimal ? text.rfind(decimal) : text.find(decimal);
}

std::string DeformatNumeric(std::string_view text, const CompiledPicture& picture) {
  const std::size_t point = FindPoint(text, picture);
  bool negative = false;
  std::string integer;
  std::string fraction;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      (point != std::string_view::npos && i > point ? fraction : integer) += c;
    } else if (c == '-' || c == '(') {
      negative = true;
    } else if (c == '+') {
      negative = false;
    }
  }
  if (HasImpliedPoint(picture)) {
    const std::size_t places = picture.decimal_places;
    if (integer.size() < places) integer.insert(0, places - integer.size(), '0');
    fraction = integer.substr(integer.size() - places);
    integer.resize(integer.size() - places);
  }
  return NumberText(negative, integer, fraction);
}

// Pattern literals often are '-' or '(' themselves, and a pattern shows no sign: digits only.
std::string DeformatPattern(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits += c;
  }
  return NumberText(false, digits, {});
}

std::string DeformatScientific(std::string_view text, const CompiledPicture& picture) {
  std::string kept;
  bool point_seen = false;
  bool exponent_seen = false;
  bool digit_seen = false;
  for (const char c : text) {
    if (IsDigit(c)) {
      kept += c;
      digit_seen = true;
    } else if (c == picture.decimal_point && !point_seen && !exponent_seen) {
      kept += '.';
      point_seen = true;
    } else if ((c == 'E' || c == 'e') && !exponent_seen && digit_seen) {
      kept += 'E';
      exponent_seen = true;
    } else if ((c == '-' || c == '+') && (kept.empty() || (exponent_seen && kept.back() == 'E'))) {
      kept += c;
    }
  }
  return digit_seen ? kept : "0";
}

std::string DeformatKeyIn(std::string_view text, const CompiledPicture& picture) {
  std::string kept;
  std::size_t position = 0;
  for (const PictureElement& element : picture.elements) {
    if (!element.HasPosition()) continue;
    if (position >= text.size()) break;
    if (IsCharacterPosition(element.kind)) kept += text[position];
    ++position;
  }
  return kept;
}

}  // namespace

std::string Deformat(std::string_view text, const CompiledPicture& picture) {
  switch (picture.family) {
    case PictureFamily::kNumeric:
      return DeformatNumeric(text, picture);
    case PictureFamily::kPattern:
      return DeformatPattern(text);
    case PictureFamily::kScientific:
      return DeformatScientific(text, picture);
    case PictureFamily::kString:
      return std::string(text.substr(0, picture.display_width));
    case PictureFamily::kKeyIn:
      return DeformatKeyIn(text, picture);
    case PictureFamily::kDate:
      return std::to_string(picture_detail::ReadDate(text, picture));
    case PictureFamily::kTime:
      return std::to_string(picture_detail::ReadTime(text, picture));
    case PictureFamily::kInvalid:
      break;
  }
  return std::string(text);
}

}  // namespace ordilan
