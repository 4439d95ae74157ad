/*
 * Builds the runtime's international settings: time and date options from the "intl" section of a
 * profile, host date formats turned into picture letters, then character tables from either the
 * host locale or an environment file. A process-wide CurrentSettings holds the installed settings;
 * CurrentIntlSettings loads them on first use, and InstallIntlSettings also hands their char
 * tables to SetCharTables. ReadIntlSettings posts an error when the environment file cannot be
 * read but still returns the profile values.
 */
#include "runtime/intl_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "runtime/atomic_file.h"
#include "runtime/env_file.h"
#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/host_locale.h"
#include "runtime/profile.h"

namespace ordilan {

namespace {

constexpr char kRegionalSection[] = "intl";
constexpr std::size_t kHostFormatLimit = 255;
constexpr std::size_t kAmPmLimit = 2;
constexpr std::string_view kFullMonthName = "NNNNNNNNN";  // names print nine positions wide

// The length of the run of `letter` starting at `at`.
std::size_t RunLength(std::string_view text, std::size_t at, char letter) {
  std::size_t end = at;
  while (end < text.size() && text[end] == letter) ++end;
  return end - at;
}

// Day: "dd" or longer gives "dd", "d" gives "Dd"; year: three letters or more give "yyyy", fewer
// give "yy".
std::string DayLetters(std::size_t run) { return run >= 2 ? "dd" : "Dd"; }
std::string YearLetters(std::size_t run) { return run >= 3 ? "yyyy" : "yy"; }
// Month runs: "MMMM" or longer gives nine N, "MMM" gives "NNN", "MM" gives "mm" and "M" gives
// "Mm".
std::string MonthLetters(std::size_t run) {
  if (run >= 4) return std::string(kFullMonthName);
  if (run == 3) return "NNN";
  return run == 2 ? "mm" : "Mm";
}

// Letters in a picture read as positions (or are kept for future ones): never a separator.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string BuildTimeFormat(const IntlSettings& settings, bool with_seconds) {
  char separator = settings.time_separator;
  // A separator among these letters would read as a picture position, so ':' replaces it.
  if (std::string_view("HhMmSsPp").find(separator) != std::string_view::npos) separator = ':';
  // Only a value of exactly 1 gives a leading zero; any other value gives "Hh".
  std::string format = settings.hours_leading_zero == 1 ? "hh" : "Hh";
  format += separator;
  format += "mm";
  if (with_seconds) {
    format += separator;
    format += "ss";
  }
  return format;
}

}  // namespace

// For "dd.MM.yyyy" the runs are 2, 2 and 4, the character after the month run is '.', and the
// leading 'd' gives "dd.mm.yyyy". A missing field still appears with a run of 2: "MM/yy" gives
// "mm/dd/yy".
std::string ShortDateFormatFromHost(std::string_view host_format) {
  const std::size_t day_at = host_format.find('d');
  const std::size_t month_at = host_format.find('M');
  const std::size_t year_at = host_format.find('y');
  if (day_at == std::string_view::npos && month_at == std::string_view::npos &&
      year_at == std::string_view::npos) {
    // With none of the three letters the result is that of "MM/dd/yy", namely "mm/dd/yy".
    return ShortDateFormatFromHost("MM/dd/yy");
  }
  const std::size_t first = std::min({day_at, month_at, year_at});
  const std::string day =
      DayLetters(day_at == std::string_view::npos ? 2 : RunLength(host_format, day_at, 'd'));
  const std::string month =
      MonthLetters(month_at == std::string_view::npos ? 2 : RunLength(host_format, month_at, 'M'));
  const std::string year =
      YearLetters(year_at == std::string_view::npos ? 2 : RunLength(host_format, year_at, 'y'));
  // The separator is the character after the month letters (before them when they end the text).
  char separator = '/';
  if (month_at != std::string_view::npos) {
    const std::size_t after = month_at + RunLength(host_format, month_at, 'M');
    if (after < host_format.size()) {
      separator = host_format[after];
    } else if (month_at > 0) {
      separator = host_format[month_at - 1];
    }
  }
  // A letter or quote falls back to '/'; "M" alone keeps '/' since it has no neighbour.
  if (IsAsciiLetter(separator) || separator == '\'') separator = '/';
  const char lead = host_format[first];
  if (lead == 'd') return day + separator + month + separator + year;
  if (lead == 'y') return year + separator + month + separator + day;
  return month + separator + day + separator + year;
}

