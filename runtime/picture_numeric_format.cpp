// Laying numbers out along numeric, pattern and scientific element lists.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/picture.h"
#include "runtime/picture_internal.h"

namespace ordilan::picture_detail {
namespace {

// An empty string also counts as all zeros, since find_first_not_of then returns npos.
bool IsAllZero(const std::string& digits) {
  return digits.find_first_not_of('0') == std::string::npos;
}

// The integer digits right-aligned into `positions` digits; false when they do not fit.
bool PadInteger(const std::string& integer, std::size_t positions, std::string& padded) {
  // Leading zeros are dropped first, so only significant digits count against `positions`. The min
  // turns npos for an all-zero or empty string into size, which leaves zero significant digits.
  // Example: "00123" into 5 gives "00123", into 3 gives "123", and into 2 fails; "000" into 4
  // gives "0000".
  const std::size_t start = std::min(integer.find_first_not_of('0'), integer.size());
  const std::size_t significant = integer.size() - start;
  if (significant > positions) return false;
  padded.assign(positions - significant, '0');
  padded.append(integer, start, std::string::npos);
  return true;
}

// The laid-out text plus the indices where fill was written, so LayOutNumeric can place a minus
// afterwards. leading_sign is the index of a sign position met before any digit, grouping, point
// or reserve element, and npos otherwise.
struct NumericText {
  std::string text;
  std::vector<std::size_t> fill_positions;  // in text order
  std::size_t leading_sign = std::string::npos;
};

// One pass along the element list. With `overflow` every digit shows '#'.
NumericText LayOutNumericPositions(const CompiledPicture& picture, const std::string& integer,
                                   const std::string& fraction, bool negative, bool overflow) {
  NumericText result;
  std::string& out = result.text;
  out.reserve(picture.display_width);
  const char fill = picture.fill != 0 ? picture.fill : ' ';
  std::size_t integer_index = 0;
  std::size_t fraction_index = 0;
  bool in_fraction = false;
  bool significant = false;
  bool past_sign = false;  // a digit position or the point came: no leading sign any more
  for (const PictureElement& element : picture.elements) {
    // The point and reserve elements end the leading-sign zone even when they take no position, so
    // this check runs before the HasPosition skip.
    if (element.kind == PictureElementKind::kDecimalPoint ||
        element.kind == PictureElementKind::kReserve) {
      past_sign = true;
    }
    if (element.kind == PictureElementKind::kDecimalPoint) in_fraction = true;
    if (!element.HasPosition()) continue;
    switch (element.kind) {
      case PictureElementKind::kSign:
        if (!past_sign) result.leading_sign = out.size();
        out += negative ? element.character : ' ';
        break;
      case PictureElementKind::kGrouping:
        past_sign = true;
        // A grouping character before the first significant integer digit would stand among fill,
        // so it becomes fill and is recorded. Under overflow it keeps its character.
        if (significant || overflow) {
          out += element.character;
        } else {
          result.fill_positions.push_back(out.size());
          out += fill;
        }
        break;
      case PictureElementKind::kDigit:
        past_sign = true;
        if (overflow) {
          out += '#';
        } else if (in_fraction) {
          // Fraction digits are never suppressed. Positions past the supplied fraction show '0'.
          out += fraction_index < fraction.size() ? fraction[fraction_index++] : '0';
        } else {
          const char digit = integer_index < integer.size() ? integer[integer_index++] : '0';
          // Only flagged positions suppress, and only until the first digit shown. An unflagged
          // position that shows '0' also sets significant, so later groupings and flagged zeros
          // then print.
          if (digit == '0' && !significant && (element.flags & kElementSuppressZero)) {
            result.fill_positions.push_back(out.size());
            out += fill;
          } else {
            significant = true;
            out += digit;
          }
        }
        break;
      default:
        out += element.character;
        break;
    }
  }
  return result;
}

bool HasPositionedSign(const CompiledPicture& picture) {
  for (const PictureElement& element : picture.elements) {
    if (element.kind == PictureElementKind::kSign && element.HasPosition()) return true;
  }
  return false;
}

}  // namespace

bool DecimalDigits::IsZero() const { return IsAllZero(integer) && IsAllZero(fraction); }

std::string LayOutNumeric(const DecimalDigits& digits, const CompiledPicture& picture) {
  const bool zero = digits.IsZero();
  if (zero && (picture.flags & kPictureBlankWhenZero)) return Blanks(picture.display_width);
  // A value that is zero gets no sign, even when its digits are marked negative.
  const bool negative = digits.negative && !zero;
  std::string padded;
  const bool fits = !digits.overflow && PadInteger(digits.integer, picture.integer_digits, padded);
  NumericText laid = LayOutNumericPositions(picture, padded, digits.fraction, negative, !fits);
  // Overflow shows '#' in every digit position and no sign is placed. A positive value needs no
  // sign placement.
  if (!fits || !negative) return laid.text;

  if (HasPositionedSign(picture)) {
    // A leading sign does not stand apart from the digits across blanks.
    const char fill = picture.fill != 0 ? picture.fill : ' ';
    // Example: a sign position, then two zero-suppressing digits, then one plain digit, with value
    // -5, lays out as "-  5" with fills at 1 and 2. The sign at 0 swaps with the last fill, giving
    // "  -5". Only blank fill moves the sign.
    if (fill == ' ' && laid.leading_sign != std::string::npos && !laid.fill_positions.empty() &&
        laid.fill_positions.front() == laid.leading_sign + 1) {
      std::swap(laid.text[laid.leading_sign], laid.text[laid.fill_positions.back()]);
    }
    return laid.text;
  }
  // Only a floating minus: it takes a fill position, directly before the digits when the fill is
  // blank, else the first one. Without one the value cannot be shown.
  if (laid.fill_positions.empty()) {
    // With no fill position to hold the minus, the layout is redone as overflow, so every digit
    // shows '#'.
    return LayOutNumericPositions(picture, padded, digits.fraction, false, true).text;
  }
  const bool blank_fill = picture.fill == 0 || picture.fill == ' ';
  // Example: two zero-suppressing digits and one plain digit with -5 give "  5" with fills at 0
  // and 1. Blank fill writes '-' at 1 for " -5"; fill '*' writes it at 0 for "-*5".
  laid.text[blank_fill ? laid.fill_positions.back() : laid.fill_positions.front()] = '-';
  return laid.text;
}

std::string LayOutPattern(const DecimalDigits& digits, const CompiledPicture& picture) {
  const bool zero = digits.IsZero();
  if (zero && (picture.flags & kPictureBlankWhenZero)) return Blanks(picture.display_width);
  std::string padded;
  // A pattern has no sign position: a negative value cannot be shown.
  const bool fits = !digits.overflow &&
                    PadInteger(digits.integer, picture.integer_digits, padded) &&
                    !(digits.negative && !zero);
  std::string out;
  out.reserve(picture.display_width);
  std::size_t index = 0;
  bool significant = false;
  for (const PictureElement& element : picture.elements) {
    if (!element.HasPosition()) continue;
    if (element.kind != PictureElementKind::kDigit) {
      out += element.character;
      continue;
    }
    // Digits come only from the padded integer, and the fraction is never read. The index advances
    // under overflow too.
    const char digit = index < padded.size() ? padded[index++] : '0';
    if (!fits) {
      out += '#';
    } else if (digit == '0' && !significant && (element.flags & kElementSuppressZero)) {
      out += ' ';
    } else {
      significant = significant || digit != '0';
      out += digit;
    }
  }
  return out;
}

std::string LayOutScientific(double value, const CompiledPicture& picture) {
  if (value == 0 && (picture.flags & kPictureBlankWhenZero)) return Blanks(picture.display_width);
  const int integer_digits = picture.integer_digits;
  const int significant_digits = integer_digits + picture.decimal_places;
  std::string mantissa(static_cast<std::size_t>(significant_digits), '0');
  int exponent = 0;
  // Infinity and NaN go straight to overflow. Zero keeps the all-zero mantissa and exponent 0.
  bool overflow = !std::isfinite(value);
  if (!overflow && value != 0) {
    // printf rounds the binary value correctly to the digits shown.
    std::vector<char> buffer(static_cast<std::size_t>(significant_digits) + 32);
    std::snprintf(buffer.data(), buffer.size(), "%.*e", significant_digits - 1, std::fabs(value));
    std::string printed(buffer.data());
    const std::size_t mark = printed.find('e');
    mantissa.clear();
    for (std::size_t i = 0; i < mark; ++i) {
      if (printed[i] != '.') mantissa += printed[i];
    }
    const int printed_exponent = std::atoi(printed.c_str() + mark + 1);
    // The printed form has one digit before the point, so placing integer_digits there lowers the
    // exponent by integer_digits - 1, and placing none raises it by one. Example: 12345 with 2
    // integer and 3 decimal places prints 1.2345e+04, giving mantissa 12345 and exponent 3. With 0
    // integer and 5 decimal places the exponent is 5.
    exponent = integer_digits >= 1 ? printed_exponent - (integer_digits - 1) : printed_exponent + 1;
    // The exponent text holds three digits, so any larger magnitude is overflow.
    overflow = std::abs(exponent) > 999;
  }
  // -0.0 is not below 0, so it never shows a minus.
  const bool negative = value < 0;
  char exponent_text[8];
  std::snprintf(exponent_text, sizeof exponent_text, "%03d", std::abs(exponent) % 1000);

  std::string out;
  out.reserve(picture.display_width);
  std::size_t mantissa_index = 0;
  std::size_t exponent_index = 0;
  bool in_exponent = false;
  bool significant = false;
  for (const PictureElement& element : picture.elements) {
    if (!element.HasPosition()) continue;
    switch (element.kind) {
      case PictureElementKind::kSign:
        // Under overflow the sign stays blank even for a negative value, while the exponent sign
        // still prints.
        out += negative && !overflow ? '-' : ' ';
        break;
      case PictureElementKind::kExponentSign:
        in_exponent = true;
        out += exponent < 0 ? '-' : '+';
        break;
      case PictureElementKind::kGrouping:
        out += significant ? element.character : ' ';
        break;
      case PictureElementKind::kDigit: {
        if (overflow) {
          out += '#';
          break;
        }
        if (in_exponent) {
          out += exponent_text[exponent_index++ % 3];
          break;
        }
        const char digit = mantissa[mantissa_index++];
        if (digit == '0' && !significant && (element.flags & kElementSuppressZero)) {
          out += ' ';
        } else {
          significant = true;
          out += digit;
        }
        break;
      }
      default:
        out += element.character;
        break;
    }
  }
  return out;
}

}  // namespace ordilan::picture_detail
