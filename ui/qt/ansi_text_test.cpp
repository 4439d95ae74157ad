/*
 * Tests the Windows-1252 conversions: every byte both ways, the 0x80 to 0x9F range and
 * whole-string refusal.
 */
#include "ui/qt/ansi_text.h"

#include <gtest/gtest.h>

namespace ordilan::qt {
namespace {

TEST(AnsiText, EveryByteRoundTrips) {
  std::string all;
  // All 256 byte values, the undefined ones included.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  QString unicode = AnsiToQString(all);
  ASSERT_EQ(unicode.size(), 256);
  std::optional<std::string> back = QStringToAnsi(unicode);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(AnsiText, HighControlsAreTheWindowsCharacters) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  };
  static const Case kCases[] = {
      {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x92, 0x2019},
      {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xE9, 0x00E9},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(AnsiToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(UnicodeToAnsi(c.unicode), c.byte) << int(c.byte);
  }
}

TEST(AnsiText, CharactersWithoutAnAnsiFormAreRefusedWhole) {
  // Each string has at least one character without a Windows-1252 form, so none converts, not even
  // in part.
  static const char16_t* const kRefused[] = {
      u"Zoë \u0394",
      u"\u4e2d",
      u"price \u20ac1 \u2028",
      u"\U0001F600",
  };
  for (const char16_t* text : kRefused) {
    EXPECT_FALSE(QStringToAnsi(QString::fromUtf16(text)).has_value());
  }
  // The euro sign does have one, byte 0x80, as the cases above show.
  std::optional<std::string> euro = QStringToAnsi(QString::fromUtf16(u"\u20ac 5"));
  ASSERT_TRUE(euro.has_value());
  EXPECT_EQ(*euro, "\x80 5");
}

}  // namespace
}  // namespace ordilan::qt
