// INI text as found in settings files and the user profile: parsing must never fail, and a value
// written with valid names must read back, before and after the text is saved and parsed again.
// Input: the file text, then section, key and value, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ini_document.h"

namespace {

std::vector<std::string_view> SplitAtNul(std::string_view input, std::size_t parts) {
  std::vector<std::string_view> result;
  while (result.size() + 1 < parts) {
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    result.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  result.push_back(input);
  result.resize(parts);
  return result;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ordilan::IniDocument;
  const std::vector<std::string_view> parts =
      SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  IniDocument document = IniDocument::Parse(parts[0]);
  for (const std::string& section : document.Sections()) {
    for (const std::string& key : document.Keys(section))
      Check(document.Get(section, key).has_value());
  }
  const std::string text = document.Serialize();
  Check(IniDocument::Parse(text).Sections() == document.Sections());

  const std::string_view section = ordilan::TrimBlanks(parts[1]);
  const std::string_view key = ordilan::TrimBlanks(parts[2]);
  std::string_view value = parts[3];
  value = value.substr(0, value.find_first_of("\r\n"));
  if (!IniDocument::IsValidSectionName(section) || !IniDocument::IsValidKeyName(key)) return 0;

  document.Set(section, key, value);
  const std::optional<std::string> stored = document.Get(section, key);
  Check(stored.has_value());
  // What a value reads back as: blanks around it dropped, one pair of matching quotes removed.
  std::string_view expected = ordilan::TrimBlanks(value);
  if (expected.size() >= 2 && (expected.front() == '"' || expected.front() == '\'') &&
      expected.back() == expected.front()) {
    expected = expected.substr(1, expected.size() - 2);
  }
  Check(*stored == expected);
  IniDocument reparsed = IniDocument::Parse(document.Serialize());
  Check(reparsed.Get(section, key) == stored);
  Check(reparsed.Sections() == document.Sections());

  Check(reparsed.RemoveKey(section, key));
  Check(!reparsed.Get(section, key).has_value());
  Check(document.RemoveSection(section));
  Check(!document.Get(section, key).has_value());
  for (const std::string& name : document.Sections()) {
    Check(!ordilan::EqualsIgnoringAsciiCase(name, section));
  }
  return 0;
}
