/*
 * Runs environment-file text through ApplyEnvironmentText on default IntlSettings and checks the
 * fields it changes; it also calls CollationFromSequence directly. Fields that no line sets keep
 * their defaults, which expectations such as "Mar", "February" and "AM" rely on.
 */
#include "runtime/env_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "runtime/host_locale.h"

namespace ordilan {
namespace {

IntlSettings Apply(std::string_view text) {
  IntlSettings settings;
  ApplyEnvironmentText(text, settings);
  return settings;
}

bool IsPermutation(const std::array<std::uint8_t, 256>& weights) {
  // 256 entries with 256 distinct values means every weight is used exactly once.
  return std::set<std::uint8_t>(weights.begin(), weights.end()).size() == 256;
}

TEST(EnvironmentFile, AmPmTexts) {
  IntlSettings settings = Apply("VELAMPM=am,pm\n");
  EXPECT_EQ(settings.am_text, "am");
  EXPECT_EQ(settings.pm_text, "pm");
  // Each text is cut to two characters.
  settings = Apply("VELAMPM=vorm,nachm\r\n");
  EXPECT_EQ(settings.am_text, "vo");
  EXPECT_EQ(settings.pm_text, "na");
  settings.host_am_text = "xa";
  settings.host_pm_text = "xp";
  // A lower-case key with blanks around "=" still matches, and WINDOWS copies the host texts.
  ApplyEnvironmentText("velampm = Windows", settings);
  EXPECT_EQ(settings.am_text, "xa");
  EXPECT_EQ(settings.pm_text, "xp");
}

TEST(EnvironmentFile, LinesKeysAndEndOfFile) {
  // "no equals sign" and "=no key" are skipped, and UNKNOWN is ignored. The key " vel  Mon\t"
  // loses its blanks and matches VELMON, a lone CR ends that line, and nothing after byte 26 is
  // applied.
  const IntlSettings settings = Apply(
      "no equals sign\n"
      "=no key\n"
      "UNKNOWN=1\n"
      " vel  Mon\t= Ene , Feb\r"
      "VELLFN=On\r\n"
      "\x1a"
      "VELAMPM=xx,yy\n");
  EXPECT_EQ(settings.month_abbreviations[0], "Ene");
  EXPECT_EQ(settings.month_abbreviations[1], "Feb");
  EXPECT_EQ(settings.month_abbreviations[2], "Mar");
  EXPECT_TRUE(settings.long_file_names);
  EXPECT_EQ(settings.am_text, "AM");  // after byte 26
  EXPECT_FALSE(Apply("VELLFN=off").long_file_names);
  // A key of more than 31 characters is cut and then matches nothing known.
  EXPECT_EQ(Apply(std::string("VELAMPM") + std::string(40, 'X') + "=zz,zz").am_text, "AM");
}

TEST(EnvironmentFile, ItemsQuotesAndByteEscapes) {
  // Items in order: quoted text with a doubled quote and a comma; " plain " trimmed; <228> decoded
  // with its ">" consumed; <x>, <300> and <0> left as they are; a lone "<" kept; and "<65" at the
  // end decoded to A.
  const IntlSettings settings =
      Apply("VELBUTTON=\"Quo\"\"ted, with comma\", plain ,J<228>nner,<<x>,<300>,<0>,<,<65\n");
  const std::vector<std::string> want = {
      "Quo\"ted, with comma", "plain", "J\xE4nner", "<x>", "<300>", "<0>", "<", "A"};
  EXPECT_EQ(settings.button_captions, want);
  EXPECT_EQ(Apply("VELBUTTON=\"unterminated, still one").button_captions,
            std::vector<std::string>{"unterminated, still one"});
  EXPECT_EQ(Apply("VELBUTTON=").button_captions, std::vector<std::string>{""});
}

TEST(EnvironmentFile, LongValuesAreCut) {
  // 2000 characters are limited to 1024, the trailing blanks trimmed, and the value cut to 395.
  const IntlSettings settings = Apply("VELBUTTON=" + std::string(2000, 'b') + "   \n");
  ASSERT_EQ(settings.button_captions.size(), 1u);
  EXPECT_EQ(settings.button_captions[0].size(), 395u);
  // Month names are cut to 12 characters and abbreviations to 3.
  const IntlSettings names = Apply("VELMONTH=Septembermonthlong,,X\nVELMON=Janvier");
  EXPECT_EQ(names.month_names[0], "Septembermon");
  EXPECT_EQ(names.month_names[1], "February");  // an empty item keeps the name
  EXPECT_EQ(names.month_names[2], "X");
  EXPECT_EQ(names.month_abbreviations[0], "Jan");
}

TEST(EnvironmentFile, MessagesKeepCommas) {
  const IntlSettings settings =
      Apply("VELMSG47=Text, with, commas\nVELMSG=none\nVELMSGx1=none\nvelmsg0=\"quoted, too\"\n");
  EXPECT_EQ(settings.messages.size(), 2u);
  EXPECT_EQ(settings.messages.at(47), "Text, with, commas");
  EXPECT_EQ(settings.messages.at(0), "quoted, too");
}

TEST(EnvironmentFile, OemValuesAreConverted) {
  // 0x84 is a-umlaut in code page 437 and a low quotation mark in Windows-1252.
  const IntlSettings settings = Apply(
      "VELCHARSET=OEM\nVELMONTH=M\x84rz\nVELCOLSEQ=\x84"
      "a\n");
  // VELMONTH is converted because VELCHARSET=OEM came first. VELCOLSEQ is not converted, so 0x84
  // and 'a' take the weights 'a' and 'a' + 1, 'a' being the lowest listed byte.
  EXPECT_TRUE(settings.oem_character_set);
  EXPECT_EQ(settings.month_names[0], "M\xE4rz");
  // The collation sequence is taken as written.
  EXPECT_EQ(settings.char_tables.collation[0x84], 'a');
  EXPECT_EQ(settings.char_tables.collation['a'], 'a' + 1);
  EXPECT_GT(settings.char_tables.collation[0xE4], settings.char_tables.collation[0x83]);
  // Before VELCHARSET=OEM values stay as they are.
  EXPECT_EQ(Apply("VELMONTH=M\x84rz\nVELCHARSET=OEM").month_names[0], "M\x84rz");
  EXPECT_FALSE(Apply("VELCHARSET=ANSI").oem_character_set);
}

TEST(EnvironmentFile, CollationSequence) {
  // 'A' is the lowest listed byte, so A, a, B, b take 0x41 to 0x44, and the remaining bytes from
  // 'C' on follow after them.
  const auto weights = CollationFromSequence("AaBb");
  EXPECT_TRUE(IsPermutation(weights));
  EXPECT_LT(weights['@'], weights['A']);
  EXPECT_LT(weights['A'], weights['a']);
  EXPECT_LT(weights['a'], weights['B']);
  EXPECT_LT(weights['B'], weights['b']);
  EXPECT_LT(weights['b'], weights['C']);
  EXPECT_LT(weights['C'], weights['c']);
  const auto identity = CollationFromSequence("");
  for (int c = 0; c < 256; ++c) ASSERT_EQ(identity[c], c);
  // Built with an explicit length so the NUL byte stays in the sequence; the repeated z is listed
  // once.
  EXPECT_TRUE(IsPermutation(CollationFromSequence(std::string("\xff\x00zz\x01", 5))));

  // VELCOLSEQ is one text, so the comma is part of the sequence after b and a.
  const IntlSettings settings = Apply("VELCOLSEQ=ba,c\n");
  EXPECT_LT(settings.char_tables.collation['b'], settings.char_tables.collation['a']);
  EXPECT_LT(settings.char_tables.collation['a'], settings.char_tables.collation[',']);
  const auto host = Apply("VELCOLSEQ=WINDOWS").char_tables.collation;
  EXPECT_TRUE(IsPermutation(host));
  EXPECT_EQ(host, HostCollation());
  for (int c : {0, 1, 255}) EXPECT_EQ(host[c], c);
  EXPECT_LT(host['0'], host['1']);
  EXPECT_LT(host['a'], host['b']);
}

TEST(EnvironmentFile, CaseTables) {
  const CharTables& defaults = IntlSettings{}.char_tables;
  EXPECT_EQ(defaults.ToUpper(0xE0), 0xE0);
  // Pairs C0/E0 and C1/E1. X/y and 1/2 are ASCII and skipped, and C0/E2 is skipped because C0 is
  // already paired.
  const CharTables tables = Apply(
                                "VELCASE=\xC0\xC1"
                                "X1\xC0,\xE0\xE1"
                                "y2\xE2\n")
                                .char_tables;
  EXPECT_EQ(tables.ToUpper(0xE0), 0xC0);
  EXPECT_EQ(tables.ToLower(0xC1), 0xE1);
  EXPECT_EQ(tables.ToUpper('y'), 'Y');  // ASCII pairs are not taken from the value
  EXPECT_EQ(tables.ToLower('X'), 'x');
  EXPECT_EQ(tables.ToUpper(0xE2), 0xE2);  // 0xC0 was paired already
  EXPECT_EQ(tables.char_class['5'], kCharDigit);

  const CharTables host = Apply("VELCASE=WINDOWS").char_tables;
  EXPECT_EQ(host.ToUpper(0xE9), 0xC9);  // e acute
  EXPECT_EQ(host.ToLower(0x8A), 0x9A);  // S caron
  EXPECT_EQ(host.ToUpper(0xFF), 0x9F);  // y diaeresis
  EXPECT_EQ(host.ToUpper(0xDF), 0xDF);  // sharp s has no single upper case
  EXPECT_EQ(host.ToUpper(0xF7), 0xF7);  // division sign
  // Every cased byte's partner points back to it.
  for (int c = 0; c < 256; ++c) {
    if (host.char_class[c] & (kCharUpper | kCharLower)) {
      ASSERT_EQ(host.case_partner[host.case_partner[c]], c) << c;
    }
  }
}

TEST(EnvironmentFile, Digraphs) {
  // \xDFss and \xC6AE are kept; toolong and x are not three bytes long and are skipped.
  const CharTables tables = Apply(
                                "VELDIGRAPH=\xDFss,\xC6"
                                "AE,toolong,x\n")
                                .char_tables;
  ASSERT_EQ(tables.digraphs.size(), 2u);
  EXPECT_EQ(tables.digraphs[0].character, 0xDF);
  EXPECT_EQ(tables.digraphs[0].first, 's');
  EXPECT_EQ(tables.digraphs[1].second, 'E');
  std::string many = "VELDIGRAPH=";
  for (int i = 0; i < 20; ++i)
    many += std::string(i ? "," : "") + static_cast<char>('A' + i) + "xy";
  // Of twenty valid items, only the first 16 are kept.
  EXPECT_EQ(Apply(many).char_tables.digraphs.size(), 16u);
}

}  // namespace
}  // namespace ordilan
