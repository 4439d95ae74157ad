// The international texts and host formats that pictures print, from the settings in force.
#include "runtime/intl_settings.h"
#include "runtime/picture_internal.h"

namespace ordilan::picture_detail {

// The names are copied into a new vector from the settings in force at the call.
std::vector<std::string> MonthNames() {
  const auto& names = CurrentIntlSettings().month_names;
  return {names.begin(), names.end()};
}

std::vector<std::string> MonthAbbreviations() {
  const auto& names = CurrentIntlSettings().month_abbreviations;
  return {names.begin(), names.end()};
}

// Each text keeps at most its first two characters, so "vorm" becomes "vo" and shorter texts stay
// whole.
std::vector<std::string> AmPmTexts() {
  const IntlSettings& settings = CurrentIntlSettings();
  return {settings.am_text.substr(0, 2), settings.pm_text.substr(0, 2)};
}

// The four host format strings are copied as they stand in the current settings.
HostFormats CurrentHostFormats() {
  const IntlSettings& settings = CurrentIntlSettings();
  return HostFormats{settings.short_date_format, settings.long_date_format,
                     settings.short_time_format, settings.long_time_format};
}

}  // namespace ordilan::picture_detail
