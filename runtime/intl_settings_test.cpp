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
  EXPECT_EQ(ErrorCode(), 2);
  const IntlSettings defaults;
  EXPECT_EQ(settings.month_names, defaults.month_names);
  EXPECT_EQ(settings.am_text, "AM");
  EXPECT_EQ(settings.pm_text, "PM");
  EXPECT_EQ(settings.time_separator, ':');
  EXPECT_EQ(settings.time_24_hour, 0);
  EXPECT_EQ(settings.hours_leading_zero, 1);
  EXPECT_EQ(settings.host_short_date, "MM/dd/yy");
  EXPECT_EQ(settings.host_long_date, "ddd', 'MMMM' 'dd', 'yyyy");
  EXPECT_EQ(settings.char_tables.collation, CharTables::Defaults().collation);
}

TEST_F(IntlSettingsTest, HostRegionalSettings) {
  WriteWholeFile(Sources().profile_file,
                 "[intl]\niTime=1\niTLzero=0\nsTime=.:\ns1159=vorm\ns2359=\n"
                 "sShortDate=dd.MM.yyyy\nsLongDate=dddd, d. MMMM yyyy\n");
  IntlSettings settings = ReadIntlSettings(Sources());
  EXPECT_EQ(settings.time_24_hour, 1);
  EXPECT_EQ(settings.hours_leading_zero, 0);
  EXPECT_EQ(settings.time_separator, '.');
  EXPECT_EQ(settings.host_am_text, "vo");
  EXPECT_EQ(settings.am_text, "vo");
  EXPECT_EQ(settings.pm_text, "");
  EXPECT_EQ(settings.host_short_date, "dd.MM.yyyy");
  EXPECT_EQ(settings.host_long_date, "dddd, d. MMMM yyyy");
  // An empty separator keeps the default; formats are cut to 255 characters.
  WriteWholeFile(Sources().profile_file,
                 "[intl]\nsTime=\nsShortDate=" + std::string(300, 'd') + "\n");
  settings = ReadIntlSettings(Sources());
  EXPECT_EQ(settings.time_separator, ':');
  EXPECT_EQ(settings.host_short_date.size(), 255u);
}

TEST_F(IntlSettingsTest, EnvironmentFileOverridesHostAndInstallsTables) {
  WriteWholeFile(Sources().profile_file, "[intl]\ns1159=vm\ns2359=nm\n");
  WriteWholeFile(Sources().environment_file, "VELAMPM=am,pm\nVELCASE=\xC0,\xE0\n");
  ClearError();
  LoadIntlSettings(Sources());
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(CurrentIntlSettings().am_text, "am");
  EXPECT_EQ(CurrentIntlSettings().pm_text, "pm");
  EXPECT_EQ(CurrentIntlSettings().host_am_text, "vm");
  EXPECT_EQ(CurrentCharTables().ToUpper(0xE0), 0xC0);
  InstallIntlSettings(IntlSettings{});
  EXPECT_EQ(CurrentCharTables().ToUpper(0xE0), 0xE0);
}

TEST_F(IntlSettingsTest, WindowsInsteadOfAFile) {
  ClearError();
  const IntlSettings settings = ReadIntlSettings({Sources().profile_file, "WINDOWS"});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(settings.char_tables.ToUpper(0xE9), 0xC9);
}

TEST(EnvironmentFilePath, BesideTheExecutable) {
  const std::string path = EnvironmentFilePath();
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "ordilan_runtime_tests.ENV");
}

}  // namespace
}  // namespace ordilan
