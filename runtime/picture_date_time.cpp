// Date (@D) and time (@T) picture bodies and their format tables.
//
// @D [fill] number [separator] [<w | >w]      @T [fill] number [separator]
//
// A format text has one letter per output position: D/d day, M/m month, Y/y year, N month-name
// position (dates); H/h hour, M/m minute, S/s second, P AM/PM position (times); ',' is an
// always-shown comma of a date; anything else is a separator. An upper-case digit letter marks a
// position whose leading zero is suppressed.
#include <array>
#include <cctype>

#include "runtime/picture.h"
#include "runtime/picture_internal.h"

namespace ordilan {
namespace {

constexpr int kDateFormats = 20;
constexpr int kTimeFormats = 8;
constexpr int kShortHostDate = 17;
constexpr int kLongHostDate = 18;
constexpr int kShortHostTime = 7;
constexpr int kLongHostTime = 8;

constexpr std::array<const char*, kDateFormats + 1> kBuiltInDateFormats = {
    "",
    "Mm/dd/yy",
    "Mm/dd/yyyy",
    "NNN Dd, yyyy",
    "NNNNNNNNN Dd, yyyy",
    "Dd/mm/yy",
    "Dd/mm/yyyy",
    "Dd NNN yy",
    "Dd NNN yyyy",
    "yy/mm/dd",
    "yyyy/mm/dd",
    "yymmdd",
    "yyyymmdd",
    "Mm/yy",
    "Mm/yyyy",
    "yy/mm",
    "yyyy/mm",
    "",
    "",
    "Dd NNNNNNNNN yyyy",
    "NNNNNNNNN Dd yyyy",
};

constexpr std::array<const char*, kTimeFormats + 1> kBuiltInTimeFormats = {
    "", "hh:mm", "hhmm", "Hh:mmPP", "hh:mm:ss", "hhmmss", "Hh:mm:ssPP", "", "",
};

// The host entries, built once on first use and kept for the run.
struct HostTableEntries {
  std::string short_format;
  std::string long_format;
};

const HostTableEntries& HostDateEntries() {
  static const HostTableEntries entries = [] {
    const picture_detail::HostFormats host = picture_detail::CurrentHostFormats();
    return HostTableEntries{DateFormatFromHost(host.short_date),
                            DateFormatFromHost(host.long_date)};
  }();
  return entries;
}

const HostTableEntries& HostTimeEntries() {
  static const HostTableEntries entries = [] {
    const picture_detail::HostFormats host = picture_detail::CurrentHostFormats();
    return HostTableEntries{
        TimeFormatFromHost(host.time_separator, host.twenty_four_hour, host.hour_leading_zero,
                           /*with_seconds=*/false),
        TimeFormatFromHost(host.time_separator, host.twenty_four_hour, host.hour_leading_zero,
                           /*with_seconds=*/true)};
  }();
  return entries;
}

bool IsAsciiLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Appends a separator to a converted host format, never two blanks in a row.
void AppendSeparator(std::string& format, char c) {
  if (c == ' ' && !format.empty() && format.back() == ' ') return;
  format += c;
}

}  // namespace

std::string DateFormatText(int number) {
  if (number < 1 || number > kDateFormats) return {};
  if (number == kShortHostDate) return HostDateEntries().short_format;
  if (number == kLongHostDate) return HostDateEntries().long_format;
  return kBuiltInDateFormats[number];
}

std::string TimeFormatText(int number) {
  if (number < 1 || number > kTimeFormats) return {};
  if (number == kShortHostTime) return HostTimeEntries().short_format;
  if (number == kLongHostTime) return HostTimeEntries().long_format;
  return kBuiltInTimeFormats[number];
}

// Host notation: d/dd day, ddd/dddd weekday, M/MM month, MMM/MMMM month name, y/yy two-digit
// year, yyy or more four digits, '...' quoted literal text. The fields keep their order. There
// is no weekday position, so a weekday and the text up to the next field are left out; letters
// inside literal text would read as fields and are left out as well.
std::string DateFormatFromHost(std::string_view host_format) {
  std::string format;
  bool skipping_after_weekday = false;
  std::size_t i = 0;
  while (i < host_format.size() && format.size() < 255) {
    const char c = host_format[i];
    std::size_t run = 1;
    while (i + run < host_format.size() && host_format[i + run] == c) ++run;
    if (c == '\'') {
      std::size_t end = i + 1;
      for (; end < host_format.size() && host_format[end] != '\''; ++end) {
        if (!skipping_after_weekday && !IsAsciiLetter(host_format[end])) {
          AppendSeparator(format, host_format[end]);
        }
      }
      i = end + 1;
      continue;
    }
    i += run;
    if (c == 'd' && run >= 3) {
      skipping_after_weekday = true;
      continue;
    }
    if (c == 'd' || c == 'M' || c == 'y' || c == 'Y') skipping_after_weekday = false;
    if (c == 'd') {
      format += run == 1 ? "Dd" : "dd";
    } else if (c == 'M') {
      format += run == 1 ? "Mm" : run == 2 ? "mm" : run == 3 ? "NNN" : "NNNNNNNNN";
    } else if (c == 'y' || c == 'Y') {
      format += run >= 3 ? "yyyy" : "yy";
    } else if (!IsAsciiLetter(c) && !skipping_after_weekday) {
      for (std::size_t k = 0; k < run; ++k) AppendSeparator(format, c);
    }
  }
  while (!format.empty() && (format.back() == ' ' || format.back() == ',')) format.pop_back();
  if (format.find_first_of("DdMmyN") == std::string::npos) return "mm/dd/yy";
  return format;
}

std::string TimeFormatFromHost(char separator, bool twenty_four_hour, bool leading_zero,
                               bool with_seconds) {
  // A letter would read as a field of its own.
  if (IsAsciiLetter(separator) || separator == '\0') separator = ':';
  std::string format = leading_zero ? "hh" : "Hh";
  format += separator;
  format += "mm";
  if (with_seconds) {
    format += separator;
    format += "ss";
  }
  if (!twenty_four_hour) format += "PP";
  return format;
}

namespace picture_detail {
namespace {

enum class Calendar { kDate, kTime };

char SeparatorOverride(char written) {
  switch (written) {
    case '.':
    case '-':
      return written;
    case '_':
      return ' ';
    case '`':
      return ',';
    default:
      return 0;
  }
}

// '<' w sets the window to w, '>' w to 99 - w; without one or two digits 80 and 19.
void ReadCenturyWindow(PictureCursor& cursor, CompiledPicture& picture) {
  int window = 0;
  if (cursor.Take('<')) {
    const int digits = cursor.ReadNumber(window, 99);
    picture.century_window = static_cast<std::uint16_t>(digits == 1 || digits == 2 ? window : 80);
  } else if (cursor.Take('>')) {
    const int digits = cursor.ReadNumber(window, 99);
    picture.century_window =
        static_cast<std::uint16_t>(digits == 1 || digits == 2 ? 99 - window : 19);
  }
}

PictureElementKind DigitKind(Calendar calendar, char upper_letter) {
  if (calendar == Calendar::kDate) {
    switch (upper_letter) {
      case 'D':
        return PictureElementKind::kDayDigit;
      case 'M':
        return PictureElementKind::kMonthDigit;
      case 'Y':
        return PictureElementKind::kYearDigit;
      default:
        return PictureElementKind::kEnd;
    }
  }
  switch (upper_letter) {
    case 'H':
      return PictureElementKind::kHourDigit;
    case 'M':
      return PictureElementKind::kMinuteDigit;
    case 'S':
      return PictureElementKind::kSecondDigit;
    default:
      return PictureElementKind::kEnd;
  }
}

void AddFormatElements(Calendar calendar, std::string_view format, char separator_override,
                       CompiledPicture& picture) {
  bool after_separator = false;
  int name_positions = 0;
  int year_positions = 0;
  for (const char letter : format) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const PictureElementKind digit_kind = DigitKind(calendar, upper);
    const char name_letter = calendar == Calendar::kDate ? 'N' : 'P';
    if (digit_kind != PictureElementKind::kEnd) {
      std::uint8_t flags = kElementInput;
      if (letter == upper) flags |= kElementSuppressZero;
      if (after_separator) flags |= kElementFieldStart;
      AddElement(picture, digit_kind, flags, '0');
      if (digit_kind == PictureElementKind::kYearDigit) ++year_positions;
      after_separator = false;
    } else if (letter == name_letter) {
      if (picture.first_name_index < 0) {
        picture.first_name_index = static_cast<std::int16_t>(picture.elements.size());
      }
      AddElement(picture, PictureElementKind::kName, kElementInput, ' ');
      ++name_positions;
      after_separator = false;
    } else if (letter == ',' && calendar == Calendar::kDate) {
      AddElement(picture, PictureElementKind::kLiteral, 0, ',');
      after_separator = false;
    } else {
      AddElement(picture, PictureElementKind::kSeparator, 0,
                 separator_override != 0 ? separator_override : letter);
      after_separator = true;
    }
  }
  PictureElement* first = nullptr;
  PictureElement* last = nullptr;
  for (PictureElement& element : picture.elements) {
    if (element.kind > PictureElementKind::kHourDigit) continue;
    if (first == nullptr) first = &element;
    last = &element;
  }
  if (first != nullptr) {
    first->flags |= kElementFirstDigit;
    last->flags |= kElementLastDigit;
  }
  if (calendar == Calendar::kDate) {
    picture.names = name_positions >= 4 ? MonthNames() : MonthAbbreviations();
    picture.year_digits = static_cast<std::uint16_t>(year_positions);
  } else {
    picture.names = AmPmTexts();
    picture.year_digits = name_positions > 0 ? 0 : 1;
  }
  picture.display_width = static_cast<std::uint16_t>(format.size());
}

bool CompileCalendarBody(Calendar calendar, PictureCursor& cursor, CompiledPicture& picture) {
  char fill = 0;
  if (cursor.Peek() == '0' || cursor.Peek() == '*' || cursor.Peek() == '_') {
    fill = cursor.Peek() == '_' ? ' ' : cursor.Peek();
    cursor.Skip();
  }
  int number = 0;
  if (cursor.ReadNumber(number, 99) == 0) return false;
  const std::string format =
      calendar == Calendar::kDate ? DateFormatText(number) : TimeFormatText(number);
  if (format.empty()) return false;
  const char separator_override = SeparatorOverride(cursor.Peek());
  if (separator_override != 0) cursor.Skip();
  if (calendar == Calendar::kDate) ReadCenturyWindow(cursor, picture);

  AddFormatElements(calendar, format, separator_override, picture);
  picture.storage_class = PictureClass::kLong;
  picture.family = calendar == Calendar::kDate ? PictureFamily::kDate : PictureFamily::kTime;
  picture.fill = fill;
  return true;
}

}  // namespace

bool CompileDateBody(PictureCursor& cursor, CompiledPicture& picture) {
  return CompileCalendarBody(Calendar::kDate, cursor, picture);
}

bool CompileTimeBody(PictureCursor& cursor, CompiledPicture& picture) {
  return CompileCalendarBody(Calendar::kTime, cursor, picture);
}

}  // namespace picture_detail
}  // namespace ordilan
