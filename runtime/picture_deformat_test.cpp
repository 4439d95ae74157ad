/*
 * Tests Deformat by compiling each picture and comparing the text it reads back against the
 * expected value text. Numeric and pattern cases cover signs, currency, grouping, fills, an
 * implied point and a blank decimal character. Scientific, string and key-in cases check which
 * characters are kept, and an invalid picture returns its text unchanged. Calendar cases run under
 * a fixture with a fixed clock, so two-digit years resolve the same way each run, and they build
 * expected values with DateFromCalendar and MakeTime.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/clock.h"
#include "runtime/dates.h"
#include "runtime/picture.h"

namespace ordilan {
namespace {

struct DeformatCase {
  const char* picture;
  const char* text;
  const char* value;
};

// The result of CompilePicture is ignored, so an invalid picture such as "@q" is still deformatted
// and checked.
void ExpectDeformats(const DeformatCase* begin, const DeformatCase* end) {
  for (const DeformatCase* c = begin; c != end; ++c) {
    CompiledPicture picture;
    CompilePicture(c->picture, picture);
    EXPECT_EQ(Deformat(c->text, picture), c->value) << c->picture << " '" << c->text << "'";
  }
}

TEST(PictureDeformat, NumericAndPattern) {
  // An empty text or one with no digits must read as "0", and "-0.00" must lose its minus because
  // the value is zero.
  static const DeformatCase kCases[] = {
      {"@n9", "1,234,567", "1234567"},
      {"@n-9.2", "  -123.45", "-123.45"},
      {"@n(9.2)", "  (12.50)", "-12.50"},
      {"@n9.2-", "   12.50-", "-12.50"},
      {"@n9.2", "+12.5", "12.5"},
      {"@n$9.2", "$1,234.50", "1234.50"},
      {"@n12`2", "    1.234,50", "1234.50"},
      {"@n9.2~ EUR~", "12.50 EUR", "12.50"},
      {"@n09", "001234567", "1234567"},
      {"@n*9", "*****1234", "1234"},
      {"@n3.2", ".50", "0.50"},
      {"@n9.2", "", "0"},
      {"@n9.2", "   -0.00", "0.00"},
      // A text typed without the picture's layout still reads.
      {"@n9.2", "1234.5", "1234.5"},
      {"@n9.2", "abc", "0"},
      // Implied point: the last two digits are the fraction.
      {"@n9v2", "00012345", "123.45"},
      {"@n9v2", "5", "0.05"},
      // Blank decimal character: the last blank between two digits is the point.
      {"@n9_2", "  1234 50", "1234.50"},
      // Grouping and decimal character alike: the last one is the point.
      {"@n10..2", "1.234.567", "1234.567"},
      {"@p###-##-####p", "123-45-6789", "123456789"},
      {"@p(<<<)###-####p", "(   ) 555-1234", "5551234"},
      {"@p###p", "", "0"},
  };
  ExpectDeformats(std::begin(kCases), std::end(kCases));
}

TEST(PictureDeformat, ScientificStringAndKeyIn) {
  // Scientific texts keep their digits, one point, the exponent mark and its sign. String texts
  // are cut to the display width, and key-in texts keep only the typed positions.
  static const DeformatCase kCases[] = {
      {"@e12.4", "-1.2346E+003", "-1.2346E+003"},
      {"@e12.4", " 1.2346E-003", "1.2346E-003"},
      {"@e12`4", " 1,2346E+003", "1.2346E+003"},
      {"@e12.4", "x", "0"},
      {"@s5", "abcdefgh", "abcde"},
      {"@s5", "ab", "ab"},
      {"@k###-##-####k", "123-45-6789", "123456789"},
      {"@k^^\\-?|<#k", "AB-x 12", "ABx12"},
      {"@k###k", "1", "1"},
      // An invalid picture gives the text back.
      {"@q", "any text", "any text"},
  };
  ExpectDeformats(std::begin(kCases), std::end(kCases));
}

// Members are constructed in declaration order, so clock_ exists before scoped_clock_ is built
// from it and is destroyed after it.
class PictureDeformatCalendar : public ::testing::Test {
 protected:
  FixedClock clock_{LocalDateTime{2026, 12, 13, 10, 0, 0, 0}};
  ScopedClock scoped_clock_{clock_};
};

// Takes month, day and year in the order the date texts show them, and passes them to
// DateFromCalendar as year, month and day.
std::string DateText(int month, int day, int year) {
  return std::to_string(DateFromCalendar(year, month, day));
}

std::string TimeText(int hours, int minutes, int seconds) {
  return std::to_string(MakeTime(hours, minutes, seconds, 0));
}

TEST_F(PictureDeformatCalendar, Dates) {
  // The expected text is kept in a named string so the pointers stored in the case array stay
  // valid for the whole test.
  const std::string jan_1_1999 = DateText(1, 1, 1999);
  // A text that names no valid month, or has only blanks or letters in its digit positions, must
  // read as 0.
  const DeformatCase kCases[] = {
      {"@d1", " 1/01/99", jan_1_1999.c_str()},
      {"@d1", "1/1/99", jan_1_1999.c_str()},
      {"@d01", "01/01/99", jan_1_1999.c_str()},
      {"@d6.", "01.01.1999", jan_1_1999.c_str()},
      {"@d2", "1/1/1999", jan_1_1999.c_str()},
      // A four-digit year typed into two positions is read in full.
      {"@d1", "1/1/1999", jan_1_1999.c_str()},
      {"@d4", "January   1, 1999", jan_1_1999.c_str()},
      {"@d3", "jan  1, 1999", jan_1_1999.c_str()},
      {"@d7", " 1 JANUARY 99", jan_1_1999.c_str()},
      {"@d11", "990101", jan_1_1999.c_str()},
      {"@d12", "19990101", jan_1_1999.c_str()},
      // Month-and-year pictures take day 1.
      {"@d14", " 1/1999", jan_1_1999.c_str()},
      {"@d15", "99/01", jan_1_1999.c_str()},
      {"@d1", "", "0"},
      {"@d1", "  /  /  ", "0"},
      {"@d1", "ab/cd/ef", "0"},
      {"@d3", "Foo  1, 1999", "0"},
  };
  ExpectDeformats(std::begin(kCases), std::end(kCases));
}

TEST_F(PictureDeformatCalendar, CenturyWindowOfTwoDigitYears) {
  const std::string y2045 = DateText(1, 1, 2045);
  const std::string y1946 = DateText(1, 1, 1946);
  const std::string y1966 = DateText(1, 1, 1966);
  const std::string y2065 = DateText(1, 1, 2065);
  const std::string y2036 = DateText(1, 1, 2036);
  const std::string y1937 = DateText(1, 1, 1937);
  // Each pair marks the edge of a window: with "<60" a 66 goes back to the previous century and a
  // 65 stays ahead, and ">10" splits at 36 and 37 the same way.
  const DeformatCase kCases[] = {
      // Window 80 in 2026: 80 years back, 19 ahead.
      {"@d2", "1/1/45", y2045.c_str()},
      {"@d2", "1/1/46", y1946.c_str()},
      // <60: 60 years back.
      {"@d2<60", "1/1/66", y1966.c_str()},
      {"@d2<60", "1/1/65", y2065.c_str()},
      // >10: 10 years ahead.
      {"@d2>10", "1/1/36", y2036.c_str()},
      {"@d2>10", "1/1/37", y1937.c_str()},
  };
  ExpectDeformats(std::begin(kCases), std::end(kCases));
}

TEST_F(PictureDeformatCalendar, Times) {
  const std::string five_past_one_pm = TimeText(13, 5, 0);
  const std::string noon = TimeText(12, 0, 0);
  const std::string twenty_past_midnight = TimeText(0, 20, 0);
  const std::string last_second = TimeText(23, 59, 59);
  // An empty text reads as 0, the same as midnight, while an hour of 24, a minute or second of 60,
  // or 13 with PM must give -1.
  const DeformatCase kCases[] = {
      {"@t3", " 1:05PM", five_past_one_pm.c_str()},
      {"@t3", "1:05 pm", five_past_one_pm.c_str()},
      {"@t1", "13:05", five_past_one_pm.c_str()},
      {"@t2", "1305", five_past_one_pm.c_str()},
      {"@t3", "12:00PM", noon.c_str()},
      {"@t3", "12:20AM", twenty_past_midnight.c_str()},
      {"@t6", "11:59:59PM", last_second.c_str()},
      {"@t5", "235959", last_second.c_str()},
      {"@t1", "00:00", "0"},
      {"@t1", "", "0"},
      {"@t1", "24:00", "-1"},
      {"@t1", "12:60", "-1"},
      {"@t4", "12:00:60", "-1"},
      {"@t3", "13:00PM", "-1"},
  };
  ExpectDeformats(std::begin(kCases), std::end(kCases));
}

}  // namespace
}  // namespace ordilan
