/*
 * Keeps the process-wide character tables. Defaults gives byte-order collation, ASCII case pairs
 * and digit classes. A static copy built on first use serves readers, and SetCharTables overwrites
 * it and then bumps a counter so that derived data can be rebuilt.
 */
#include "runtime/char_tables.h"

#include <atomic>

namespace ordilan {

CharTables CharTables::Defaults() {
  CharTables t;
  for (int c = 0; c < 256; ++c) {
    t.collation[c] = static_cast<std::uint8_t>(c);
    t.case_partner[c] = static_cast<std::uint8_t>(c);
  }
  // Each letter is paired both ways; bytes outside A-Z and a-z keep class 0 and are their own
  // partner.
  for (int c = 'A'; c <= 'Z'; ++c) {
    t.char_class[c] = kCharUpper;
    t.case_partner[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
    t.char_class[c - 'A' + 'a'] = kCharLower;
    t.case_partner[c - 'A' + 'a'] = static_cast<std::uint8_t>(c);
  }
  for (int c = '0'; c <= '9'; ++c) t.char_class[c] = kCharDigit;
  return t;
}

namespace {
CharTables& MutableTables() {
  static CharTables tables = CharTables::Defaults();
  return tables;
}
std::atomic<std::uint64_t>& Version() {
  static std::atomic<std::uint64_t> version{0};
  return version;
}
}  // namespace

const CharTables& CurrentCharTables() { return MutableTables(); }
void SetCharTables(const CharTables& tables) {
  MutableTables() = tables;
  Version().fetch_add(1, std::memory_order_release);
}
std::uint64_t CharTablesVersion() { return Version().load(std::memory_order_acquire); }

}  // namespace ordilan
