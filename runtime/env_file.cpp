/*
 * Reads environment-file text into IntlSettings. ApplyEnvironmentText cuts the text at byte 26 and
 * passes each CR- or LF-ended line to ApplyLine, which takes the key and value and updates the
 * matching field. VELCOLSEQ and VELMSGn values are read as one text. All other values are split
 * into items, byte-escaped, and converted if the OEM flag is already set. Lines apply in order, so
 * VELCHARSET only affects the lines after it.
 */
#include "runtime/env_file.h"

#include <algorithm>
#include <vector>

#include "runtime/code_pages.h"
#include "runtime/host_locale.h"
#include "runtime/ini_document.h"

namespace ordilan {

namespace {

constexpr std::size_t kKeyLimit = 31;
constexpr std::size_t kLineValueLimit = 1024;
constexpr std::size_t kValueLimit = 395;
constexpr std::size_t kMonthNameLimit = 12;
constexpr std::size_t kMonthAbbreviationLimit = 3;
constexpr std::size_t kAmPmLimit = 2;
constexpr std::size_t kDigraphLimit = 16;
constexpr char kEndOfFile = 26;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// "<65>" is "A" (any one character may close the number), "<<" is "<".
std::string DecodeByteEscapes(std::string_view text) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A "<" at the end of the text has nothing after it and stays literal.
    if (c != '<' || i + 1 >= text.size()) {
      result += c;
      ++i;
      continue;
    }
    if (text[i + 1] == '<') {
      result += '<';
      i += 2;
      continue;
    }
    std::size_t end = i + 1;
    unsigned value = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      // Capping at 1000 keeps a long run of digits from wrapping the unsigned value; anything
      // above 255 is rejected below anyway.
      value = std::min(value * 10 + static_cast<unsigned>(text[end] - '0'), 1000u);
      ++end;
    }
    if (end == i + 1 || value == 0 || value > 255) {
      result += c;  // not an escape: the "<" stands for itself
      ++i;
      continue;
    }
    result += static_cast<char>(value);
    // The character after the digits is skipped, whatever it is. The min covers "<65" at the very
    // end, which decodes to "A" with nothing left to skip.
    i = std::min(end + 1, text.size());
  }
  return result;
}

