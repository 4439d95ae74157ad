#pragma once
// The character tables that string comparison, UPPER, LOWER, NOCASE keys and month-name matching
// use. They are process-wide: the international settings install them once at start-up
// (SetCharTables); until then the defaults hold (byte-order collation, ASCII case, no digraphs).
// The storage engine copies the current tables into a new table file and keys that file with the
// copy it stored, never with the process's tables.
#include <array>
#include <cstdint>
#include <vector>

namespace ordilan {

enum CharClass : std::uint8_t { kCharUpper = 1, kCharLower = 2, kCharDigit = 4 };

struct Digraph {
  std::uint8_t character = 0;  // the character that expands ...
  std::uint8_t first = 0;      // ... into these two before weighing
  std::uint8_t second = 0;
};

struct CharTables {
  std::array<std::uint8_t, 256> collation{};     // weight of each byte
  std::array<std::uint8_t, 256> char_class{};    // CharClass bits
  std::array<std::uint8_t, 256> case_partner{};  // upper <-> lower partner; itself when none
  std::vector<Digraph> digraphs;                 // at most 16

  static CharTables Defaults();
  std::uint8_t ToUpper(std::uint8_t c) const {
    return (char_class[c] & kCharLower) ? case_partner[c] : c;
  }
  std::uint8_t ToLower(std::uint8_t c) const {
    return (char_class[c] & kCharUpper) ? case_partner[c] : c;
  }
};

// The process's current tables. Called from the UI thread; set once before use elsewhere.
const CharTables& CurrentCharTables();
void SetCharTables(const CharTables& tables);
// Changes whenever SetCharTables installs tables: what is derived from them and kept (an
// upper-case map kept between records) is derived again when it has changed.
std::uint64_t CharTablesVersion();

}  // namespace ordilan
