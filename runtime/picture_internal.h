#pragma once
// Pieces shared by the picture compiler, formatter and reader. Not for use outside runtime/.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/picture.h"

namespace ordilan::picture_detail {

// Reads picture text without ever looking past its end: Peek returns 0 there.
class PictureCursor {
 public:
  explicit PictureCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  void Skip(std::size_t count = 1) { position_ = std::min(text_.size(), position_ + count); }
  bool Take(char c) {
    if (AtEnd() || text_[position_] != c) return false;
    ++position_;
    return true;
  }
  bool TakeIgnoringCase(char upper) {
    return Take(upper) || Take(static_cast<char>(upper - 'A' + 'a'));
  }
  // Reads a run of decimal digits. Returns how many there were; `value` saturates at `limit + 1`
  // so that callers can reject numbers beyond their limit without overflow.
  int ReadNumber(int& value, int limit) {
    int count = 0;
    value = 0;
    while (IsDigit(Peek())) {
      if (value <= limit) value = value * 10 + (Peek() - '0');
      if (value > limit) value = limit + 1;
      ++count;
      Skip();
    }
    return count;
  }
  std::string_view Rest() const { return text_.substr(std::min(position_, text_.size())); }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

inline void AddElement(CompiledPicture& picture, PictureElementKind kind, std::uint8_t flags,
                       char character) {
  picture.elements.push_back(PictureElement{kind, flags, character});
}

// Family bodies. Each reads past what it used and returns false when the body is invalid.
bool CompileNumericBody(PictureCursor& cursor, CompiledPicture& picture);
bool CompileScientificBody(PictureCursor& cursor, CompiledPicture& picture);
bool CompileDateBody(PictureCursor& cursor, CompiledPicture& picture);
bool CompileTimeBody(PictureCursor& cursor, CompiledPicture& picture);

// Widest picture we compile: display widths are 16-bit, and no real display needs more.
inline constexpr int kMaxStringWidth = 65535;
// Widest numeric or scientific picture; the decimal engine holds 32 + 32 digits, so wider
// numeric layouts could only ever show leading fill.
inline constexpr int kMaxNumericWidth = 255;
inline constexpr int kMaxDecimalPlaces = 32;

// A number split into its decimal digits, already rounded to the places it is shown with.
struct DecimalDigits {
  bool negative = false;
  std::string integer;    // no leading zeros; empty for a value below 1
  std::string fraction;   // exactly the places shown
  bool overflow = false;  // the value could not be held (too large, infinite): shown as '#'
  bool IsZero() const;
};

// The numeric, pattern and scientific layouts.
std::string LayOutNumeric(const DecimalDigits& digits, const CompiledPicture& picture);
std::string LayOutPattern(const DecimalDigits& digits, const CompiledPicture& picture);
std::string LayOutScientific(double value, const CompiledPicture& picture);

// Dates and times: the date or time number laid out along the element list.
std::string LayOutCalendar(std::int32_t number, const CompiledPicture& picture);
// Deformat of dates and times: the date number (0 when no field was given) and the time number
// (0 when all fields are 0, -1 for an impossible time).
std::int32_t ReadDate(std::string_view text, const CompiledPicture& picture);
std::int32_t ReadTime(std::string_view text, const CompiledPicture& picture);

// Display text of `width` blanks.
inline std::string Blanks(std::size_t width) { return std::string(width, ' '); }

}  // namespace ordilan::picture_detail

namespace ordilan::picture_detail {

// What pictures take from the international settings, read when a picture is compiled (names)
// or when a host table entry is first built.
std::vector<std::string> MonthNames();          // 12 full names
std::vector<std::string> MonthAbbreviations();  // 12 three-letter abbreviations
std::vector<std::string> AmPmTexts();           // AM and PM, at most two characters each

// The host formats in the letters of date and time pictures.
struct HostFormats {
  std::string short_date;  // date picture 17
  std::string long_date;   // date picture 18
  std::string short_time;  // time picture 7: hours and minutes
  std::string long_time;   // time picture 8: with seconds
};
HostFormats CurrentHostFormats();

}  // namespace ordilan::picture_detail
