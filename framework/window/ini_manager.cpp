/*
 * Implements IniManager on top of the profile functions. Values are read with an absent-key
 * default and cut to 1000 characters. Lists are a count key plus numbered element keys. The sector
 * register is a sorted, duplicate-free vector kept in memory. Init reads the register list into a
 * three-field Queue and passes each row to AddSectorEntry; Kill joins the entries with commas,
 * writes them back as the same list and releases the vector. After Kill, AddSector and
 * AddSectorEntry do nothing until the next Init.
 */
#include "framework/window/ini_manager.h"

#include <algorithm>
#include <charconv>

#include "runtime/profile.h"
#include "runtime/queue.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

// Keeps at most `limit` leading characters; a shorter text comes back whole.
std::string Cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

// Leading blanks, an optional sign and digits; 0 for anything else ("---Unknown---" included).
long long LeadingNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Only blanks and a single '+' are skipped here; from_chars accepts a leading '-' by itself but
  // not a '+'.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  // Without digits, from_chars leaves value unchanged, so "junk" and "" give 0. A number too large
  // for long long also leaves value unchanged, which gives 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Trailing blanks of `wanted` are dropped first, so an all-blank argument matches any value;
// otherwise the match is exact and case-sensitive.
bool Matches(std::string_view wanted, const std::string& actual) {
  while (!wanted.empty() && wanted.back() == ' ') wanted.remove_suffix(1);
  return wanted.empty() || wanted == actual;
}

}  // namespace

// Skips n-1 commas, then takes the text up to the next comma or the end. Example: in "a, b ,,d", n
// = 2 starts at index 2 and stops at the comma at 5, giving " b ". With n = 5 no fourth comma is
// found, so the result is empty.
std::string CommaPart(std::string_view text, int n) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int skipped = 1; skipped < n; ++skipped) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  const std::size_t end = text.find(',', start);
  // A count of npos makes substr take the rest of the text.
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

void IniManager::Init(std::string_view file_name) {
  FILENAME = Cut(file_name, kFileNameLimit);
  // SECTORS exists before InitHook runs, so a hook sees an empty register; the stored rows are
  // read only afterwards.
  SECTORS = std::make_unique<std::vector<SectorEntry>>();
  InitHook();
  // Three C-string buffer fields of kSectorPartLimit + 1 = 100 each, at offsets 0, 100 and 200 of
  // a 300-long record.
  Queue register_rows({{{TypeCode::kCString, 0, kSectorPartLimit + 1, "FAMILY", ""},
                        {TypeCode::kCString, 100, kSectorPartLimit + 1, "ITEM", ""},
                        {TypeCode::kCString, 200, kSectorPartLimit + 1, "TYPE", ""}},
                       300});
  auto family = register_rows.BufferField(0);
  auto item = register_rows.BufferField(1);
  auto type = register_rows.BufferField(2);
  // For each element, ReadList sets these three buffer fields from parts 1 to 3 and appends the
  // buffer as a row.
  ReadList(kRegisterSection, kRegisterKey, register_rows, *family, item.get(), type.get());
  // Rows are numbered from 1. Each row goes through AddSectorEntry, which cuts, sorts and drops
  // duplicates, so a register edited by hand is normalised in memory.
  for (std::size_t row = 1; row <= register_rows.Records(); ++row) {
    AddSectorEntry({register_rows.Field(row, 0)->GetText(), register_rows.Field(row, 1)->GetText(),
                    register_rows.Field(row, 2)->GetText()});
  }
}

void IniManager::Kill() {
  // Without SECTORS (never initialised, or already killed) nothing is written, so a second Kill is
  // harmless.
  if (!SECTORS) return;
  std::vector<std::string> elements;
  elements.reserve(SECTORS->size());
  for (const SectorEntry& entry : *SECTORS) {
    // Entries are taken in their sorted order, so element 1 is the smallest triple.
    elements.push_back(entry.FAMILY + "," + entry.ITEM + "," + entry.TYPE);
  }
  (void)WriteList(kRegisterSection, kRegisterKey, elements);
  // A failed write is ignored; the register is released either way.
  SECTORS.reset();
}

std::string IniManager::ReadValue(std::string_view section, std::string_view key) const {
  // An absent key yields kUnknownValue; the result is then cut to kReadLimit.
  return Cut(GetProfileString(FILENAME, section, key, kUnknownValue), kReadLimit);
}

