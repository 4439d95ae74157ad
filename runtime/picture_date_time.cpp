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

// Both tables hold one more entry than their count, so a format number indexes them directly and
// slot 0 stays unused.
constexpr int kDateFormats = 20;
constexpr int kTimeFormats = 8;
constexpr int kShortHostDate = 17;
constexpr int kLongHostDate = 18;
constexpr int kShortHostTime = 7;
constexpr int kLongHostTime = 8;

// Entries 17 and 18 are empty placeholders; DateFormatText answers those numbers from the host
// formats and never reads these slots.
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

// Entries 7 and 8 are empty in the same way; TimeFormatText answers those numbers from the host
// formats.
constexpr std::array<const char*, kTimeFormats + 1> kBuiltInTimeFormats = {
    "", "hh:mm", "hhmm", "Hh:mmPP", "hh:mm:ss", "hhmmss", "Hh:mm:ssPP", "", "",
};

// The host entries, built once on first use and kept for the run.
const picture_detail::HostFormats& HostEntries() {
  // The function-local static is initialised once on first use, so later changes to the host
  // settings are not picked up during the run.
  static const picture_detail::HostFormats entries = picture_detail::CurrentHostFormats();
  return entries;
}

}  // namespace

// Numbers outside 1..20 give empty text, which CompileCalendarBody treats as an invalid picture.
std::string DateFormatText(int number) {
  if (number < 1 || number > kDateFormats) return {};
  if (number == kShortHostDate) return HostEntries().short_date;
  if (number == kLongHostDate) return HostEntries().long_date;
  return kBuiltInDateFormats[number];
}

// Numbers outside 1..8 give empty text; 7 and 8 come from the host.
std::string TimeFormatText(int number) {
  if (number < 1 || number > kTimeFormats) return {};
  if (number == kShortHostTime) return HostEntries().short_time;
  if (number == kLongHostTime) return HostEntries().long_time;
  return kBuiltInTimeFormats[number];
}

