/*
 * Checks how the international settings are built from a profile file and an environment file in a
 * temporary directory. It also checks how host date formats become picture letters and how
 * character tables are installed. Each fixture test names files that exist only after the test
 * writes them, so an unwritten environment file exercises the missing-file path. TearDown
 * reinstalls the defaults so that tables installed by one test cannot reach the next.
 */
#include "runtime/intl_settings.h"

#include <gtest/gtest.h>

#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

using testing::WriteWholeFile;

class IntlSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { InstallIntlSettings(IntlSettings{}); }
  IntlSources Sources() const { return {dir_.File("profile.ini"), dir_.File("ordilan.ENV")}; }
  testing::TempDir dir_;
};

TEST_F(IntlSettingsTest, DefaultsWhenNothingIsThere) {
  ClearError();
  const IntlSettings settings = ReadIntlSettings(Sources());
  // Nothing was written, so the missing environment file posts error 2 while every field keeps its
  // default.
  EXPECT_EQ(ErrorCode(), 2);
  const IntlSettings defaults;
  EXPECT_EQ(settings.month_names, defaults.month_names);
  EXPECT_EQ(settings.am_text, "AM");
  EXPECT_EQ(settings.pm_text, "PM");
  EXPECT_EQ(settings.time_separator, ':');
  EXPECT_EQ(settings.short_date_format, "mm/dd/yy");
  EXPECT_EQ(settings.long_date_format, "NNNNNNNNN dd, yyyy");
  EXPECT_EQ(settings.short_time_format, "hh:mm");
  EXPECT_EQ(settings.long_time_format, "hh:mm:ss");
  EXPECT_EQ(settings.char_tables.collation, CharTables::Defaults().collation);
}

TEST_F(IntlSettingsTest, HostRegionalSettings) {
  WriteWholeFile(Sources().profile_file,
                 "[intl]\niTime=1\niTLzero=0\nsTime=.\ns1159=vorm\ns2359=\n"
                 "sShortDate=dd.MM.yyyy\nsLongDate=dddd, d. MMMM yyyy\n");
  const IntlSettings settings = ReadIntlSettings(Sources());
  EXPECT_EQ(settings.time_24_hour, 1);
  // s1159 "vorm" is cut to two characters and, with no environment file overriding it, also
  // becomes the shown AM text; the empty s2359 gives an empty PM text.
  EXPECT_EQ(settings.am_text, "vo");
  EXPECT_EQ(settings.pm_text, "");
  EXPECT_EQ(settings.short_date_format, "dd.mm.yyyy");
  EXPECT_EQ(settings.long_date_format, "Dd. NNNNNNNNN yyyy");
  // The time formats take the '.' of sTime as their separator, and the date formats drop the
  // weekday of sLongDate.
  EXPECT_EQ(settings.short_time_format, "Hh.mm");
  EXPECT_EQ(settings.long_time_format, "Hh.mm.ss");
}

TEST(HostDateFormats, ShortDates) {
  struct Case {
    const char* host;
    const char* want;
  };
  // A missing year is appended, a single M or d becomes Mm or Dd, and a format with no usable
  // fields falls back to the default mm/dd/yy.
  static const Case kCases[] = {
      {"MM/dd/yy", "mm/dd/yy"},     {"M/d/yy", "Mm/Dd/yy"},       {"d/M/yyyy", "Dd/Mm/yyyy"},
      {"yyyy-MM-dd", "yyyy-mm-dd"}, {"dd-MMM-yy", "dd-NNN-yy"},   {"yy.MM.dd", "yy.mm.dd"},
      {"dd MM", "dd mm yy"},        {"nothing", "mm/dd/yy"},      {"", "mm/dd/yy"},
      {"dMy", "Dd/Mm/yy"},          {"Ml Md yyyy", "Mm/Dd/yyyy"}, {"MM'dd'yy", "mm/dd/yy"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ShortDateFormatFromHost(c.host), c.want) << c.host;
}

TEST(HostDateFormats, LongDates) {
  struct Case {
    const char* host;
    const char* want;
  };
  // Weekday names and quoted text are left out; a format without month and day, or with an
  // unterminated quote, falls back to the default.
  static const Case kCases[] = {
      {"ddd', 'MMMM' 'dd', 'yyyy", "NNNNNNNNN dd, yyyy"},
      {"dddd, MMMM d, yyyy", "NNNNNNNNN Dd, yyyy"},
      {"d 'de' MMMM 'de' yyyy", "Dd NNNNNNNNN yyyy"},
      {"MMMM d, yyyy dddd", "NNNNNNNNN Dd, yyyy"},
      {"dd MMM yy", "dd NNN yy"},
      {"'it''s' d/M/y", "Dd/Mm/yy"},
      {"dddd", "NNNNNNNNN dd, yyyy"},
      {"'unterminated", "NNNNNNNNN dd, yyyy"},
  };
  for (const Case& c : kCases) EXPECT_EQ(LongDateFormatFromHost(c.host), c.want) << c.host;
}

TEST_F(IntlSettingsTest, EnvironmentFileOverridesHostAndInstallsTables) {
  WriteWholeFile(Sources().profile_file, "[intl]\ns1159=vm\ns2359=nm\n");
  WriteWholeFile(Sources().environment_file, "VELAMPM=am,pm\nVELCASE=\xC0,\xE0\n");
  ClearError();
  LoadIntlSettings(Sources());
  // An existing environment file posts no error.
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(CurrentIntlSettings().am_text, "am");
  EXPECT_EQ(CurrentIntlSettings().pm_text, "pm");
  // VELAMPM replaces the shown texts, while the host texts keep the profile's values.
  EXPECT_EQ(CurrentIntlSettings().host_am_text, "vm");
  // LoadIntlSettings installs the tables, so the VELCASE pair makes 0xC0 the upper case of 0xE0
  // until the defaults are installed again.
  EXPECT_EQ(CurrentCharTables().ToUpper(0xE0), 0xC0);
  InstallIntlSettings(IntlSettings{});
  EXPECT_EQ(CurrentCharTables().ToUpper(0xE0), 0xE0);
}

TEST_F(IntlSettingsTest, WindowsInsteadOfAFile) {
  ClearError();
  const IntlSettings settings = ReadIntlSettings({Sources().profile_file, "WINDOWS"});
  // WINDOWS names no file, so no error 2 is posted and case comes from the host's locale.
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(settings.char_tables.ToUpper(0xE9), 0xC9);
}

TEST(EnvironmentFilePath, BesideTheExecutable) {
  const std::string path = EnvironmentFilePath();
  // Only the file name is compared: the test executable's name followed by .ENV.
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "ordilan_runtime_tests.ENV");
}

}  // namespace
}  // namespace ordilan