bool IniManager::WriteValue(std::string_view section, std::string_view key,
                            std::string_view value) {
  return WriteProfileString(FILENAME, section, key, value);
}

std::string IniManager::ReadPart(std::string_view section, std::string_view key, int n) const {
  return CommaPart(ReadValue(section, key), n);
}

std::string IniManager::ElementKey(std::string_view key, int index) {
  return std::string(key) + "_" + std::to_string(index);
}

int IniManager::ListLength(std::string_view section, std::string_view key) const {
  // A count that is missing, negative or not a number gives 0 or less, so no element is read.
  const long long stated = LeadingNumber(ReadValue(section, key));
  if (stated <= 0) return 0;
  // Every element needs a key of its own besides the count.
  const long long present = static_cast<long long>(GetProfileKeys(FILENAME, section).size()) - 1;
  return static_cast<int>(std::min(stated, present));
}

void IniManager::ReadList(std::string_view section, std::string_view key, Queue& queue,
                          ValueRef& first, ValueRef* second, ValueRef* third) const {
  const int length = ListLength(section, key);
  for (int i = 1; i <= length; ++i) {
    // An element key that is absent still reads as "---Unknown---", which then becomes part 1.
    const std::string value = ReadValue(section, ElementKey(key, i));
    first.SetText(CommaPart(value, 1));
    if (second != nullptr) second->SetText(CommaPart(value, 2));
    if (third != nullptr) third->SetText(CommaPart(value, 3));
    queue.Append();
  }
}

bool IniManager::WriteList(std::string_view section, std::string_view key,
                           const std::vector<std::string>& elements) {
  // The count is written first. Because `&& written` comes after the call, every element write is
  // still tried after a failure, and `written` becomes false if any write failed.
  bool written = WriteValue(section, key, std::to_string(elements.size()));
  for (std::size_t i = 0; i < elements.size(); ++i) {
    written = WriteValue(section, ElementKey(key, static_cast<int>(i + 1)), elements[i]) && written;
  }
  return written;
}

// Splits at the first "$", then at the first "$$" after it. Example: "f$i$$t$$u" gives FAMILY "f",
// ITEM "i" and TYPE "t$$u". In "fam$item" there is no "$$", so ITEM is the whole rest and TYPE
// stays empty.
void IniManager::AddSector(std::string_view sector) {
  SectorEntry entry;
  const std::size_t dollar = sector.find('$');
  if (dollar == std::string_view::npos) {
    entry.FAMILY = sector;
  } else {
    entry.FAMILY = sector.substr(0, dollar);
    const std::string_view rest = sector.substr(dollar + 1);
    const std::size_t double_dollar = rest.find("$$");
    entry.ITEM = rest.substr(0, double_dollar);
    if (double_dollar != std::string_view::npos) entry.TYPE = rest.substr(double_dollar + 2);
  }
  AddSectorEntry(std::move(entry));
}

void IniManager::AddSectorEntry(SectorEntry entry) {
  if (!SECTORS) return;
  // Parts are cut before the search, so comparisons see the stored form and an entry that becomes
  // equal after cutting is dropped too.
  entry.FAMILY = Cut(entry.FAMILY, kSectorPartLimit);
  entry.ITEM = Cut(entry.ITEM, kSectorPartLimit);
  entry.TYPE = Cut(entry.TYPE, kSectorPartLimit);
  // lower_bound uses the defaulted ordering (FAMILY, then ITEM, then TYPE), which keeps the vector
  // sorted. An equal entry at that place is a duplicate and is not inserted.
  auto place = std::lower_bound(SECTORS->begin(), SECTORS->end(), entry);
  if (place != SECTORS->end() && *place == entry) return;
  SECTORS->insert(place, std::move(entry));
}

std::vector<SectorEntry> IniManager::ListSectors(std::string_view family, std::string_view item,
                                                 std::string_view type) const {
  std::vector<SectorEntry> found;
  // The scan keeps stored order, so results come back sorted; without SECTORS the result is empty.
  if (!SECTORS) return found;
  for (const SectorEntry& entry : *SECTORS) {
    if (Matches(family, entry.FAMILY) && Matches(item, entry.ITEM) && Matches(type, entry.TYPE)) {
      found.push_back(entry);
    }
  }
  return found;
}

}  // namespace ordilan