namespace picture_detail {
namespace {

enum class Calendar { kDate, kTime };

// Maps the character after the format number to the separator it stands for: '.' and '-' stand for
// themselves, '_' for a blank and '`' for a comma. Any other character gives 0, which means no
// override, and the caller then leaves the character unread.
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
  // The result of ReadNumber is used as a digit count, and only one or two digits are accepted.
  // ">10" gives 99 - 10 = 89, while "<" alone or "<123" keeps the default of 80.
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

// kEnd is returned as a marker meaning the letter is not a digit letter. 'M' means month in a date
// and minute in a time.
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

// Appends one element per format letter, so the display width is the length of the format. A digit
// letter gets input flags, a name letter gets a name element, a date comma gets a literal, and
// every other character becomes a separator.
void AddFormatElements(Calendar calendar, std::string_view format, char separator_override,
                       CompiledPicture& picture) {
  bool after_separator = false;
  int name_positions = 0;
  int year_positions = 0;
  for (const char letter : format) {
    // Upper-casing lets 'd' and 'D' both map to the day digit, while comparing with the original
    // letter still tells whether a zero is suppressed.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const PictureElementKind digit_kind = DigitKind(calendar, upper);
    // The name letter is compared without upper-casing, so a lower-case 'n' or 'p' falls through
    // to the separator branch.
    const char name_letter = calendar == Calendar::kDate ? 'N' : 'P';
    if (digit_kind != PictureElementKind::kEnd) {
      std::uint8_t flags = kElementInput;
      if (letter == upper) flags |= kElementSuppressZero;
      // Only a digit that directly follows a separator starts a field. In "Mm/dd/yy" the day and
      // year digits start fields, but the month does not.
      if (after_separator) flags |= kElementFieldStart;
      AddElement(picture, digit_kind, flags, '0');
      if (digit_kind == PictureElementKind::kYearDigit) ++year_positions;
      after_separator = false;
    } else if (letter == name_letter) {
      // The index is recorded once, at the first name element, so later name positions do not move
      // it.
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
      // The override replaces every separator character, blanks included, as "@d4-" shows by
      // turning both blanks of "NNNNNNNNN Dd, yyyy" into '-'.
      AddElement(picture, PictureElementKind::kSeparator, 0,
                 separator_override != 0 ? separator_override : letter);
      after_separator = true;
    }
  }
  // The second pass marks the first and last digit elements of the whole list. It skips every kind
  // ordered after kHourDigit, which includes name, separator and literal elements.
  PictureElement* first = nullptr;
  PictureElement* last = nullptr;
  for (PictureElement& element : picture.elements) {
    if (element.kind > PictureElementKind::kHourDigit) continue;
    if (first == nullptr) first = &element;
    last = &element;
  }
  if (first != nullptr) {
    // A format with a single digit element gives that element both the first-digit and last-digit
    // flags.
    first->flags |= kElementFirstDigit;
    last->flags |= kElementLastDigit;
  }
  if (calendar == Calendar::kDate) {
    // Four or more 'N' positions select full month names, and fewer select abbreviations. Name
    // elements still work through the names list when there are none.
    picture.names = name_positions >= 4 ? MonthNames() : MonthAbbreviations();
    picture.year_digits = static_cast<std::uint16_t>(year_positions);
  } else {
    picture.names = AmPmTexts();
    // Times store 0 in year_digits when AM/PM positions exist and 1 when they do not.
    picture.year_digits = name_positions > 0 ? 0 : 1;
  }
  picture.display_width = static_cast<std::uint16_t>(format.size());
}

// The suffix order is fixed: an optional fill, then the format number, then a separator override,
// then a century window for dates only. "@d6.<7" reads format 6, the '.' separator and a window of
// 7.
bool CompileCalendarBody(Calendar calendar, PictureCursor& cursor, CompiledPicture& picture) {
  char fill = 0;
  // The fill may be '0', '*' or '_', and '_' stands for a blank. In "@D01" the '0' is taken as the
  // fill and 1 as the format number.
  if (cursor.Peek() == '0' || cursor.Peek() == '*' || cursor.Peek() == '_') {
    fill = cursor.Peek() == '_' ? ' ' : cursor.Peek();
    cursor.Skip();
  }
  int number = 0;
  // A picture with no digits after the fill fails, as "@d" and "@t" do.
  if (cursor.ReadNumber(number, 99) == 0) return false;
  const std::string format =
      calendar == Calendar::kDate ? DateFormatText(number) : TimeFormatText(number);
  // Numbers outside the tables and empty host entries fail here, before any element has been
  // added.
  if (format.empty()) return false;
  const char separator_override = SeparatorOverride(cursor.Peek());
  if (separator_override != 0) cursor.Skip();
  // Times never read a window, so a trailing '<' is left unread, and "@t1<" is rejected.
  if (calendar == Calendar::kDate) ReadCenturyWindow(cursor, picture);

  AddFormatElements(calendar, format, separator_override, picture);
  // The storage class and family are set only after the body is fully built. Both dates and times
  // are stored in the long class.
  picture.storage_class = PictureClass::kLong;
  picture.family = calendar == Calendar::kDate ? PictureFamily::kDate : PictureFamily::kTime;
  // The fill stays 0 when none was written.
  picture.fill = fill;
  return true;
}

}  // namespace

// Compiles the body of a date picture; CompileTimeBody below does the same for a time picture.
bool CompileDateBody(PictureCursor& cursor, CompiledPicture& picture) {
  return CompileCalendarBody(Calendar::kDate, cursor, picture);
}

bool CompileTimeBody(PictureCursor& cursor, CompiledPicture& picture) {
  return CompileCalendarBody(Calendar::kTime, cursor, picture);
}

}  // namespace picture_detail
}  // namespace ordilan
