#pragma once
// An INI text held as its lines, so that changing one value rewrites that line alone and keeps
// every other line (comments, blank lines, malformed lines, order, spelling) as it was.
//
// Reading rules: leading and trailing blanks of a line are ignored; "[name]" starts a section
// (text after "]" is ignored); a line starting with ";" is a comment; "key=value" is an entry
// (blanks around key and value dropped, a value wrapped in a pair of matching quotes loses them).
// Anything else (a "[" without "]", a line without "=", an entry with no key, entries before the
// first section) is kept but means nothing. Section and key names match without regard to ASCII
// case. A section may appear more than once: its blocks are searched in file order, and the first
// entry of a key is the one read and changed.
//
// Not thread-safe; the profile functions serialise access to files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view text);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Section names, first spelling of each, in file order.
  std::vector<std::string> Sections() const;
  // Key names of a section, first spelling of each, in file order.
  std::vector<std::string> Keys(std::string_view section) const;

  // Changes the first entry of the key, or adds it at the end of the section's first block, or
  // adds the section at the end of the text. Names and value must already be valid (no line
  // breaks; see IsValidSectionName and IsValidKeyName).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every entry of the key in the section; false when there was none.
  bool RemoveKey(std::string_view section, std::string_view key);
  // Removes every block of the section with all its lines; false when there was none.
  bool RemoveSection(std::string_view section);

  std::string Serialize() const;

  static bool IsValidSectionName(std::string_view name);
  static bool IsValidKeyName(std::string_view name);

 private:
  enum class LineKind { kOther, kSection, kEntry };
  struct Line {
    std::string text;  // as in the file, without its line ending
    LineKind kind = LineKind::kOther;
    std::string name;   // section name or key
    std::string value;  // entries only
  };

  static Line ParseLine(std::string text);
  // Indexes of the section's entry lines, in file order.
  std::vector<std::size_t> EntriesOf(std::string_view section) const;
  std::optional<std::size_t> FindEntry(std::string_view section, std::string_view key) const;

  std::vector<Line> lines_;
  std::string prefix_;  // a byte-order mark, kept as found
  std::string newline_ = "\n";
};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);

}  // namespace ordilan
