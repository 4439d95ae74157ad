// Dates and times along their element lists: laying a date or time number out, and reading one
// back from text.
//
// Both walk the list in fields: a run of positions of one digit kind (day, month, year, hour,
// minute, second) or of name positions (month name, AM/PM). Separators and literals stand between
// fields.
#include <string>

#include "runtime/char_tables.h"
#include "runtime/dates.h"
#include "runtime/picture.h"
#include "runtime/picture_internal.h"

namespace ordilan::picture_detail {
namespace {

bool IsField(PictureElementKind kind) {
  return kind <= PictureElementKind::kHourDigit || kind == PictureElementKind::kName;
}

// Elements [first, end) of one field.
std::size_t FieldEnd(const CompiledPicture& picture, std::size_t first) {
  std::size_t end = first;
  while (end < picture.elements.size() &&
         picture.elements[end].kind == picture.elements[first].kind) {
    ++end;
  }
  return end;
}

struct CalendarValues {
  int day = 0;
  int month = 0;
  int year = 0;
  int hours = 0;  // as shown: 1..12 in a 12-hour picture
  int minutes = 0;
  int seconds = 0;
  std::string name;  // month name or AM/PM text
};

CalendarValues SplitNumber(std::int32_t number, const CompiledPicture& picture) {
  CalendarValues values;
  if (picture.family == PictureFamily::kDate) {
    CalendarDate date;
    (void)SplitDate(number, date);  // an invalid number shows fields of 0
    values.day = date.day;
    values.month = date.month;
    values.year = date.year;
    if (date.month >= 1 && date.month <= static_cast<int>(picture.names.size())) {
      values.name = picture.names[static_cast<std::size_t>(date.month - 1)];
    }
    return values;
  }
  TimeOfDay time;
  (void)SplitTime(number, time);  // an invalid number shows fields of 0
  values.hours = time.hours;
  values.minutes = time.minutes;
  values.seconds = time.seconds;
  const bool twelve_hour = picture.year_digits == 0;
  if (twelve_hour) {
    values.hours = time.hours % 12 == 0 ? 12 : time.hours % 12;
    const std::size_t which = time.hours < 12 ? 0 : 1;
    if (which < picture.names.size()) values.name = picture.names[which];
  }
  return values;
}

int FieldValue(PictureElementKind kind, const CalendarValues& values) {
  switch (kind) {
    case PictureElementKind::kDayDigit:
      return values.day;
    case PictureElementKind::kMonthDigit:
      return values.month;
    case PictureElementKind::kYearDigit:
      return values.year;
    case PictureElementKind::kSecondDigit:
      return values.seconds;
    case PictureElementKind::kMinuteDigit:
      return values.minutes;
    default:
      return values.hours;
  }
}

// The value right-aligned into the field's positions (a two-digit year is the year modulo 100),
// a leading zero shown as the fill where the position suppresses it.
void AppendDigits(const CompiledPicture& picture, std::size_t first, std::size_t end, int value,
                  std::string& out) {
  std::string digits = std::to_string(value < 0 ? 0 : value);
  const std::size_t width = end - first;
  if (digits.size() > width) digits.erase(0, digits.size() - width);
  digits.insert(0, width - digits.size(), '0');
  const char fill = picture.fill != 0 ? picture.fill : ' ';
  bool leading = true;
  for (std::size_t k = 0; k < width; ++k) {
    const bool suppress = picture.elements[first + k].flags & kElementSuppressZero;
    if (digits[k] == '0' && leading && suppress) {
      out += fill;
    } else {
      leading = false;
      out += digits[k];
    }
  }
}

// Case-insensitive equality of two characters, as month names are matched.
bool SameLetter(char a, char b) {
  const CharTables& tables = CurrentCharTables();
  const auto upper_a = tables.ToUpper(static_cast<std::uint8_t>(a));
  const auto upper_b = tables.ToUpper(static_cast<std::uint8_t>(b));
  return tables.collation[upper_a] == tables.collation[upper_b];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) {
  return (CurrentCharTables().char_class[static_cast<std::uint8_t>(c)] &
          (kCharUpper | kCharLower)) != 0;
}

// Reads the fields of a date or time text in picture order.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // Up to `max_digits` digits after skipping what is not a digit; -1 when there were none.
  int ReadNumber(std::size_t max_digits, std::size_t* count = nullptr) {
    while (position_ < text_.size() && !IsDigit(text_[position_])) ++position_;
    int value = -1;
    std::size_t read = 0;
    while (position_ < text_.size() && IsDigit(text_[position_]) && read < max_digits) {
      value = (value < 0 ? 0 : value * 10) + (text_[position_] - '0');
      ++position_;
      ++read;
    }
    if (count != nullptr) *count = read;
    return value;
  }