// Splits a value into items at commas; an item may be double-quoted ("" inside is one quote).
std::vector<std::string> SplitItems(std::string_view value) {
  std::vector<std::string> items;
  std::size_t i = 0;
  for (;;) {
    while (i < value.size() && IsBlankOrTab(value[i])) ++i;
    std::string item;
    // Inside quotes a doubled quote is one quote and commas are kept; an unterminated quote runs
    // to the end of the value.
    if (i < value.size() && value[i] == '"') {
      for (++i; i < value.size(); ++i) {
        if (value[i] != '"') {
          item += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '"') {
          item += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      while (i < value.size() && value[i] != ',') ++i;  // text after the closing quote
    } else {
      const std::size_t comma = std::min(value.find(',', i), value.size());
      std::string_view raw = value.substr(i, comma - i);
      while (!raw.empty() && IsBlankOrTab(raw.back())) raw.remove_suffix(1);
      item = std::string(raw);
      i = comma;
    }
    // Escapes are decoded only after splitting, so an escaped comma such as <44> stays inside its
    // item.
    items.push_back(DecodeByteEscapes(item));
    // An empty value, or one ending in a comma, still produces a final empty item, so the result
    // always has at least one item.
    if (i >= value.size()) break;
    ++i;  // the comma
  }
  return items;
}

// A single text: quoted or not, commas included.
std::string SingleText(std::string_view value) {
  // A value counts as quoted only when its first character is a quote, and then only the first
  // item is kept.
  if (!value.empty() && value.front() == '"') return SplitItems(value).front();
  return DecodeByteEscapes(value);
}

bool IsWord(std::string_view text, std::string_view word) {
  return EqualsIgnoringAsciiCase(TrimBlanks(text), word);
}

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

void ApplyCaseItems(const std::vector<std::string>& items, CharTables& tables) {
  // Starting again from the defaults makes each VELCASE line replace the previous one instead of
  // adding to it. With fewer than two items, only the defaults remain.
  const CharTables defaults = CharTables::Defaults();
  tables.char_class = defaults.char_class;
  tables.case_partner = defaults.case_partner;
  if (items.size() < 2) return;
  const std::string& upper = items[0];
  const std::string& lower = items[1];
  // For example, upper "\xC0\xC1X1\xC0" with lower "\xE0\xE1y2\xE2" pairs C0/E0 and C1/E1. It
  // skips the ASCII pairs, and skips C0/E2 because C0 is already classed.
  for (std::size_t i = 0; i < std::min(upper.size(), lower.size()); ++i) {
    const auto u = static_cast<std::uint8_t>(upper[i]);
    const auto l = static_cast<std::uint8_t>(lower[i]);
    // A character pairs once, so that every partner points back at its partner.
    if (u < 128 || l < 128 || u == l || tables.char_class[u] != 0 || tables.char_class[l] != 0) {
      continue;
    }
    tables.char_class[u] = kCharUpper;
    tables.char_class[l] = kCharLower;
    tables.case_partner[u] = l;
    tables.case_partner[l] = u;
  }
}

void ApplyDigraphs(const std::vector<std::string>& items, CharTables& tables) {
  tables.digraphs.clear();
  for (const std::string& item : items) {
    // At most 16 digraphs are kept, and items not exactly three bytes long are skipped without
    // counting.
    if (tables.digraphs.size() == kDigraphLimit) break;
    if (item.size() != 3) continue;
    tables.digraphs.push_back({static_cast<std::uint8_t>(item[0]),
                               static_cast<std::uint8_t>(item[1]),
                               static_cast<std::uint8_t>(item[2])});
  }
}

template <std::size_t N>
void ApplyNames(const std::vector<std::string>& items, std::size_t limit,
                std::array<std::string, N>& names) {
  for (std::size_t i = 0; i < std::min(items.size(), N); ++i) {
    // Empty items leave the current name in place, and items past the N-th are ignored.
    if (!items[i].empty()) names[i] = Cut(items[i], limit);
  }
}

// The number after "VELMSG", or -1.
int MessageNumber(std::string_view key) {
  static constexpr std::string_view kPrefix = "VELMSG";
  // At most nine digits are read, so the number stays below 10^9 and fits an int.
  if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 9) return -1;
  if (!EqualsIgnoringAsciiCase(key.substr(0, kPrefix.size()), kPrefix)) return -1;
  int number = 0;
  for (char c : key.substr(kPrefix.size())) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

void ApplyLine(std::string_view line, IntlSettings& settings) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::string key;
  // Blanks and tabs are dropped anywhere in the key, so " vel  Mon\t" matches VELMON.
  for (char c : line.substr(0, equals)) {
    if (!IsBlankOrTab(c)) key += c;
  }
  key = Cut(key, kKeyLimit);
  if (key.empty()) return;
  // The value is first limited to 1024 characters, then its trailing blanks are trimmed, and only
  // then is it cut to 395.
  std::string_view value = line.substr(equals + 1, kLineValueLimit);
  while (!value.empty() && IsBlankOrTab(value.back())) value.remove_suffix(1);
  value = value.substr(0, kValueLimit);

  const bool is_collation = EqualsIgnoringAsciiCase(key, "VELCOLSEQ");
  const int message_number = MessageNumber(key);
  auto converted = [&](std::string text) {
    // Reads the OEM flag as it stands when the line is applied, so conversion depends on earlier
    // VELCHARSET lines.
    return settings.oem_character_set ? OemToAnsi(text) : text;
  };
  if (is_collation) {
    // The collation sequence is never converted, and IsWord trims blanks, so " Windows " still
    // selects the host collation.
    const std::string sequence = SingleText(value);
    settings.char_tables.collation =
        IsWord(sequence, "WINDOWS") ? HostCollation() : CollationFromSequence(sequence);
    return;
  }
  if (message_number >= 0) {
    settings.messages[message_number] = converted(SingleText(value));
    return;
  }
  std::vector<std::string> items = SplitItems(value);
  for (std::string& item : items) item = converted(std::move(item));
  // front() always exists because SplitItems returns at least one item.
  const std::string& first = items.front();
  if (EqualsIgnoringAsciiCase(key, "VELCHARSET")) {
    settings.oem_character_set = IsWord(first, "OEM");
  } else if (EqualsIgnoringAsciiCase(key, "VELCASE")) {
    if (IsWord(first, "WINDOWS")) {
      ApplyHostCase(settings.char_tables);
    } else {
      ApplyCaseItems(items, settings.char_tables);
    }
  } else if (EqualsIgnoringAsciiCase(key, "VELMONTH")) {
    ApplyNames(items, kMonthNameLimit, settings.month_names);
  } else if (EqualsIgnoringAsciiCase(key, "VELMON")) {
    ApplyNames(items, kMonthAbbreviationLimit, settings.month_abbreviations);
  } else if (EqualsIgnoringAsciiCase(key, "VELAMPM")) {
    if (IsWord(first, "WINDOWS")) {
      settings.am_text = settings.host_am_text;
      settings.pm_text = settings.host_pm_text;
    } else {
      settings.am_text = Cut(first, kAmPmLimit);
      // Without a second item, the PM text keeps its previous value.
      if (items.size() > 1) settings.pm_text = Cut(items[1], kAmPmLimit);
    }
  } else if (EqualsIgnoringAsciiCase(key, "VELDIGRAPH")) {
    ApplyDigraphs(items, settings.char_tables);
  } else if (EqualsIgnoringAsciiCase(key, "VELBUTTON")) {
    settings.button_captions = std::move(items);
  } else if (EqualsIgnoringAsciiCase(key, "VELLFN")) {
    settings.long_file_names = IsWord(first, "on");
  }
}

}  // namespace

