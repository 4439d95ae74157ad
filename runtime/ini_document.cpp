/*
 * Keeps an INI text as a vector of Line records, each holding its raw text beside the parsed kind,
 * name and value. Parse splits on '\n', keeps a leading byte-order mark and the first line's
 * ending, and runs ParseLine on each line; Serialize joins the raw texts back with that ending.
 * Lookups go through EntriesOf, which scans blocks in file order, and edits replace, insert or
 * erase whole Line records, so lines left alone come back byte for byte.
 */
#include "runtime/ini_document.h"

namespace ordilan {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The explicit length of 3 makes the set include the NUL; without it the literal would stop before
// it.
bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A ']' inside the name would end the header early on the next read, so "a]b" would come back as
// section "a".
bool IniDocument::IsValidSectionName(std::string_view name) {
  return !TrimBlanks(name).empty() && !HasLineBreakOrNul(name) &&
         name.find(']') == std::string_view::npos;
}

// An '=' would split the key, and a leading '[' or ';' would make the written line read back as a
// header or a comment.
bool IniDocument::IsValidKeyName(std::string_view name) {
  const std::string_view trimmed = TrimBlanks(name);
  return !trimmed.empty() && !HasLineBreakOrNul(name) && name.find('=') == std::string_view::npos &&
         trimmed.front() != '[' && trimmed.front() != ';';
}

IniDocument::Line IniDocument::ParseLine(std::string text) {
  Line line;
  const std::string_view content = TrimBlanks(text);
  if (!content.empty() && content.front() == '[') {
    const std::size_t close = content.find(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = std::string(TrimBlanks(content.substr(1, close - 1)));
    }
  } else if (!content.empty() && content.front() != ';') {
    const std::size_t equals = content.find('=');
    // The content is trimmed, so an '=' at offset 0 means an empty key; such a line stays kOther.
    if (equals != std::string_view::npos && equals > 0) {
      std::string_view value = TrimBlanks(content.substr(equals + 1));
      // Quotes go only when both ends match: "'a'" gives a, while "'a\"" and a lone quote stay as
      // written.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      line.kind = LineKind::kEntry;
      line.name = std::string(TrimBlanks(content.substr(0, equals)));
      line.value = std::string(value);
    }
  }
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    document.prefix_ = std::string(kByteOrderMark);
    text.remove_prefix(kByteOrderMark.size());
  }
  const std::size_t first_break = text.find('\n');
  // The ending is judged from the first line only and Serialize writes it after every line, so
  // "a\nb" comes back as "a\nb\n".
  if (first_break != std::string_view::npos && first_break > 0 && text[first_break - 1] == '\r') {
    document.newline_ = "\r\n";
  }
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A '\r' is dropped per line, so lines with either ending parse alike.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    document.lines_.push_back(ParseLine(std::string(raw)));
  }
  return document;
}

std::vector<std::size_t> IniDocument::EntriesOf(std::string_view section) const {
  std::vector<std::size_t> entries;
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::kSection) {
      // The flag is set anew at each header, so every block with the name counts and entries
      // before the first header never do.
      inside = EqualsIgnoringAsciiCase(line.name, section);
    } else if (inside && line.kind == LineKind::kEntry) {
      entries.push_back(i);
    }
  }
  return entries;
}

std::optional<std::size_t> IniDocument::FindEntry(std::string_view section,
                                                  std::string_view key) const {
  for (std::size_t index : EntriesOf(section)) {
    if (EqualsIgnoringAsciiCase(lines_[index].name, key)) return index;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const std::optional<std::size_t> index = FindEntry(section, key);
  if (!index) return std::nullopt;
  return lines_[*index].value;
}

std::vector<std::string> IniDocument::Sections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != LineKind::kSection) continue;
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsIgnoringAsciiCase(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> names;
  for (std::size_t index : EntriesOf(section)) {
    const Line& line = lines_[index];
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsIgnoringAsciiCase(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (const std::optional<std::size_t> index = FindEntry(section, key)) {
    // The key keeps the spelling it has in the file.
    lines_[*index] = ParseLine(lines_[*index].name + "=" + std::string(value));
    return;
  }

  Line entry = ParseLine(std::string(key) + "=" + std::string(value));
  // The first block of the section: insert after its last non-blank line.
  std::size_t header = lines_.size();
  // Only the first header with the name is used, even when later blocks exist.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::kSection && EqualsIgnoringAsciiCase(lines_[i].name, section)) {
      header = i;
      break;
    }
  }
  if (header < lines_.size()) {
    std::size_t insert_at = header + 1;
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != LineKind::kSection;
         ++i) {
      // Trailing blank lines of the block stay after the new entry: with "[a]", "k=1", "" and
      // "[b]", insert_at ends at 2, just before the blank line. Comment lines count as non-blank.
      if (!TrimBlanks(lines_[i].text).empty()) insert_at = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(entry));
    return;
  }
  // A blank line parts the new section from the text before it, unless the document is empty or
  // already ends in one.
  if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) lines_.push_back(ParseLine(""));
  lines_.push_back(ParseLine("[" + std::string(section) + "]"));
  lines_.push_back(std::move(entry));
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
  std::vector<std::size_t> doomed;
  for (std::size_t index : EntriesOf(section)) {
    if (EqualsIgnoringAsciiCase(lines_[index].name, key)) doomed.push_back(index);
  }
  // Erasing from the back keeps the indexes still to be erased valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  return !doomed.empty();
}

bool IniDocument::RemoveSection(std::string_view section) {
  std::vector<Line> kept;
  bool inside = false;
  bool removed = false;
  // Every line from a matching header up to the next header goes, comments and blanks included;
  // lines_ is then rebuilt from the moved-out keepers.
  for (Line& line : lines_) {
    if (line.kind == LineKind::kSection) inside = EqualsIgnoringAsciiCase(line.name, section);
    if (inside) {
      removed = true;
    } else {
      kept.push_back(std::move(line));
    }
  }
  lines_ = std::move(kept);
  return removed;
}

std::string IniDocument::Serialize() const {
  std::string text = prefix_;
  for (const Line& line : lines_) {
    text += line.text;
    text += newline_;
  }
  return text;
}

}  // namespace ordilan
