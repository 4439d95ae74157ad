#include "runtime/code_pages.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(CodePages, Windows1252RoundTripsThroughUnicode) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t character = Windows1252ToUnicode(static_cast<std::uint8_t>(byte));
    ASSERT_EQ(UnicodeToWindows1252(character), byte) << byte;
  }
  EXPECT_EQ(Windows1252ToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(Windows1252ToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(UnicodeToWindows1252(U'\u2500'), std::nullopt);
  EXPECT_EQ(UnicodeToWindows1252(U'\u0100'), std::nullopt);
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
  for (const Case& c : kCases) EXPECT_EQ(OemToAnsi(c.oem), c.ansi) << int{c.oem};
  EXPECT_EQ(OemToAnsi(std::string_view("M\x84rz \x9c")), "M\xE4rz \xA3");
}

}  // namespace
}  // namespace ordilan
