/*
 * Tests the picture formatter against compiled pictures of every family: numbers, patterns,
 * scientific, dates, times, strings and key-in. Most tests are tables in which each row is
 * compiled through `Compiled`, formatted, compared with the expected text and checked to be
 * exactly `display_width` long. Later tests install international settings before compiling, read
 * formatted text back with `Deformat` to check round trips, and size edit buffers from pictures.
 * `NamesComeFromTheInternationalSettings` changes the installed settings and restores the defaults
 * before it returns, so the other tests see the default names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "runtime/clock.h"
#include "runtime/dates.h"
#include "runtime/decimal.h"
#include "runtime/edit_buffer.h"
#include "runtime/intl_settings.h"
#include "runtime/picture.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// A picture that fails to compile records a test failure but is still returned, so the caller goes
// on with it.
CompiledPicture Compiled(std::string_view text) {
  CompiledPicture picture;
  EXPECT_EQ(CompilePicture(text, picture), 1) << text;
  return picture;
}

struct NumberCase {
  const char* picture;
  const char* value;  // read as a DECIMAL
  const char* shown;
};

TEST(PictureFormat, Numbers) {
  static const NumberCase kCases[] = {
      // Nine positions, two separators; a fill turns grouping off.
      {"@n9", "1234567", "1,234,567"},
      {"@n09", "1234567", "001234567"},
      {"@n_9", "1234567", "  1234567"},
      {"@n*9", "1234567", "**1234567"},
      {"@n9", "1234", "    1,234"},
      {"@n9", "0", "        0"},
      // Comma as decimal character, point as grouping.
      {"@n12`2", "1234.5", "    1.234,50"},
      {"@n12_2", "1234.5", "    1,234 50"},
      {"@n-9.2", "-12.5", "   -12.50"},
      {"@n-9.2", "12.5", "    12.50"},
      {"@n-*9.2", "-12.5", "-***12.50"},
      {"@n(9.2)", "-12.5", "  (12.50)"},
      {"@n(9.2)", "12.5", "   12.50 "},
      {"@n9.2-", "-12.5", "   12.50-"},
      {"@n9.2-", "12.5", "   12.50 "},
      {"@n$9.2", "1234.5", "$1,234.50"},
      {"@n$9.2", "-1.5", "$   -1.50"},
      {"@n9.2~ EUR~", "12.5", "12.50 EUR"},
      {"@n~a~~b~9.2", "12.5", "a~b 12.50"},
      {"@n3.2", "0.5", ".50"},
      {"@n9.2", "0.5", "     0.50"},
      {"@n3", "1234", "###"},
      {"@n9.2", "12345678", "##,###.##"},
      {"@n-3", "-5", " -5"},
      // Without a sign position the minus takes the fill in front of the digits ...
      {"@n9", "-1234", "   -1,234"},
      {"@n09", "-5", "-00000005"},
      {"@n*9", "-5", "-*******5"},
      // ... and a value that leaves no room for it cannot be shown.
      {"@n4", "-1234", "####"},
      {"@n3.2", "-0.5", ".##"},
      {"@n9.2B", "0", "         "},
      {"@n9.2B", "0.001", "         "},
      {"@n9.2", "2.345", "     2.35"},
      {"@n9.2", "-2.345", "    -2.35"},
      {"@n9.2", "-0.001", "     0.00"},
      // Implied point: laid out, not shown.
      {"@n9v2", "123.45", "   12345"},
      {"@n09v2", "1.5", "00000150"},
      {"@n12..2", "1234567.5", "1.234.567.50"},
      {"@p###-##-####p", "123456789", "123-45-6789"},
      {"@p(<<<)###-####p", "5551234", "(   )555-1234"},
      {"@p<<#p", "5", "  5"},
      {"@p#<#p", "5", "0 5"},
      {"@p###p", "1234", "###"},
      {"@p###p", "-5", "###"},
      {"@p###pB", "0", "   "},
      {"@e12.4", "1234.5", " 1.2345E+003"},
      {"@e12.4", "-0.00012345", "-1.2345E-004"},
      {"@e12.4", "0", " 0.0000E+000"},
      {"@e14.4", "1234.5", " 123.4500E+001"},
      {"@e10.3", "-1234", "-.123E+004"},
      {"@e12`4", "1234.5", " 1,2345E+003"},
      {"@e12.4B", "0", "            "},
  };
  for (const NumberCase& c : kCases) {
    const CompiledPicture picture = Compiled(c.picture);
    const std::string shown = Format(Decimal::FromText(c.value), picture);
    EXPECT_EQ(shown, c.shown) << c.picture << " " << c.value;
    // The width check holds for implied points too: "@n9v2" shows "   12345", eight positions,
    // because the hidden point takes none.
    EXPECT_EQ(shown.size(), picture.display_width) << c.picture;
  }
}

TEST(PictureFormat, ScientificOfNegativeMantissaWithNoIntegerDigits) {
  // @e10.3 has no integer digits: the mantissa is .ddd and the sign stands first.
  EXPECT_EQ(Format(-1234.0, Compiled("@e10.3")), "-.123E+004");
  EXPECT_EQ(Format(0.5, Compiled("@e10.3")), " .500E+000");
  EXPECT_EQ(Format(1e-300, Compiled("@e12.4")), " 1.0000E-300");
  // 9.99996 rounds at four places to 10.0000, so the mantissa becomes 1.0000 and the exponent
  // moves up to +001.
  EXPECT_EQ(Format(9.99996, Compiled("@e12.4")), " 1.0000E+001");
}

TEST(PictureFormat, EveryInputKindConvertsToTheStorageClass) {
  const CompiledPicture numeric = Compiled("@n-12.2");
  EXPECT_EQ(Format(1234.5, numeric), "    1,234.50");
  EXPECT_EQ(Format(-7, numeric), "       -7.00");
  // "@n-12.2" leaves 12 - 1 sign - 1 point - 2 places = 8 integer positions, one separator and
  // seven digits, so nine digits cannot fit and only '#' is shown.
  EXPECT_EQ(Format(std::int64_t{123456789}, numeric), " ####,###.##");
  EXPECT_EQ(Format("1234.567", numeric), "    1,234.57");
  // Leading blanks and the minus are taken by the decimal reader.
  EXPECT_EQ(Format(std::string_view("  -3"), numeric), "       -3.00");

  const CompiledPicture text = Compiled("@s6");
  EXPECT_EQ(Format("abcdefgh", text), "abcdef");
  EXPECT_EQ(Format("ab", text), "ab    ");
  EXPECT_EQ(Format(2.5, text), "2.5   ");
  EXPECT_EQ(Format(-42, text), "-42   ");
  // A decimal shown through a string picture uses its own text form, which here has no trailing
  // zero.
  EXPECT_EQ(Format(Decimal::FromText("1.50"), text), "1.5   ");
  // Values the decimal engine cannot hold never show as digits.
  EXPECT_EQ(Format(1e300, numeric), " ####,###.##");
  EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN(), numeric), " ####,###.##");
  EXPECT_EQ(Format(-std::numeric_limits<double>::infinity(), Compiled("@e12.4")), " #.####E+###");
  EXPECT_EQ(Format("123-45", Compiled("@k###-##k")), "123-45");
  // Key-in pictures are fitted like strings, so a short text is padded with blanks rather than
  // laid along the pattern.
  EXPECT_EQ(Format("12", Compiled("@k###-##k")), "12    ");

  const CompiledPicture date = Compiled("@d2");
  const std::int32_t day = DateFromCalendar(1999, 1, 1);
  EXPECT_EQ(Format(day, date), " 1/01/1999");
  EXPECT_EQ(Format(static_cast<double>(day) + 0.4, date), " 1/01/1999");
  // A day number given as text is read as a decimal and then clamped to a 32-bit day number.
  EXPECT_EQ(Format(std::to_string(day), date), " 1/01/1999");

  // An invalid picture shows the value unformatted.
  CompiledPicture invalid;
  // The unknown family letter makes `CompilePicture` return 0; each input kind then comes back
  // unformatted.
  ASSERT_EQ(CompilePicture("@q5", invalid), 0);
  EXPECT_EQ(Format("as typed", invalid), "as typed");
  EXPECT_EQ(Format(2.5, invalid), "2.5");
  EXPECT_EQ(Format(12, invalid), "12");
}

TEST(PictureFormat, ValueReferences) {
  std::uint8_t decimal_bytes[3] = {0xF1, 0x23, 0x45};  // DECIMAL(5,2) -123.45
  const auto decimal = MakeValueRef(TypeCode::kDecimal, decimal_bytes, 3, 2);
  ASSERT_NE(decimal, nullptr);
  EXPECT_EQ(Format(*decimal, Compiled("@n-9.2")), "  -123.45");

  char text[8];
  // Eight characters with trailing blanks and no terminator, as a fixed-length string field holds
  // them.
  std::memcpy(text, "12.5    ", 8);
  const auto string = MakeValueRef(TypeCode::kString, text, 8);
  EXPECT_EQ(Format(*string, Compiled("@n9.2")), "    12.50");
  // "@s4" cuts the eight characters to four, leaving "12.5".
  EXPECT_EQ(Format(*string, Compiled("@s4")), "12.5");

  std::uint32_t packed_date = PackDate(DateFromCalendar(2026, 12, 13));
  const auto date = MakeValueRef(TypeCode::kDate, &packed_date, 4);
  EXPECT_EQ(Format(*date, Compiled("@d6.")), "13.12.2026");

  double real = -0.5;
  const auto real_ref = MakeValueRef(TypeCode::kReal, &real, 8);
  // "@n-5.2" keeps 5 - 1 sign - 1 point - 2 places = 1 integer position, and that last digit shows
  // 0, unlike "@n3.2" which has none.
  EXPECT_EQ(Format(*real_ref, Compiled("@n-5.2")), "-0.50");
}

struct CalendarCase {
  const char* picture;
  std::int32_t number;
  const char* shown;
};

TEST(PictureFormat, DatesAndTimes) {
  const std::int32_t jan_1_1999 = DateFromCalendar(1999, 1, 1);
  const std::int32_t dec_13_2026 = DateFromCalendar(2026, 12, 13);
  const std::int32_t five_past_one_pm = MakeTime(13, 5, 0, 0);
  const std::int32_t just_after_midnight = MakeTime(0, 0, 1, 0);
  const CalendarCase kCases[] = {
      {"@d1", jan_1_1999, " 1/01/99"},
      {"@d01", jan_1_1999, "01/01/99"},
      {"@d*1", jan_1_1999, "*1/01/99"},
      // Format 6 is "Dd/mm/yyyy": its day suppresses a leading zero like the month of format 1.
      {"@d6.", jan_1_1999, " 1.01.1999"},
      {"@d06.", jan_1_1999, "01.01.1999"},
      {"@d4", jan_1_1999, "January    1, 1999"},
      {"@d3", dec_13_2026, "Dec 13, 2026"},
      {"@d5-", dec_13_2026, "13-12-26"},
      {"@d7_", jan_1_1999, " 1 Jan 99"},
      {"@d9`", dec_13_2026, "26,12,13"},
      {"@d12", dec_13_2026, "20261213"},
      {"@d13", dec_13_2026, "12/26"},
      {"@d19", dec_13_2026, "13 December  2026"},
      {"@d20", jan_1_1999, "January    1 1999"},
      {"@d17", jan_1_1999, "01/01/99"},
      {"@d18", jan_1_1999, "January   01, 1999"},
      {"@d2B", 0, "          "},
      {"@d2", 4, " 1/01/1801"},
      {"@d2", 2994626, "12/31/9999"},
      {"@t3", five_past_one_pm, " 1:05PM"},
      {"@t1", five_past_one_pm, "13:05"},
      {"@t2", five_past_one_pm, "1305"},
      {"@t4", five_past_one_pm, "13:05:00"},
      {"@t5.", five_past_one_pm, "130500"},
      {"@t6", just_after_midnight, "12:00:01AM"},
      {"@t01", MakeTime(9, 30, 0, 0), "09:30"},
      {"@t*3", MakeTime(9, 30, 0, 0), "*9:30AM"},
      {"@t4-", MakeTime(23, 59, 59, 99), "23-59-59"},
      // The host time formats (defaults: leading zero, ':').
      {"@t7", five_past_one_pm, "13:05"},
      {"@t8", five_past_one_pm, "13:05:00"},
      {"@t1B", 0, "     "},
  };
  for (const CalendarCase& c : kCases) {
    const CompiledPicture picture = Compiled(c.picture);
    const std::string shown = Format(c.number, picture);
    EXPECT_EQ(shown, c.shown) << c.picture << " " << c.number;
    // Every calendar row must also fill the picture's full display width, blanks included.
    EXPECT_EQ(shown.size(), picture.display_width) << c.picture;
  }
}

// Month names, abbreviations and AM/PM texts are those of the settings in force when the picture
// is compiled (or, for reading, when the text is read).
TEST(PictureFormat, NamesComeFromTheInternationalSettings) {
  IntlSettings settings;
  settings.month_names[0] = "Januar";
  settings.month_names[2] = "Maerz";
  settings.month_abbreviations[2] = "Mrz";
  settings.am_text = "vorm";
  settings.pm_text = "nm";
  // The settings must be in force while compiling; they are put back to the defaults before any
  // formatting below.
  InstallIntlSettings(settings);
  const std::int32_t march_5 = DateFromCalendar(2026, 3, 5);
  const CompiledPicture full = Compiled("@d4");
  const CompiledPicture abbreviated = Compiled("@d8");
  const CompiledPicture twelve_hour = Compiled("@t3");
  InstallIntlSettings(IntlSettings{});

  // The names still come from the changed settings after the defaults were restored, so they were
  // taken when the picture was compiled.
  EXPECT_EQ(Format(march_5, full), "Maerz      5, 2026");
  EXPECT_EQ(Format(march_5, abbreviated), " 5 Mrz 2026");
  // "vorm" is cut to its first two characters, "vo", when the texts are taken from the settings.
  EXPECT_EQ(Format(MakeTime(9, 5, 0, 0), twelve_hour), " 9:05vo");
  EXPECT_EQ(Format(MakeTime(21, 5, 0, 0), twelve_hour), " 9:05nm");
  EXPECT_EQ(Deformat(" 9:05nm", twelve_hour), std::to_string(MakeTime(21, 5, 0, 0)));
  // Reading matches the abbreviations in force now.
  EXPECT_EQ(Deformat(" 5 Mar 2026", abbreviated), std::to_string(march_5));
  // "Mrz" no longer matches the default abbreviations in force at reading time, so the read gives
  // 0.
  EXPECT_EQ(Deformat(" 5 Mrz 2026", abbreviated), "0");
}

TEST(PictureFormat, FormattedTextReadsBackToTheValue) {
  // Pins the current time seen while reading, so the results do not depend on the day the test
  // runs.
  FixedClock clock(LocalDateTime{2026, 12, 13, 10, 0, 0, 0});
  ScopedClock scoped_clock(clock);
  const struct {
    const char* picture;
    const char* value;
  } kCases[] = {
      {"@n-12.2", "-1234.5"},         {"@n(12.2)", "-0.25"},
      {"@n$12`2", "98765.43"},        {"@n09v2", "1.5"},
      {"@n12_2", "1234.5"},           {"@n9.2~ EUR~", "-1.5"},
      {"@p###-##-####p", "12345678"}, {"@n*12.3-", "-12.345"},
  };
  for (const auto& c : kCases) {
    const CompiledPicture picture = Compiled(c.picture);
    const Decimal value = Decimal::FromText(c.value);
    const std::string shown = Format(value, picture);
    // Compared as decimals, so a read-back text that differs only in trailing zeros still passes.
    EXPECT_EQ(Decimal::FromText(Deformat(shown, picture)).Compare(value), 0)
        << c.picture << " '" << shown << "' -> " << Deformat(shown, picture);
  }
  for (const char* text : {"@d1", "@d2", "@d3", "@d4", "@d5", "@d6", "@d7", "@d8", "@d9", "@d10",
                           "@d11", "@d12", "@d17", "@d18", "@d19", "@d20", "@d6.<50"}) {
    const CompiledPicture picture = Compiled(text);
    // A leap day checks that February 29 survives every date picture, the "<50" variant included.
    const std::int32_t day = DateFromCalendar(2020, 2, 29);
    EXPECT_EQ(Deformat(Format(day, picture), picture), std::to_string(day)) << text;
  }
  for (const char* text : {"@t1", "@t2", "@t3", "@t4", "@t5", "@t6", "@t7", "@t8"}) {
    const CompiledPicture picture = Compiled(text);
    for (const std::int32_t time :
         {MakeTime(0, 1, 0, 0), MakeTime(12, 0, 0, 0), MakeTime(23, 58, 0, 0)}) {
      EXPECT_EQ(Deformat(Format(time, picture), picture), std::to_string(time)) << text;
    }
  }
}

TEST(PictureFormat, EditBuffers) {
  const struct {
    const char* picture;
    TypeCode type;
    std::size_t size;
    int places;
  } kCases[] = {
      {"@d6", TypeCode::kLong, 4, 0},
      {"@t3", TypeCode::kLong, 4, 0},
      {"@e12.4", TypeCode::kReal, 8, 0},
      {"@s20", TypeCode::kString, 21, 0},
      {"@k###-##k", TypeCode::kString, 7, 0},
      // (integer digits + places + 2) / 2 bytes.
      {"@n-12.2", TypeCode::kDecimal, 5, 2},
      {"@n9", TypeCode::kDecimal, 4, 0},
      {"@p###-##-####p", TypeCode::kDecimal, 5, 0},
  };
  for (const auto& c : kCases) {
    EditBuffer buffer = MakeEditBuffer(Compiled(c.picture));
    ASSERT_TRUE(buffer.HasValue()) << c.picture;
    EXPECT_EQ(buffer.Type(), c.type) << c.picture;
    EXPECT_EQ(buffer.Value().Type(), c.type) << c.picture;
    // The decimal sizes follow the stated rule: "@n-12.2" has seven integer digits, (7 + 2 + 2) /
    // 2 = 5 bytes; "@n9" has seven, (7 + 0 + 2) / 2 = 4.
    EXPECT_EQ(buffer.Size(), c.size) << c.picture;
    EXPECT_EQ(buffer.Value().Places(), c.places) << c.picture;
  }
  // The buffer holds what the picture shows, also after it moved.
  const CompiledPicture picture = Compiled("@n-12.2");
  EditBuffer buffer = MakeEditBuffer(picture);
  buffer.Value().SetText(Deformat("  -1,234.56", picture));
  EditBuffer moved = std::move(buffer);
  // The value is read after the move, so it must belong to the moved-to buffer.
  EXPECT_EQ(Format(moved.Value(), picture), "   -1,234.56");

  // A default-built picture gives a buffer with no value.
  EXPECT_FALSE(MakeEditBuffer(CompiledPicture{}).HasValue());
}

}  // namespace
}  // namespace ordilan
