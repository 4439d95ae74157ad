/*
 * Tests the UTF-8 helpers. It covers decoding one character, including each kind of refused start,
 * a round trip of all 256 Windows-1252 bytes, how Utf8ToAnsi records refused characters and
 * malformed input, and the wording of the refusal message.
 */
#include "runtime/utf8_text.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(Utf8TextTest, DecodesOneCharacterOrRefusesTheStart) {
  const struct {
    std::string_view text;
    std::size_t length;
    char32_t character;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9x", 2, U'\u00E9'},
      {"\xE2\x82\xAC", 3, U'\u20AC'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"", 0, 0},
      {"\x80", 0, 0},              // a continuation byte first
      {"\xC3", 0, 0},              // cut off
      {"\xE2\x82", 0, 0},          // cut off
      {"\xC3\x41", 0, 0},          // no continuation
      {"\xC0\xAF", 0, 0},          // overlong '/'
      {"\xE0\x80\xAF", 0, 0},      // overlong '/'
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t character = 0;
    // Several rows expect the same result, so the printed input names the failing one.
    EXPECT_EQ(DecodeUtf8(c.text, character), c.length) << testing::PrintToString(c.text);
    // character is compared only on success; DecodeUtf8 leaves it untouched when it returns 0.
    if (c.length != 0) {
      EXPECT_EQ(character, c.character) << testing::PrintToString(c.text);
    }
  }
}

TEST(Utf8TextTest, EveryAnsiByteGoesOutAndComesBackUnchanged) {
  std::string all;
  // All 256 byte values, including the five the code page leaves undefined, must survive
  // AnsiToUtf8 and then Utf8ToAnsi with nothing refused.
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string utf8 = AnsiToUtf8(all);
  const AnsiFromUtf8 back = Utf8ToAnsi(utf8);
  EXPECT_TRUE(back.Ok());
  EXPECT_EQ(back.text, all);
  EXPECT_EQ(AnsiToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(AnsiToUtf8("\x81"), "\xC2\x81");  // undefined in the code page: its C1 control
}

TEST(Utf8TextTest, TakingInRefusesCharactersWithoutAnAnsiFormAndStopsAtBadBytes) {
  const struct {
    std::string_view utf8;
    std::string_view text;
    bool malformed;
    std::vector<std::string> refused;
  } cases[] = {
      {"Caf\xC3\xA9", "Caf\xE9", false, {}},
      {"\xE2\x82\xAC 5", "\x80 5", false, {}},
      {"a\xCE\xA9"
       "b\xF0\x9F\x98\x80",
       "ab",
       false,
       {"\xCE\xA9", "\xF0\x9F\x98\x80"}},
      {"ok\xC3", "ok", true, {}},
      {"a\xE2\x86\x92"
       "b\xFF"
       "c",
       "ab",
       true,
       {"\xE2\x86\x92"}},
  };
  // The rows check both outcomes together. A refused character is skipped and the conversion
  // continues, while a malformed byte stops it, so characters after it appear in neither text nor
  // refused.
  for (const auto& c : cases) {
    const AnsiFromUtf8 in = Utf8ToAnsi(c.utf8);
    EXPECT_EQ(in.text, c.text) << testing::PrintToString(c.utf8);
    EXPECT_EQ(in.malformed, c.malformed) << testing::PrintToString(c.utf8);
    EXPECT_EQ(in.refused, c.refused) << testing::PrintToString(c.utf8);
    // Ok must agree with the two fields it summarizes.
    EXPECT_EQ(in.Ok(), !c.malformed && c.refused.empty());
  }
}

TEST(Utf8TextTest, TheRefusalNamesTheCharacterAndItsCodePoint) {
  // The message quotes the character as UTF-8 and adds its code point in at least four hex digits,
  // so a five-digit code point prints in full.
  EXPECT_EQ(NoAnsiFormMessage("\xCE\xA9"), "\"\xCE\xA9\" has no Windows-1252 form (U+03A9)");
  EXPECT_EQ(NoAnsiFormMessage("\xF0\x9F\x98\x80"),
            "\"\xF0\x9F\x98\x80\" has no Windows-1252 form (U+1F600)");
}

}  // namespace
}  // namespace ordilan
