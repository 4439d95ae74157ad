// Saved queries in section "Query" of the settings file (layout: query_by_example.h), and the
// recent-query sub-menu.
#include <algorithm>
#include <charconv>

#include "framework/browse/query_by_example.h"
#include "framework/data/error_manager.h"
#include "framework/data/message_ids.h"
#include "framework/window/ini_manager.h"
#include "framework/window/popup_manager.h"
#include "runtime/strings.h"

namespace ordilan {
namespace {

// Bounds the column lines a saved query may have, both when saving and when counts are read back.
constexpr int kColumnLimit = 99;
constexpr std::string_view kRecentItemPrefix = "tsMRU";
constexpr std::string_view kSeparatorItemName = "tsQBESeparator";
// Written as the count before the column lines. If saving stops partway, the count stays "-",
// which SmallNumber rejects, so the query is reported damaged rather than read half-written.
constexpr std::string_view kBeingWritten = "-";
constexpr std::string_view kDamagedCaption = "Saved Query";

// Key of a saved query's line count, e.g. "Q.Cheap ones". ColumnKey gives the column lines, e.g.
// "Q1.Cheap ones".
std::string CountKey(std::string_view name) { return "Q." + std::string(name); }

std::string ColumnKey(int index, std::string_view name) {
  return "Q" + std::to_string(index) + "." + std::string(name);
}

// Writes the characters that would split or alter a stored line as %XX in upper-case hex: control
// characters, DEL, '%', ',', both quotes, and a blank only at either end. For example, " a,b 'c'
// %41 " becomes "%20a%2Cb %27c%27 %2541%20". Inner blanks stay raw, while edge blanks must survive
// the trimming RestoreQuery applies.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool edge_blank = c == ' ' && (i == 0 || i + 1 == text.size());
    if (c < 0x20 || c == 0x7F || c == '%' || c == ',' || c == '"' || c == '\'' || edge_blank) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes %XX with hex digits in either case. A '%' not followed by two hex digits is kept as it
// stands, which makes hand-typed values such as "100%" survive.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A whole decimal number from 0 to `limit`; -1 otherwise.
int SmallNumber(std::string_view text, int limit) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > limit) {
    return -1;
  }
  return value;
}

// Query names are compared without regard to case.
bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

std::string TrimmedName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// Puts "&n " in front as the item's accelerator and doubles each '&' so it shows literally; "A &
// B" as item 2 becomes "&2 A && B".
std::string MenuText(int number, std::string_view name) {
  std::string text = "&" + std::to_string(number) + " ";
  for (char c : name) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

}  // namespace

// Trims, then requires 1 to kQueryNameLimit characters with no control characters and none of the
// characters that settings lines or this file's own key and sector syntax use, such as '=', ',' or
// '$'.
bool QueryByExample::SavableName(std::string_view name) {
  const std::string trimmed = TrimmedName(name);
  if (trimmed.empty() || trimmed.size() > kQueryNameLimit) return false;
  return std::none_of(trimmed.begin(), trimmed.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F || std::string_view("=[];,$%\"'").find(ch) != std::string::npos;
  });
}

// Reads the stored count and the entries "<key>_1" to "<key>_n". A count that is unreadable or
// above 99 gives -1, so the loop does not run. Entries that cannot be saved names, or that repeat
// a listed name in any case, are skipped.
std::vector<std::string> QueryByExample::RecentQueries() const {
  std::vector<std::string> names;
  if (settings_ == nullptr) return names;
  const std::string stated = settings_->ReadValue(kSection, kRecentKey);
  // The count is capped at kRecentLimit, so more stored entries than that are never read.
  const int count = std::min<int>(SmallNumber(stated, kColumnLimit), kRecentLimit);
  for (int i = 1; i <= count; ++i) {
    const std::string name = TrimmedName(
        settings_->ReadValue(kSection, std::string(kRecentKey) + "_" + std::to_string(i)));
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const std::string& n) { return SameName(n, name); });
    if (SavableName(name) && !listed) names.push_back(name);
  }
  return names;
}

// Moves the name to the front of the list, dropping any listed entry of the same name, and keeps
// the list at most kRecentLimit long.
void QueryByExample::RememberRecent(std::string_view name, bool keep_listed_spelling) {
  if (settings_ == nullptr) return;
  std::vector<std::string> names = RecentQueries();
  std::string spelling(name);
  auto listed = std::find_if(names.begin(), names.end(),
                             [&](const std::string& n) { return SameName(n, name); });
  if (listed != names.end()) {
    // A restore keeps the listed spelling, while a save puts in the spelling just given, so saving
    // "Q11" over "q11" renames the entry.
    if (keep_listed_spelling) spelling = *listed;
    names.erase(listed);
  }
  names.insert(names.begin(), spelling);
  if (names.size() > kRecentLimit) names.resize(kRecentLimit);
  (void)settings_->WriteList(kSection, kRecentKey, names);
}

