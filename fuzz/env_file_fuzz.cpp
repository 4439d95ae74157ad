// The environment file and the host date formats of the regional settings: any bytes must give
// settings within their limits and character tables that keep their invariants.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "runtime/env_file.h"
#include "runtime/intl_settings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ordilan::IntlSettings settings;
  ordilan::ApplyEnvironmentText(text, settings);

  for (const std::string& name : settings.month_names) Check(name.size() <= 12);
  for (const std::string& name : settings.month_abbreviations) Check(name.size() <= 3);
  Check(settings.am_text.size() <= 2 && settings.pm_text.size() <= 2);
  for (const std::string& caption : settings.button_captions) Check(caption.size() <= 395);
  for (const auto& [number, message] : settings.messages)
    Check(number >= 0 && message.size() <= 395);
  const ordilan::CharTables& tables = settings.char_tables;
  Check(tables.digraphs.size() <= 16);
  Check(std::set<std::uint8_t>(tables.collation.begin(), tables.collation.end()).size() == 256);
  for (int c = 0; c < 256; ++c) {
    if (tables.char_class[c] & (ordilan::kCharUpper | ordilan::kCharLower)) {
      Check(tables.case_partner[tables.case_partner[c]] == c);
    }
  }

  // The same bytes as a host date format (sShortDate / sLongDate are at most 255 characters).
  const std::string_view format = text.substr(0, 255);
  for (const std::string& picture :
       {ordilan::ShortDateFormatFromHost(format), ordilan::LongDateFormatFromHost(format)}) {
    Check(!picture.empty());
    Check(picture.find_first_of("dy") != std::string::npos ||
          picture.find('N') != std::string::npos ||
          picture.find_first_of("mM") != std::string::npos);
    for (char c : picture)
      Check(!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ||
            std::string_view("DdMmYyN").find(c) != std::string_view::npos);
  }
  return 0;
}