std::array<std::uint8_t, 256> CollationFromSequence(std::string_view sequence) {
  std::vector<std::uint8_t> listed;
  std::array<bool, 256> is_listed{};
  for (char c : sequence) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (is_listed[byte]) continue;
    is_listed[byte] = true;
    listed.push_back(byte);
  }
  std::array<std::uint8_t, 256> weights{};
  // With an empty sequence, lowest is 256, which the loop never reaches, so every byte keeps its
  // own weight.
  const int lowest = listed.empty() ? 256 : *std::min_element(listed.begin(), listed.end());
  int next_weight = 0;
  for (int byte = 0; byte < 256; ++byte) {
    // The listed bytes take consecutive weights at the place of the lowest listed byte, and every
    // other byte follows in byte order, so each of the 256 bytes gets one weight from 0 to 255.
    // For example, with "ba,c" the bytes below ',' keep their values, then b, a, ',' and c get
    // 0x2C to 0x2F, and '-' (0x2D) gets 0x30.
    if (byte == lowest) {
      for (std::uint8_t entry : listed) weights[entry] = static_cast<std::uint8_t>(next_weight++);
    }
    if (!is_listed[byte]) weights[byte] = static_cast<std::uint8_t>(next_weight++);
  }
  return weights;
}

void ApplyEnvironmentText(std::string_view text, IntlSettings& settings) {
  // find gives npos when there is no byte 26, and substr then keeps the whole text.
  text = text.substr(0, text.find(kEndOfFile));
  while (!text.empty()) {
    // A CR LF pair yields an empty line between the two, which ApplyLine skips because it has no
    // "=".
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    ApplyLine(text.substr(0, end), settings);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace ordilan
