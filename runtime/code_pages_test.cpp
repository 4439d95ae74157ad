/*
 * Checks the code-page conversions against known bytes. Every Windows-1252 byte must round-trip
 * through Unicode, upper-casing must follow the code page's pairs and be idempotent, and OemToAnsi
 * must give exact twins or look-alikes.
 */
#include "runtime/code_pages.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(CodePages, Windows1252RoundTripsThroughUnicode) {
  // All 256 bytes, including the five unassigned ones that map to C1 controls, must come back
  // unchanged.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t character = Windows1252ToUnicode(static_cast<std::uint8_t>(byte));
    ASSERT_EQ(UnicodeToWindows1252(character), byte) << byte;
  }
  EXPECT_EQ(Windows1252ToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(Windows1252ToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(UnicodeToWindows1252(U'\u2500'), std::nullopt);
  EXPECT_EQ(UnicodeToWindows1252(U'\u0100'), std::nullopt);
}

TEST(CodePages, Windows1252UpperFollowsTheCodePagesOwnCasePairs) {
  struct Case {
    std::uint8_t byte, upper;
  };
  static const Case kCases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {'@', '@'},   {0xE9, 0xC9},  // é
      {0xC9, 0xC9}, {0xE0, 0xC0}, {0xFC, 0xDC}, {0xF1, 0xD1}, {0xF8, 0xD8}, {0xFE, 0xDE},  // þ
      {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},  // š œ ž ÿ
      {0xDF, 0xDF}, {0xB5, 0xB5}, {0xAA, 0xAA}, {0xBA, 0xBA},  // ß µ ª º have no capital
      {0xF7, 0xF7}, {0xD7, 0xD7}, {0x83, 0x83}, {0x9F, 0x9F},  // ÷ × ƒ Ÿ
  };
  for (const Case& c : kCases) EXPECT_EQ(Windows1252Upper(c.byte), c.upper) << int{c.byte};
  // Every lower-case letter has its own capital, and a capital stays as it is.
  int changed = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const std::uint8_t upper = Windows1252Upper(static_cast<std::uint8_t>(byte));
    // Applying the mapping twice must equal applying it once, so no capital maps any further.
    EXPECT_EQ(Windows1252Upper(upper), upper) << byte;
    if (upper != byte) ++changed;
  }
  // 26 ASCII letters, the 30 bytes in 0xE0..0xFE without 0xF7, and š, œ, ž, ÿ.
  EXPECT_EQ(changed, 26 + 30 + 4);
  EXPECT_EQ(Windows1252Upper(std::string_view("Caf\xE9 \xDF")), "CAF\xC9 \xDF");
}

TEST(CodePages, OemToAnsi) {
  struct Case {
    std::uint8_t oem, ansi;
  };
  static const Case kCases[] = {
      {'A', 'A'},   {0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0xC7}, {0x81, 0xFC},
      {0x84, 0xE4}, {0x8E, 0xC4}, {0x9B, 0xA2}, {0x9F, 0x83}, {0xA8, 0xBF},
      {0xA9, 0xAC}, {0xE1, 0xDF}, {0xE6, 0xB5}, {0xF8, 0xB0}, {0xF9, 0xB7},
      {0xFF, 0xA0}, {0xB3, '|'},  {0xC4, '-'},  {0xDA, '+'},  {0xCE, '+'},
      {0xB0, '#'},  {0xDB, '#'},  {0x9E, 'P'},  {0xE0, 'a'},  {0xF2, '>'},
  };
  // The streamed byte value identifies a failing case.
  for (const Case& c : kCases) EXPECT_EQ(OemToAnsi(c.oem), c.ansi) << int{c.oem};
  // The string overload converts each byte on its own and keeps the length.
  EXPECT_EQ(OemToAnsi(std::string_view("M\x84rz \x9c")), "M\xE4rz \xA3");
}

}  // namespace
}  // namespace ordilan