// For "dddd, MMMM d, yyyy" the pieces are weekday, ", ", "NNNNNNNNN", " ", "Dd", ", " and "yyyy";
// the weekday goes with the ", " after it, giving "NNNNNNNNN Dd, yyyy".
std::string LongDateFormatFromHost(std::string_view host_format) {
  enum class Kind { kField, kLiteral, kWeekday };
  struct Piece {
    Kind kind;
    std::string text;
  };
  std::vector<Piece> pieces;
  auto add_literal = [&](char c) {
    // Letters would read as picture positions; runs of blanks shrink to one.
    if (IsAsciiLetter(c)) return;
    if (pieces.empty() || pieces.back().kind != Kind::kLiteral)
      pieces.push_back({Kind::kLiteral, ""});
    std::string& text = pieces.back().text;
    if (c != ' ' || text.empty() || text.back() != ' ') text += c;
  };
  for (std::size_t i = 0; i < host_format.size();) {
    const char c = host_format[i];
    if (c == '\'') {
      // A quoted literal; '' inside it is one quote.
      for (++i; i < host_format.size(); ++i) {
        if (host_format[i] != '\'') {
          add_literal(host_format[i]);
        } else if (i + 1 < host_format.size() && host_format[i + 1] == '\'') {
          add_literal('\'');
          ++i;
        } else {
          break;
        }
      }
      // This steps past the closing quote; an unclosed quote has already run to the end, and the
      // outer loop then stops.
      ++i;
      continue;
    }
    const std::size_t run = RunLength(host_format, i, c);
    if (c == 'd') {
      pieces.push_back(run >= 3 ? Piece{Kind::kWeekday, ""} : Piece{Kind::kField, DayLetters(run)});
    } else if (c == 'M') {
      pieces.push_back({Kind::kField, MonthLetters(run)});
    } else if (c == 'y') {
      pieces.push_back({Kind::kField, YearLetters(run)});
    } else {
      for (std::size_t k = 0; k < run; ++k) add_literal(c);
    }
    i += run;
  }
  // Weekday names have no picture position: drop each with the literal that joins it on.
  std::vector<Piece> kept;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind != Kind::kWeekday) {
      kept.push_back(pieces[i]);
    } else if (i + 1 < pieces.size() && pieces[i + 1].kind == Kind::kLiteral) {
      ++i;
    } else if (!kept.empty() && kept.back().kind == Kind::kLiteral) {
      kept.pop_back();
    }
  }
  while (!kept.empty() && kept.front().kind == Kind::kLiteral) kept.erase(kept.begin());
  while (!kept.empty() && kept.back().kind == Kind::kLiteral) kept.pop_back();
  std::string format;
  for (const Piece& piece : kept) format += piece.text;
  // When nothing is left, as for a format of only a weekday, the default host long date is
  // converted instead.
  if (format.empty()) return LongDateFormatFromHost(IntlSettings{}.host_long_date);
  return format;
}

void ApplyHostRegionalSettings(const std::string& profile_file, IntlSettings& settings) {
  const IntlSettings defaults;
  auto read = [&](const char* key, const std::string& fallback) {
    return GetProfileString(profile_file, kRegionalSection, key, fallback);
  };
  settings.time_24_hour = GetProfileInt(profile_file, kRegionalSection, "iTime", 0);
  settings.hours_leading_zero = GetProfileInt(profile_file, kRegionalSection, "iTLzero", 1);
  const std::string separator = read("sTime", ":");
  // An empty sTime keeps the default separator rather than reading a character that is not there.
  settings.time_separator = separator.empty() ? defaults.time_separator : separator.front();
  // AM and PM texts are cut to two characters and host formats to 255 before conversion; the
  // display texts start as copies of the host ones.
  settings.host_am_text = read("s1159", defaults.host_am_text).substr(0, kAmPmLimit);
  settings.host_pm_text = read("s2359", defaults.host_pm_text).substr(0, kAmPmLimit);
  settings.am_text = settings.host_am_text;
  settings.pm_text = settings.host_pm_text;
  settings.host_short_date =
      read("sShortDate", defaults.host_short_date).substr(0, kHostFormatLimit);
  settings.host_long_date = read("sLongDate", defaults.host_long_date).substr(0, kHostFormatLimit);
  settings.short_date_format = ShortDateFormatFromHost(settings.host_short_date);
  settings.long_date_format = LongDateFormatFromHost(settings.host_long_date);
  settings.short_time_format = BuildTimeFormat(settings, false);
  settings.long_time_format = BuildTimeFormat(settings, true);
}

std::string EnvironmentFilePath() {
  std::string path(PATH_MAX, '\0');
  // readlink writes no terminating NUL, so the returned length sizes the path; a failure or empty
  // result gives an empty path.
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return "";
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // An extension goes only when its dot follows the last slash with at least one character
  // between: "/opt/app.bin" gives "/opt/app.ENV", while "/opt/.app" and "/opt.d/app" keep their
  // whole names before ".ENV".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) path.resize(dot);
  return path + ".ENV";
}

IntlSources DefaultIntlSources() { return IntlSources{"", EnvironmentFilePath()}; }

IntlSettings ReadIntlSettings(const IntlSources& sources) {
  IntlSettings settings;
  ApplyHostRegionalSettings(sources.profile_file, settings);
  // The name WINDOWS reads no file: the tables come from the host locale instead.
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
    PostError(error == ENOENT || error == ENOTDIR ? kErrorFileNotFound : kErrorNone);
    // The settings returned still carry the profile values applied above.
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
  // A function-local static, built on the first call.
  static CurrentSettings current;
  return current;
}

}  // namespace

void InstallIntlSettings(const IntlSettings& settings) {
  Current().settings = settings;
  // Marking the settings loaded keeps CurrentIntlSettings from replacing them with a fresh load.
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
