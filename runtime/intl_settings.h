#pragma once
// The international settings: month names, AM/PM texts, the host's date and time formats, the
// character set, collation, case tables and digraphs, long file names, message-box button
// captions and replacement runtime messages.
//
// Where they come from, in order (later sources override earlier ones):
//   1. the defaults (IntlSettings{});
//   2. section "intl" of the user profile: iTime, iTLzero, sTime, s1159, s2359, sShortDate,
//      sLongDate (the host's regional settings);
//   3. the environment file: the executable's path with its extension replaced by ".ENV" (syntax
//      and keys in env_file.h). A missing file posts error 2 and leaves the settings of 1 and 2.
//      The name "WINDOWS" instead of a file takes collation and case from the host's locale.
//
// The settings are process-wide and loaded once per run, on first use or by LoadIntlSettings at
// start-up; loading also installs the character tables (SetCharTables) that string comparison,
// UPPER, LOWER and new tables of the storage engine use. Load them on the UI thread before
// other threads run; afterwards they are only read.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/char_tables.h"

namespace ordilan {

struct IntlSettings {
  std::array<std::string, 12> month_names = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
  std::array<std::string, 12> month_abbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string am_text = "AM";  // at most 2 characters each
  std::string pm_text = "PM";

  // The host's regional settings as read (s1159 and s2359 cut to 2 characters).
  int time_24_hour = 0;        // iTime
  int hours_leading_zero = 1;  // iTLzero
  char time_separator = ':';   // sTime
  std::string host_am_text = "AM";
  std::string host_pm_text = "PM";
  std::string host_short_date = "MM/dd/yy";                 // sShortDate
  std::string host_long_date = "ddd', 'MMMM' 'dd', 'yyyy";  // sLongDate

  // The host formats in the letters of date and time pictures: date pictures 17 (short) and 18
  // (long), time pictures 7 (hours and minutes) and 8 (with seconds).
  std::string short_date_format = "mm/dd/yy";
  std::string long_date_format = "NNNNNNNNN dd, yyyy";
  std::string short_time_format = "hh:mm";
  std::string long_time_format = "hh:mm:ss";

  bool oem_character_set = false;  // VELCHARSET=OEM
  CharTables char_tables = CharTables::Defaults();
  bool long_file_names = false;              // VELLFN
  std::vector<std::string> button_captions;  // VELBUTTON, in the windowing runtime's order
  std::map<int, std::string> messages;       // VELMSG<n>: replacement runtime messages
};

struct IntlSources {
  std::string profile_file;      // "" is the user profile
  std::string environment_file;  // a path, or "WINDOWS"
};

// The user profile and the environment file beside the running executable.
IntlSources DefaultIntlSources();
// The executable's path with its extension replaced by ".ENV" ("" when it cannot be found).
std::string EnvironmentFilePath();

// Applies section "intl" of a profile file to `settings` and rebuilds the four host formats.
void ApplyHostRegionalSettings(const std::string& profile_file, IntlSettings& settings);
// The picture letters for a host short date ("MM/dd/yy" -> "mm/dd/yy") and long date
// ("dddd, MMMM d, yyyy" -> "NNNNNNNNN Dd, yyyy"); weekday names are left out.
std::string ShortDateFormatFromHost(std::string_view host_format);
std::string LongDateFormatFromHost(std::string_view host_format);

// Reads all sources (posting error 2 for a missing environment file); installs nothing.
IntlSettings ReadIntlSettings(const IntlSources& sources);
// Reads the sources, makes the result current and installs its character tables.
void LoadIntlSettings(const IntlSources& sources = DefaultIntlSources());
// Makes `settings` current and installs its character tables.
void InstallIntlSettings(const IntlSettings& settings);
// The settings in force, loaded from the default sources on first use (that load leaves the error
// state as it was; call LoadIntlSettings at start-up to see error 2 for a missing file).
const IntlSettings& CurrentIntlSettings();

}  // namespace ordilan
