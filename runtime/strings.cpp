/*
 * Implements the string functions. Comparison weighs bytes through the installed character tables
 * after any digraph expansion, and the trimming helpers feed the alignment functions. Substring
 * search checks its arguments in SearchBounds and then picks a memchr scan, a skip-table search or
 * a plain scan that tries positions in turn. Public positions count from 1, while the helpers work
 * on 0-based indexes.
 */
#include "runtime/strings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/char_tables.h"
#include "runtime/decimal.h"

namespace ordilan {
namespace {

// The unsigned conversion lets bytes from 0x80 up index the 256-entry tables instead of going
// negative.
std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

std::string ExpandDigraphs(std::string_view text, const CharTables& tables) {
  std::string expanded;
  expanded.reserve(text.size());
  for (const char c : text) {
    const auto it = std::find_if(tables.digraphs.begin(), tables.digraphs.end(),
                                 [&](const Digraph& d) { return d.character == Byte(c); });
    if (it == tables.digraphs.end()) {
      expanded.push_back(c);
    } else {
      expanded.push_back(static_cast<char>(it->first));
      expanded.push_back(static_cast<char>(it->second));
    }
  }
  return expanded;
}

int CompareWeighed(std::string_view a, std::string_view b, bool no_case) {
  const CharTables& tables = CurrentCharTables();
  // The expanded copies live in these locals so that a and b can view them for the rest of the
  // function.
  std::string a_expanded, b_expanded;
  if (!tables.digraphs.empty()) {
    a_expanded = ExpandDigraphs(a, tables);
    b_expanded = ExpandDigraphs(b, tables);
    a = a_expanded;
    b = b_expanded;
  }
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t ca = i < a.size() ? Byte(a[i]) : Byte(' ');
    std::uint8_t cb = i < b.size() ? Byte(b[i]) : Byte(' ');
    if (no_case) {
      ca = tables.ToUpper(ca);
      cb = tables.ToUpper(cb);
    }
    // Different bytes with equal weights, such as an accented letter weighed as its base letter,
    // fall through to the next position.
    if (ca == cb) continue;
    const int difference = tables.collation[ca] - tables.collation[cb];
    if (difference != 0) return difference;
  }
  return 0;
}

std::string_view TrimLeading(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimTrailing(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// A negative width means the untrimmed text's length, so Left("  abc") keeps five characters: "abc
// ".
std::size_t Width(int width, std::string_view text) {
  return width < 0 ? text.size() : static_cast<std::size_t>(width);
}

// Callers pass only indexes up to text.size() - sub.size(), so every compared byte lies inside
// text.
bool MatchesAt(std::string_view sub, std::string_view text, std::size_t index) {
  return std::memcmp(text.data() + index, sub.data(), sub.size()) == 0;
}

// The positions (0-based) the search may try, or false when the arguments allow none.
bool SearchBounds(std::string_view sub, std::string_view text, int start, std::size_t* first,
                  std::size_t* last) {
  if (sub.empty() || start <= 0 || sub.size() > text.size()) return false;
  *first = static_cast<std::size_t>(start) - 1;
  *last = text.size() - sub.size();
  // first can still be past last when sub no longer fits from start; each caller handles that
  // case.
  return *first < text.size();
}

// Skip-table search (step 1): for each character, its distance from its last occurrence in sub to
// the end of sub, capped at 255 so that an entry fits a byte; characters absent from sub skip
// min(length, 255). Capping only shortens skips, so no occurrence is ever passed over.
int SkipTableSearch(std::string_view sub, std::string_view text, std::size_t first,
                    std::size_t last) {
  std::array<std::uint8_t, 256> skip;
  const std::size_t length = sub.size();
  skip.fill(static_cast<std::uint8_t>(std::min<std::size_t>(length, 255)));
  for (std::size_t i = 0; i < length; ++i) {
    skip[Byte(sub[i])] = static_cast<std::uint8_t>(std::min<std::size_t>(length - 1 - i, 255));
  }
  std::size_t position = first;
  while (position <= last) {
    // The window at position ends at text[position + length - 1]; for sub "hello" that byte skips
    // 0 if o, 1 if l, 3 if e, 4 if h and 5 otherwise.
    const std::uint8_t distance = skip[Byte(text[position + length - 1])];
    if (distance == 0) {
      if (MatchesAt(sub, text, position)) return static_cast<int>(position + 1);
      // A zero skip only says the window's last byte equals sub's last byte, and after a mismatch
      // a one-character step is the only step that cannot pass over an occurrence.
      ++position;
    } else {
      position += distance;
    }
  }
  return 0;
}

}  // namespace

int CompareStrings(std::string_view a, std::string_view b) { return CompareWeighed(a, b, false); }
int CompareStringsNoCase(std::string_view a, std::string_view b) {
  return CompareWeighed(a, b, true);
}

std::string Upper(std::string_view text) {
  const CharTables& tables = CurrentCharTables();
  std::string result(text);
  for (char& c : result) c = static_cast<char>(tables.ToUpper(Byte(c)));
  return result;
}

std::string Lower(std::string_view text) {
  const CharTables& tables = CurrentCharTables();
  std::string result(text);
  for (char& c : result) c = static_cast<char>(tables.ToLower(Byte(c)));
  return result;
}

std::string Clip(std::string_view text) { return std::string(TrimTrailing(text)); }

std::string Left(std::string_view text, int width) {
  const std::size_t size = Width(width, text);
  std::string result(TrimLeading(text).substr(0, size));
  result.resize(size, ' ');
  return result;
}

std::string Right(std::string_view text, int width) {
  const std::size_t size = Width(width, text);
  const std::string_view body = TrimTrailing(text);
  // Longer text keeps its end, so Right("abcdef", 3) is "def"; leading blanks stay part of the
  // body.
  if (body.size() >= size) return std::string(body.substr(body.size() - size));
  return std::string(size - body.size(), ' ') + std::string(body);
}

std::string Center(std::string_view text, int width) {
  const std::size_t size = Width(width, text);
  const std::string_view body = TrimTrailing(TrimLeading(text));
  // The kept part starts at half the excess rounded down: "abcdefg" in 3 gives "cde", and "abcdef"
  // gives "bcd".
  if (body.size() >= size) return std::string(body.substr((body.size() - size) / 2, size));
  // Half the spare blanks, rounded down, go on the left and resize pads the rest on the right:
  // "ab" in 5 gives " ab  ".
  const std::size_t left = (size - body.size()) / 2;
  std::string result(left, ' ');
  result.append(body);
  result.resize(size, ' ');
  return result;
}

std::string All(std::string_view text, int length) {
  const std::size_t size = length < 0 ? 0 : static_cast<std::size_t>(length);
  if (text.empty()) return std::string(size, ' ');
  std::string result;
  // Appends whole copies, then a partial one: "ab" to length 5 grows as "ab", "abab", "ababa".
  result.reserve(size);
  while (result.size() < size) result.append(text.substr(0, size - result.size()));
  return result;
}

std::string Sub(std::string_view text, int start, int length) {
  if (length <= 0) return {};
  const long long size = static_cast<long long>(text.size());
  long long from = 0;
  if (start < 0) {
    // Sub("abcdef", -2, 5) starts at index 4 and gives "ef"; a start of -10 clamps to index 0.
    from = std::max<long long>(0, start + size);
  } else {
    from = std::min<long long>(start == 0 ? 0 : start - 1, size);
  }
  return std::string(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length)));
}