  // The letters of a word after skipping what is not a letter.
  std::string_view ReadWord() {
    while (position_ < text_.size() && !IsLetter(text_[position_]) && !IsDigit(text_[position_])) {
      ++position_;
    }
    const std::size_t start = position_;
    while (position_ < text_.size() && IsLetter(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// A field followed directly by another digit field ("yymmdd") reads only its own positions; one
// that ends at a separator or at the end reads every digit typed (at most nine).
std::size_t DigitsToRead(const CompiledPicture& picture, std::size_t first, std::size_t end) {
  constexpr std::size_t kMaxTypedDigits = 9;
  const bool adjacent = picture.elements[end].kind <= PictureElementKind::kHourDigit;
  return adjacent ? end - first : kMaxTypedDigits;
}

// What a date or time text gives, field by field; -1 for a field not given.
struct ReadFields {
  int day = -1;
  int month = -1;
  int year = -1;
  std::size_t year_digits_typed = 0;
  int hours = -1;
  int minutes = -1;
  int seconds = -1;
  bool has_day_field = false;
  bool unknown_month_name = false;
  char am_pm = 0;  // 'A' or 'P' when the AM/PM position matched
};

// A month name matches by its first three letters.
int MatchMonth(std::string_view word) {
  if (word.empty()) return -1;
  const std::vector<std::string> abbreviations = MonthAbbreviations();
  for (std::size_t m = 0; m < abbreviations.size(); ++m) {
    const std::string_view abbreviation = abbreviations[m];
    const std::size_t length = std::min<std::size_t>(3, abbreviation.size());
    if (length == 0 || word.size() < length) continue;
    bool same = true;
    for (std::size_t k = 0; k < length && same; ++k) same = SameLetter(word[k], abbreviation[k]);
    if (same) return static_cast<int>(m) + 1;
  }
  return -1;
}

char MatchAmPm(std::string_view word, const CompiledPicture& picture) {
  if (word.empty()) return 0;
  const auto starts = [&](std::size_t which) {
    return which < picture.names.size() && !picture.names[which].empty() &&
           SameLetter(word[0], picture.names[which][0]);
  };
  if (starts(1)) return 'P';
  if (starts(0)) return 'A';
  return 0;
}

ReadFields ReadCalendarFields(std::string_view text, const CompiledPicture& picture) {
  ReadFields fields;
  FieldReader reader(text);
  std::size_t i = 0;
  while (i < picture.elements.size()) {
    const PictureElementKind kind = picture.elements[i].kind;
    if (!IsField(kind)) {
      ++i;
      continue;
    }
    const std::size_t end = FieldEnd(picture, i);
    if (kind == PictureElementKind::kName) {
      const std::string_view word = reader.ReadWord();
      if (picture.family == PictureFamily::kDate) {
        const int month = MatchMonth(word);
        if (month > 0) fields.month = month;
        fields.unknown_month_name = month < 0 && !word.empty();
      } else {
        fields.am_pm = MatchAmPm(word, picture);
      }
    } else {
      std::size_t typed = 0;
      const int value = reader.ReadNumber(DigitsToRead(picture, i, end), &typed);
      switch (kind) {
        case PictureElementKind::kDayDigit:
          fields.has_day_field = true;
          fields.day = value;
          break;
        case PictureElementKind::kMonthDigit:
          fields.month = value;
          break;
        case PictureElementKind::kYearDigit:
          fields.year = value;
          fields.year_digits_typed = typed;
          break;
        case PictureElementKind::kHourDigit:
          fields.hours = value;
          break;
        case PictureElementKind::kMinuteDigit:
          fields.minutes = value;
          break;
        default:
          fields.seconds = value;
          break;
      }
    }
    i = end;
  }
  return fields;
}

int GivenOrZero(int field) { return field < 0 ? 0 : field; }

}  // namespace

std::string LayOutCalendar(std::int32_t number, const CompiledPicture& picture) {
  if (number == 0 && (picture.flags & kPictureBlankWhenZero)) {
    return Blanks(picture.display_width);
  }
  const CalendarValues values = SplitNumber(number, picture);
  std::string out;
  out.reserve(picture.display_width);
  std::size_t i = 0;
  while (i < picture.elements.size()) {
    const PictureElement& element = picture.elements[i];
    if (!IsField(element.kind)) {
      if (element.HasPosition()) out += element.character;
      ++i;
      continue;
    }
    const std::size_t end = FieldEnd(picture, i);
    if (element.kind == PictureElementKind::kName) {
      std::string name = values.name.substr(0, end - i);
      name.resize(end - i, ' ');
      out += name;
    } else {
      AppendDigits(picture, i, end, FieldValue(element.kind, values), out);
    }
    i = end;
  }
  return out;
}

}  // namespace ordilan::picture_detail

namespace ordilan::picture_detail {

std::int32_t ReadDate(std::string_view text, const CompiledPicture& picture) {
  const ReadFields fields = ReadCalendarFields(text, picture);
  if (fields.day < 0 && fields.month < 0 && fields.year < 0) return 0;
  // A word that names no month is no date (rather than month 0, which DATE rolls back a year).
  if (fields.unknown_month_name) return 0;
  // Month-and-year pictures mean the first of the month.
  const int day = fields.has_day_field ? GivenOrZero(fields.day) : 1;
  std::int32_t year = GivenOrZero(fields.year);
  if (fields.year_digits_typed <= 2) year = ExpandYear(year, picture.century_window);
  return MakeDate(GivenOrZero(fields.month), day, year);
}

std::int32_t ReadTime(std::string_view text, const CompiledPicture& picture) {
  const ReadFields fields = ReadCalendarFields(text, picture);
  int hours = GivenOrZero(fields.hours);
  const int minutes = GivenOrZero(fields.minutes);
  const int seconds = GivenOrZero(fields.seconds);
  if (fields.am_pm == 'P' && hours != 12) hours += 12;
  if (fields.am_pm == 'A' && hours == 12) hours = 0;
  if (hours >= 24 || minutes >= 60 || seconds >= 60) return kTimeFailure;
  return MakeTime(hours, minutes, seconds, 0);
}

}  // namespace ordilan::picture_detail