// Refuses without settings, with an unusable name, or when Check finds a problem. It then saves
// one "name,operator,value" line per column that has an entry; empty columns are not written and
// come back empty.
bool QueryByExample::SaveQuery(std::string_view name) {
  const std::string query = TrimmedName(name);
  if (settings_ == nullptr || !SavableName(query)) return false;
  if (Check().kind != QueryProblemKind::kNone) return false;
  std::vector<std::string> elements;
  for (const QueryColumn& column : columns_) {
    if (TrimmedName(column.OPERATOR).empty() && TrimmedName(column.VALUE).empty()) continue;
    elements.push_back(Escaped(column.NAME) + "," + Escaped(column.OPERATOR) + "," +
                       Escaped(column.VALUE));
  }
  // More than 99 lines could not be read back, since RestoreQuery rejects such a count.
  if (elements.size() > static_cast<std::size_t>(kColumnLimit)) return false;
  bool written = settings_->WriteValue(kSection, CountKey(query), kBeingWritten);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    written = written && settings_->WriteValue(kSection, ColumnKey(static_cast<int>(i + 1), query),
                                               elements[i]);
  }
  written =
      written && settings_->WriteValue(kSection, CountKey(query), std::to_string(elements.size()));
  if (!written) return false;
  // Registers the sector "Query$<name>$$QBE" with the settings manager.
  settings_->AddSector(std::string(kSection) + "$" + query + "$$QBE");
  RememberRecent(query, false);
  return true;
}

// Returns false and leaves the current entries untouched only when the query is absent or its
// count is unreadable. Otherwise it builds a fresh set of empty entries, fills in what it can
// read, and replaces the whole query, so damaged parts end up empty.
bool QueryByExample::RestoreQuery(std::string_view name) {
  const std::string query = TrimmedName(name);
  if (settings_ == nullptr || !SavableName(query)) return false;
  const std::string stated = settings_->ReadValue(kSection, CountKey(query));
  // A missing count key tells the user the query is absent, which is a different message from a
  // damaged one.
  if (stated == IniManager::kUnknownValue) {
    Tell(kDamagedCaption, "The query \"" + query + "\" is not in the settings file.");
    return false;
  }
  // Blanks around a hand-edited count are allowed: " 1 " reads as 1, while "abc", "-" or "1000"
  // give -1.
  const int count = SmallNumber(TrimmedName(stated), kColumnLimit);
  if (count < 0) {
    Tell(kDamagedCaption,
         "The saved query \"" + query + "\" is damaged in the settings file and was not applied.");
    return false;
  }
  std::vector<QueryColumn> restored = columns_;
  for (QueryColumn& column : restored) {
    column.OPERATOR.clear();
    column.VALUE.clear();
  }
  std::vector<std::string> damaged;
  // Lines are matched to columns by name and not by position, so their order in the file does not
  // matter.
  for (int i = 1; i <= count; ++i) {
    const std::string line = settings_->ReadValue(kSection, ColumnKey(i, query));
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    // A line needs exactly two commas; any comma inside a part must have been escaped. A missing
    // line or a wrong comma count is listed by its number.
    if (line == IniManager::kUnknownValue || second == std::string::npos ||
        line.find(',', second + 1) != std::string::npos) {
      damaged.push_back("line " + std::to_string(i));
      continue;
    }
    // Blanks that matter were written escaped; raw ones around a part come from hand editing.
    auto part = [&](std::size_t from, std::size_t to) {
      return Unescaped(TrimmedName(std::string_view(line).substr(from, to - from)));
    };
    // The name is cut to kNameLimit and compared in upper case, so "dat:rates" finds DAT:RATES.
    const std::string saved = part(0, first).substr(0, kNameLimit);
    const std::string key = Upper(saved);
    auto match = std::find_if(restored.begin(), restored.end(),
                              [&](const QueryColumn& c) { return Upper(c.NAME) == key; });
    // Falling back to "UPPER(name)" lets a line saved from a column without UPPER fill the
    // caseless column that wraps the same field.
    if (match == restored.end()) {
      match = std::find_if(restored.begin(), restored.end(), [&](const QueryColumn& c) {
        return Upper(c.NAME) == "UPPER(" + key + ")";
      });
    }
    if (match == restored.end()) {
      // An unknown column goes through the error manager instead of the damaged list, and the rest
      // of the query is still applied.
      if (errors_ != nullptr) {
        errors_->SetFieldName(saved);
        (void)errors_->Throw(kMessageUnsupportedQbeColumn);
      }
      continue;
    }
    QueryColumn candidate = *match;
    candidate.OPERATOR = part(first + 1, second);
    candidate.VALUE = part(second + 1, line.size());
    // A part longer than the form lets anyone type was not saved by it; cut, it would mean less.
    std::string condition;
    // An over-long part, or one Condition rejects, such as an operator of only "~" or an
    // unreadable number, leaves that column empty. It is listed by its title, or by its name if it
    // has none.
    if (candidate.OPERATOR.size() > kOperatorLimit || candidate.VALUE.size() > kValueLimit ||
        Condition(candidate, condition) != QueryProblemKind::kNone) {
      damaged.push_back(candidate.TITLE.empty() ? candidate.NAME : candidate.TITLE);
      continue;
    }
    *match = std::move(candidate);
  }
  // All damaged parts are reported together in one message.
  if (!damaged.empty()) {
    std::string list;
    for (const std::string& part : damaged) list += (list.empty() ? "" : ", ") + part;
    Tell(kDamagedCaption, "Parts of the saved query \"" + query +
                              "\" are damaged in the settings file and were left out: " + list +
                              ".");
  }
  columns_ = std::move(restored);
  // A restored query always filters, even if Empty had suspended the previous one.
  suspended_ = false;
  RememberRecent(query, true);
  return true;
}