int InStringPlain(std::string_view sub, std::string_view text, int step, int start) {
  std::size_t first = 0, last = 0;
  if (!SearchBounds(sub, text, start, &first, &last)) return 0;
  const long long stride = step == 0 ? static_cast<long long>(sub.size()) : step;
  long long position = static_cast<long long>(first);
  const long long last_position = static_cast<long long>(last);
  // The division rounds the gap up to whole steps. For "ab" in "abcabc" with step -2 and start 6,
  // first is 5 and last is 4, so the gap of 1 becomes one step and position 3 is tried, giving 4.
  if (stride < 0 && position > last_position) {
    // Searching backwards from where sub does not fit yet: the first tried position that fits.
    position -= (position - last_position - stride - 1) / -stride * -stride;
  }
  for (; position >= 0 && position <= last_position; position += stride) {
    if (MatchesAt(sub, text, static_cast<std::size_t>(position))) {
      return static_cast<int>(position + 1);
    }
  }
  return 0;
}

int InString(std::string_view sub, std::string_view text, int step, int start) {
  std::size_t first = 0, last = 0;
  if (!SearchBounds(sub, text, start, &first, &last)) return 0;
  // With step 1, a one-byte sub is found by memchr over indexes first to last.
  if (step == 1 && sub.size() == 1) {
    if (first > last) return 0;
    const void* found = std::memchr(text.data() + first, sub[0], last - first + 1);
    return found == nullptr ? 0
                            : static_cast<int>(static_cast<const char*>(found) - text.data() + 1);
  }
  // The skip table is used only for a sub of five or more characters in a text of 257 or more;
  // every other case takes the plain scan.
  if (step == 1 && sub.size() >= 5 && text.size() >= 257) {
    return SkipTableSearch(sub, text, first, last);
  }
  return InStringPlain(sub, text, step, start);
}

int Numeric(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t used = 0;
  // Only used matters here: it counts the characters the conversion consumed, and the value itself
  // is discarded.
  Decimal::FromText(text, &used);
  if (used == 0) return 0;
  // Only blanks may follow the converted part.
  return text.find_first_not_of(' ', used) == std::string_view::npos ? 1 : 0;
}

}  // namespace ordilan
