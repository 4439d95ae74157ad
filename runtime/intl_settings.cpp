#include "runtime/intl_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "runtime/atomic_file.h"
#include "runtime/env_file.h"
#include "runtime/error_state.h"
#include "runtime/host_locale.h"
#include "runtime/profile.h"

namespace ordilan {

namespace {

constexpr char kRegionalSection[] = "intl";
constexpr std::size_t kHostFormatLimit = 255;
constexpr std::size_t kAmPmLimit = 2;

}  // namespace

void ApplyHostRegionalSettings(const std::string& profile_file, IntlSettings& settings) {
  const IntlSettings defaults;
  auto read = [&](const char* key, const std::string& fallback) {
    return GetProfileString(profile_file, kRegionalSection, key, fallback);
  };
  settings.time_24_hour = GetProfileInt(profile_file, kRegionalSection, "iTime", 0);
  settings.hours_leading_zero = GetProfileInt(profile_file, kRegionalSection, "iTLzero", 1);
  const std::string separator = read("sTime", ":");
  settings.time_separator = separator.empty() ? defaults.time_separator : separator.front();
  settings.host_am_text = read("s1159", defaults.host_am_text).substr(0, kAmPmLimit);
  settings.host_pm_text = read("s2359", defaults.host_pm_text).substr(0, kAmPmLimit);
  settings.am_text = settings.host_am_text;
  settings.pm_text = settings.host_pm_text;
  settings.host_short_date =
      read("sShortDate", defaults.host_short_date).substr(0, kHostFormatLimit);
  settings.host_long_date = read("sLongDate", defaults.host_long_date).substr(0, kHostFormatLimit);
}

std::string EnvironmentFilePath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return "";
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) path.resize(dot);
  return path + ".ENV";
}

IntlSources DefaultIntlSources() { return IntlSources{"", EnvironmentFilePath()}; }

IntlSettings ReadIntlSettings(const IntlSources& sources) {
  IntlSettings settings;
  ApplyHostRegionalSettings(sources.profile_file, settings);
  if (sources.environment_file == "WINDOWS") {
    settings.oem_character_set = false;
    settings.char_tables.collation = HostCollation();
    ApplyHostCase(settings.char_tables);
    return settings;
  }
  std::string text;
  const int error =
      sources.environment_file.empty() ? ENOENT : ReadFileContents(sources.environment_file, text);
  if (error != 0) {
    // A file that is not there is the common case; other failures keep their host error.
    errno = error;
    PostError(error == ENOENT || error == ENOTDIR ? 2 : 0);
    return settings;
  }
  ApplyEnvironmentText(text, settings);
  return settings;
}

namespace {

struct CurrentSettings {
  IntlSettings settings;
  bool loaded = false;
};

CurrentSettings& Current() {
  static CurrentSettings current;
  return current;
}

}  // namespace

void InstallIntlSettings(const IntlSettings& settings) {
  Current().settings = settings;
  Current().loaded = true;
  SetCharTables(settings.char_tables);
}

void LoadIntlSettings(const IntlSources& sources) {
  InstallIntlSettings(ReadIntlSettings(sources));
}

const IntlSettings& CurrentIntlSettings() {
  if (!Current().loaded) {
    // Loading on first use must not disturb an error the caller has yet to read.
    const ErrorState saved = CurrentErrorState();
    LoadIntlSettings();
    CurrentErrorState() = saved;
  }
  return Current().settings;
}

}  // namespace ordilan