// Finds the item named kMenuTitleName, adding it at the end if needed, then replaces everything
// nested below it. Calling it again therefore rebuilds the sub-menu in place instead of adding a
// second copy.
void QueryByExample::SetQueryMenu(PopupManager& popup) const {
  if (!popup.POPUPITEMS) return;
  std::vector<PopupItem>& items = *popup.POPUPITEMS;
  auto title = std::find_if(items.begin(), items.end(),
                            [](const PopupItem& item) { return item.NAME == kMenuTitleName; });
  if (title == items.end()) {
    PopupItem item;
    item.NAME = std::string(kMenuTitleName);
    item.TEXT = "S&aved Queries";
    items.push_back(item);
    title = items.end() - 1;
  }
  const std::uint16_t depth = title->DEPTH;
  // The old sub-menu is every following item deeper than the title. The scan stops at the first
  // item at the title's depth or shallower.
  auto end = title + 1;
  while (end != items.end() && end->DEPTH > depth) ++end;
  // The position is taken before erasing, because erase invalidates title.
  const std::size_t at = static_cast<std::size_t>(title - items.begin()) + 1;
  items.erase(title + 1, end);

  std::vector<PopupItem> entries;
  auto add = [&](std::string_view name, std::string text, bool enabled = true) {
    PopupItem item;
    item.NAME = std::string(name);
    item.TEXT = std::move(text);
    // DISABLED is 2 for an enabled item and 1 for a greyed one.
    item.DISABLED = enabled ? 2 : 1;
    item.DEPTH = static_cast<std::uint16_t>(depth + 1);
    entries.push_back(std::move(item));
  };
  const std::vector<std::string> recent = RecentQueries();
  for (std::size_t i = 0; i < recent.size(); ++i) {
    add(std::string(kRecentItemPrefix) + std::to_string(i + 1),
        MenuText(static_cast<int>(i + 1), recent[i]));
  }
  // The separator is added only when recent items come before it.
  if (!recent.empty()) add(kSeparatorItemName, "-");
  // Greyed while they would change nothing (TakeAction).
  add(kEmptyItemName, "Empty", HasEntries() && !suspended_);
  add(kClearItemName, "C&lear", HasEntries());
  // The new items go where the old ones were, so items after the sub-menu keep their place.
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), entries.begin(), entries.end());
}

// Returns whether the item was handled and changed something. Empty suspends the query and keeps
// its entries, Clear erases them, and "tsMRU<n>" restores the n-th recent query.
bool QueryByExample::TakeAction(std::string_view item_name) {
  if (item_name == kEmptyItemName) {
    if (suspended_ || !HasEntries()) return false;
    suspended_ = true;
    return true;
  }
  if (item_name == kClearItemName) {
    const bool had = HasEntries();
    ClearQuery();
    return had;
  }
  // Names shorter than the prefix are compared in full, so they fail here too.
  if (item_name.substr(0, std::min(item_name.size(), kRecentItemPrefix.size())) !=
      kRecentItemPrefix) {
    return false;
  }
  // A bare "tsMRU" or a non-digit tail gives -1, and numbers outside 1 to the list's length are
  // refused below.
  const int number = SmallNumber(item_name.substr(kRecentItemPrefix.size()), kRecentLimit);
  const std::vector<std::string> recent = RecentQueries();
  if (number < 1 || static_cast<std::size_t>(number) > recent.size()) return false;
  return RestoreQuery(recent[number - 1]);
}

}  // namespace ordilan
