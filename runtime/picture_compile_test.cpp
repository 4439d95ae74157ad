/*
 * Tests CompilePicture and its format tables by compiling picture texts and comparing the result
 * against expected summary fields and exact element lists for every family. The helpers Compiled,
 * Body and Positions wrap a compile that must succeed, check and strip the closing end element,
 * and count the elements that take a display position. Invalid texts must return 0 and reset the
 * picture to an invalid, classless state holding only the end element. Recompiling the same object
 * must drop the date state of the earlier picture. The host date and time format numbers must come
 * from the international settings, and IsCharacterPosition must be true for exactly five kinds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/intl_settings.h"
#include "runtime/picture.h"

namespace ordilan {
namespace {

using K = PictureElementKind;

// EXPECT rather than ASSERT is used because a fatal assertion cannot return a value, so a failed
// compile is reported and the picture is still handed back for the caller's checks.
CompiledPicture Compiled(std::string_view text) {
  CompiledPicture picture;
  EXPECT_EQ(CompilePicture(text, picture), 1) << text;
  return picture;
}

// Elements up to (not including) the end element, which every list must close with.
std::vector<PictureElement> Body(const CompiledPicture& picture) {
  EXPECT_FALSE(picture.elements.empty());
  // The closing element is kEnd with kElementNoPosition flags and a NUL character, and every
  // compiled list must end with exactly this.
  const PictureElement end{K::kEnd, kElementNoPosition, '\0'};
  EXPECT_EQ(picture.elements.back(), end);
  return {picture.elements.begin(), picture.elements.end() - 1};
}

// Counts the elements for which HasPosition is true, so SummaryFieldsOfEachFamily can check that
// display_width equals the number of positional elements.
int Positions(const CompiledPicture& picture) {
  int count = 0;
  for (const PictureElement& element : picture.elements) count += element.HasPosition() ? 1 : 0;
  return count;
}

// Each text must fail with result 0, whether the family letter, the number, a range, a suffix or a
// closing letter is bad, and the failure must also clear state the picture held before.
TEST(PictureCompile, InvalidPicturesLeaveFamilySevenAndClassZero) {
  const char* const kInvalid[] = {
      "",          "@",       "@x9",      "@n",      "@n(9.2",  "@n9.2)",  "@n-9.2-", "@n$9.2$",
      "@n$9~EUR~", "@n~EUR9", "@n3.2-",   "@n2.2",   "@n9.2 x", "@n9.2BB", "@e7",     "@e9.3",
      "@ev12",     "@s",      "@s70000",  "@d",      "@d0",     "@d21",    "@d1x",    "@t",
      "@t9",       "@t0",     "@t1<",     "@p###",   "@p---p",  "@P###p",  "@k###",   "@k##\\",
      "@n300",     "@n12.33", "@n$-9.2$", "@n9.2-)",
  };
  for (const char* text : kInvalid) {
    CompiledPicture picture;
    // Names are preset so the test proves a failed compile empties them rather than leaving them
    // in place.
    picture.names = {"left", "over"};
    EXPECT_EQ(CompilePicture(text, picture), 0) << text;
    EXPECT_EQ(picture.family, PictureFamily::kInvalid) << text;
    EXPECT_EQ(picture.storage_class, PictureClass::kNone) << text;
    EXPECT_TRUE(picture.names.empty()) << text;
    ASSERT_EQ(picture.elements.size(), 1u) << text;
    EXPECT_EQ(picture.elements[0].kind, K::kEnd) << text;
  }
}

// One row per picture text, holding the summary fields the compiled picture must carry.
struct SummaryCase {
  const char* text;
  PictureFamily family;
  PictureClass storage_class;
  std::uint32_t flags;
  int display_width;
  int integer_digits;
  int integer_positions;
  int decimal_places;
  char fill;
  char grouping;
  char decimal_point;
};

TEST(PictureCompile, SummaryFieldsOfEachFamily) {
  // Rows whose picture has a fill character expect flags without kPictureNoFill; all other rows
  // include it.
  constexpr std::uint32_t kNoFill = kPictureNoFill;
  // Worked numbers: "@n-12.2" has width 12, leaving 8 integer positions after two places, the
  // point and the sign, and 7 digits because one position is a grouping separator. "@n(9.2)B"
  // leaves 4 positions after two places, the point and both parentheses.
  const SummaryCase kCases[] = {
      // Nine positions, two separators, seven digits.
      {"@n9", PictureFamily::kNumeric, PictureClass::kDecimal, kNoFill, 9, 7, 9, 0, 0, ',', '.'},
      // A fill turns default grouping off.
      {"@n09", PictureFamily::kNumeric, PictureClass::kDecimal, 0, 9, 9, 9, 0, '0', 0, '.'},
      {"@n_9", PictureFamily::kNumeric, PictureClass::kDecimal, 0, 9, 9, 9, 0, ' ', 0, '.'},
      {"@n*9.", PictureFamily::kNumeric, PictureClass::kDecimal, 0, 9, 7, 9, 0, '*', '.', '.'},
      // Comma decimal character: default grouping becomes the point.
      {"@n12`2", PictureFamily::kNumeric, PictureClass::kDecimal, kNoFill, 12, 7, 9, 2, 0, '.',
       ','},
      {"@n-12.2", PictureFamily::kNumeric, PictureClass::kDecimal, kNoFill | kPictureSigned, 12, 7,
       8, 2, 0, ',', '.'},
      {"@n(9.2)B", PictureFamily::kNumeric, PictureClass::kDecimal,
       kNoFill | kPictureSigned | kPictureBlankWhenZero, 9, 4, 4, 2, 0, ',', '.'},
      {"@n3.2", PictureFamily::kNumeric, PictureClass::kDecimal, kNoFill, 3, 0, 0, 2, 0, ',', '.'},
      // An implied point is laid out but not shown.
      {"@n9v2", PictureFamily::kNumeric, PictureClass::kDecimal, kNoFill, 8, 5, 6, 2, 0, ',', '.'},
      {"@n9.2~ EUR~", PictureFamily::kNumeric, PictureClass::kDecimal, kNoFill, 9, 2, 2, 2, 0, ',',
       '.'},
      {"@e12.4", PictureFamily::kScientific, PictureClass::kReal,
       kNoFill | kPictureSigned | kPictureScientific, 12, 1, 1, 4, 0, ',', '.'},
      {"@e10`3", PictureFamily::kScientific, PictureClass::kReal,
       kNoFill | kPictureSigned | kPictureScientific, 10, 0, 0, 3, 0, '.', ','},
      {"@s20", PictureFamily::kString, PictureClass::kString, kNoFill, 20, 0, 0, 0, 0, 0, 0},
      {"S0", PictureFamily::kString, PictureClass::kString, kNoFill, 0, 0, 0, 0, 0, 0, 0},
      {"@d6", PictureFamily::kDate, PictureClass::kLong, kNoFill, 10, 0, 0, 0, 0, 0, 0},
      {"@D01", PictureFamily::kDate, PictureClass::kLong, 0, 8, 0, 0, 0, '0', 0, 0},
      {"@t3", PictureFamily::kTime, PictureClass::kLong, kNoFill, 7, 0, 0, 0, 0, 0, 0},
      {"@t*4", PictureFamily::kTime, PictureClass::kLong, 0, 8, 0, 0, 0, '*', 0, 0},
      {"@p###-##-####p", PictureFamily::kPattern, PictureClass::kDecimal, kNoFill, 11, 9, 9, 0, 0,
       0, 0},
      {"@P<#:##P B", PictureFamily::kPattern, PictureClass::kDecimal,
       kNoFill | kPictureBlankWhenZero, 5, 4, 4, 0, 0, 0, 0},
      {"@k\\###k", PictureFamily::kKeyIn, PictureClass::kString, kNoFill, 3, 0, 0, 0, 0, 0, 0},
      // Pictures kept in fixed-length fields carry trailing blanks.
      {"@s5   ", PictureFamily::kString, PictureClass::kString, kNoFill, 5, 0, 0, 0, 0, 0, 0},
  };
  // Every row must compile successfully through Compiled before its fields are compared.
  for (const SummaryCase& c : kCases) {
    const CompiledPicture picture = Compiled(c.text);
    EXPECT_EQ(picture.family, c.family) << c.text;
    EXPECT_EQ(picture.storage_class, c.storage_class) << c.text;
    EXPECT_EQ(picture.flags, c.flags) << c.text;
    EXPECT_EQ(picture.display_width, c.display_width) << c.text;
    EXPECT_EQ(picture.integer_digits, c.integer_digits) << c.text;
    EXPECT_EQ(picture.integer_positions, c.integer_positions) << c.text;
    EXPECT_EQ(picture.decimal_places, c.decimal_places) << c.text;
    EXPECT_EQ(picture.fill, c.fill) << c.text;
    EXPECT_EQ(picture.grouping, c.grouping) << c.text;
    EXPECT_EQ(picture.decimal_point, c.decimal_point) << c.text;
    // String pictures are left out of the position-count check, so their display width is not
    // compared with the number of positional elements.
    if (c.family != PictureFamily::kString) {
      EXPECT_EQ(Positions(picture), c.display_width) << c.text;
    }
  }
}

// "@n$-10.2" puts the '$' literal before the leading sign, a reserve position, seven integer
// positions with one grouping element, the point, two fraction digits and a trailing sign element.
TEST(PictureCompile, NumericElementList) {
  // @n-$... is invalid (currency comes first); this one has every part of a numeric picture.
  const std::vector<PictureElement> expected = {
      {K::kLiteral, 0x00, '$'}, {K::kSign, 0x01, '-'},     {K::kReserve, 0x0F, '0'},
      {K::kDigit, 0x8D, '0'},   {K::kGrouping, 0x04, ','}, {K::kDigit, 0x05, '0'},
      {K::kDigit, 0x05, '0'},   {K::kDigit, 0x41, '0'},    {K::kDecimalPoint, 0x08, '.'},
      {K::kDigit, 0x09, '0'},   {K::kDigit, 0x09, '0'},    {K::kSign, 0x02, '-'},
  };
  EXPECT_EQ(Body(Compiled("@n$-10.2")), expected);
}

TEST(PictureCompile, NumericSignMarkersAndSingleDigit) {
  // No sign given: a floating minus ahead of the digits; one digit is first and last at once.
  const std::vector<PictureElement> unsigned_one = {{K::kSign, 0x02, '-'},
                                                    {K::kDigit, 0xC9, '0'},
                                                    {K::kDecimalPoint, 0x28, '.'},
                                                    {K::kDigit, 0x09, '0'}};
  // Three positions hold the leading sign, one integer digit and one fraction digit, with the
  // hidden point placed between the two digits.
  EXPECT_EQ(Body(Compiled("@n3v1")), unsigned_one);
  const std::vector<PictureElement> parentheses = {
      {K::kSign, 0x01, '('}, {K::kDigit, 0x8D, '0'},   {K::kDigit, 0x41, '0'},
      {K::kSign, 0x01, ')'}, {K::kLiteral, 0x00, ' '}, {K::kLiteral, 0x00, '~'}};
  // The parenthesised picture must give sign elements '(' and ')' around two digits. Inside the
  // currency text a doubled tilde must give one literal '~' after the blank.
  EXPECT_EQ(Body(Compiled("@n(6)~ ~~~")), parentheses);
  const std::vector<PictureElement> trailing = {
      {K::kDigit, 0x8D, '0'}, {K::kDigit, 0x41, '0'}, {K::kSign, 0x01, '-'}};
  // A trailing '-' must produce a sign element after the digits and no leading sign element.
  EXPECT_EQ(Body(Compiled("@n3-")), trailing);
}

// "@e10.2" must give a leading sign, one digit, the point and two fraction digits, then the
// exponent mark, an exponent sign, three exponent digits and a trailing sign element.
TEST(PictureCompile, ScientificElementList) {
  const std::vector<PictureElement> expected = {
      {K::kSign, 0x01, '-'},         {K::kDigit, 0xC9, '0'}, {K::kDecimalPoint, 0x08, '.'},
      {K::kDigit, 0x09, '0'},        {K::kDigit, 0x09, '0'}, {K::kExponentMark, 0x00, 'E'},
      {K::kExponentSign, 0x01, '+'}, {K::kDigit, 0x09, '0'}, {K::kDigit, 0x01, '0'},
      {K::kDigit, 0x01, '0'},        {K::kSign, 0x02, '-'},
  };
  // The expected mantissa digits start with the first-digit element, and the exponent digits come
  // after the 'E' mark.
  EXPECT_EQ(Body(Compiled("@e10.2")), expected);
}

TEST(PictureCompile, DateElementLists) {
  const std::vector<PictureElement> mm_dd_yy = {
      {K::kMonthDigit, 0x85, '0'}, {K::kMonthDigit, 0x01, '0'}, {K::kSeparator, 0x00, '/'},
      {K::kDayDigit, 0x09, '0'},   {K::kDayDigit, 0x01, '0'},   {K::kSeparator, 0x00, '/'},
      {K::kYearDigit, 0x09, '0'},  {K::kYearDigit, 0x41, '0'},
  };
  // Format 1 is "Mm/dd/yy", and AddFormatElements sets each digit's flags from it. The upper-case
  // 'M' gets input, suppressed zero and first digit (0x85), each digit after a '/' gets input and
  // field start (0x09), and the final 'y' gets input and last digit (0x41).
  const CompiledPicture d1 = Compiled("@d1");
  EXPECT_EQ(Body(d1), mm_dd_yy);
  EXPECT_EQ(d1.year_digits, 2);
  // No '<' or '>' suffix, so the window keeps its default of 80.
  EXPECT_EQ(d1.century_window, 80);
  // The format has no 'N' letter, so no name element exists and the index stays at -1.
  EXPECT_EQ(d1.first_name_index, -1);

  // The override separator replaces '/', never the comma; names are full for 4+ N letters.
  const CompiledPicture d4 = Compiled("@d4-");
  // Format 4 is "NNNNNNNNN Dd, yyyy", 18 letters with one element each, plus the end element,
  // which gives 19.
  ASSERT_EQ(d4.elements.size(), 19u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(d4.elements[i], (PictureElement{K::kName, 0x01, ' '}));
  EXPECT_EQ(d4.elements[9], (PictureElement{K::kSeparator, 0x00, '-'}));
  EXPECT_EQ(d4.elements[10], (PictureElement{K::kDayDigit, 0x8D, '0'}));
  EXPECT_EQ(d4.elements[12], (PictureElement{K::kLiteral, 0x00, ','}));
  EXPECT_EQ(d4.elements[13], (PictureElement{K::kSeparator, 0x00, '-'}));
  EXPECT_EQ(d4.elements[14], (PictureElement{K::kYearDigit, 0x09, '0'}));
  EXPECT_EQ(d4.elements[17], (PictureElement{K::kYearDigit, 0x41, '0'}));
  // The nine month-name positions start the list, so the index of the first name element is 0.
  EXPECT_EQ(d4.first_name_index, 0);
  EXPECT_EQ(d4.names.size(), 12u);
  EXPECT_EQ(d4.names[0], "January");
  EXPECT_EQ(d4.year_digits, 4);
  // "@d3" has only three name positions, below the four needed for full names, so it gets the
  // abbreviations; index 8 is the ninth month's.
  EXPECT_EQ(Compiled("@d3").names[8], "Sep");

  // Digits without separators form one field as far as the flags go.
  const CompiledPicture d11 = Compiled("@d11.");
  // Six format letters give six digit elements, the year first and the day last.
  ASSERT_EQ(Body(d11).size(), 6u);
  EXPECT_EQ(d11.elements[0], (PictureElement{K::kYearDigit, 0x81, '0'}));
  EXPECT_EQ(d11.elements[2], (PictureElement{K::kMonthDigit, 0x01, '0'}));
  EXPECT_EQ(d11.elements[5], (PictureElement{K::kDayDigit, 0x41, '0'}));
}

// Each row shows how a suffix sets the window. "<w" gives w, ">w" gives 99 - w (">10" gives 89,
// ">5" gives 94), and a bare '<' or '>' gives 80 or 19.
TEST(PictureCompile, CenturyWindow) {
  const struct {
    const char* text;
    int window;
  } kCases[] = {{"@d2", 80},     {"@d2<60", 60}, {"@d2>10", 89}, {"@d2<", 80},    {"@d2>", 19},
                {"@d2<123", 80}, {"@d2>5", 94},  {"@d6.<7", 7},  {"@d2>123", 19}, {"@d2<0", 0}};
  for (const auto& c : kCases) EXPECT_EQ(Compiled(c.text).century_window, c.window) << c.text;
}

// "@t3" is "Hh:mmPP", and AddFormatElements sets its flags the same way as a date's. The
// upper-case 'H' gets a suppressed zero, the minute after ':' starts a field, and the two 'P'
// letters become name elements.
TEST(PictureCompile, TimeElementLists) {
  const CompiledPicture t3 = Compiled("@t3");
  const std::vector<PictureElement> expected = {
      {K::kHourDigit, 0x85, '0'},   {K::kHourDigit, 0x01, '0'},   {K::kSeparator, 0x00, ':'},
      {K::kMinuteDigit, 0x09, '0'}, {K::kMinuteDigit, 0x41, '0'}, {K::kName, 0x01, ' '},
      {K::kName, 0x01, ' '},
  };
  EXPECT_EQ(Body(t3), expected);
  // The first 'P' is the sixth format letter, so the first name element sits at index 5.
  EXPECT_EQ(t3.first_name_index, 5);
  EXPECT_EQ(t3.names, (std::vector<std::string>{"AM", "PM"}));
  // For times, year_digits is 0 when the format has AM/PM positions and 1 when it does not.
  EXPECT_EQ(t3.year_digits, 0);
  // The '_' suffix replaces every ':' of "hh:mm:ss" with a blank. Element 7, the second 's', is
  // the last digit.
  const CompiledPicture t4 = Compiled("@t4_");
  EXPECT_EQ(t4.year_digits, 1);
  EXPECT_EQ(t4.elements[2], (PictureElement{K::kSeparator, 0x00, ' '}));
  EXPECT_EQ(t4.elements[7], (PictureElement{K::kSecondDigit, 0x41, '0'}));
}

TEST(PictureCompile, KeyInElementList) {
  const std::vector<PictureElement> expected = {
      {K::kFieldBreak, 0x0A, ' '},    {K::kLiteral, 0x00, '#'},     {K::kDigit, 0x09, '0'},
      {K::kDigit, 0x05, '0'},         {K::kFieldBreak, 0x08, ' '},  {K::kDigit, 0x0D, '0'},
      {K::kLetterOrBlank, 0x01, ' '}, {K::kUpperLetter, 0x01, ' '}, {K::kLowerLetter, 0x01, ' '},
      {K::kAnyChar, 0x01, ' '},       {K::kLiteral, 0x00, '-'},     {K::kLiteral, 0x00, 'k'},
  };
  // In C++ source "\\" is one backslash, so the picture is @k\##<|<@^_?-\kk. The expected list
  // pairs each character with an element: a backslash makes the next character literal, and the
  // closing 'k' is never an element.
  const CompiledPicture picture = Compiled("@k\\##<|<@^_?-\\kk");
  EXPECT_EQ(Body(picture), expected);
  // The display width is checked on its own, apart from the number of elements in the list.
  EXPECT_EQ(picture.display_width, 11);
}

TEST(PictureCompile, PatternElementList) {
  const std::vector<PictureElement> expected = {
      {K::kLiteral, 0x00, '('}, {K::kDigit, 0x85, '0'}, {K::kDigit, 0x01, '0'},
      {K::kLiteral, 0x00, ')'}, {K::kDigit, 0x01, '0'}, {K::kLiteral, 0x00, 'p'},
      {K::kDigit, 0x41, '0'},
  };
  // The picture opens with '@P', so only an upper-case 'P' closes it and the lower-case 'p' inside
  // is kept as a literal. '<' gives the first digit with a suppressed zero (0x85).
  EXPECT_EQ(Body(Compiled("@P(<#)#p#P")), expected);
}

TEST(PictureCompile, RecompilingReplacesEverything) {
  CompiledPicture picture;
  // A date picture first fills names, first_name_index and a century window of 30, and the second
  // compile must reset all three.
  ASSERT_EQ(CompilePicture("@d4<30", picture), 1);
  ASSERT_EQ(CompilePicture("@n5", picture), 1);
  EXPECT_TRUE(picture.names.empty());
  EXPECT_EQ(picture.first_name_index, -1);
  EXPECT_EQ(picture.century_window, 80);
  EXPECT_EQ(picture.elements.size(), 8u);  // floating minus, reserve, 5 digits... and the end
}

TEST(PictureCompile, FormatTables) {
  // Number 1 is a built-in entry; 0 and 21 fall outside 1..20 and give empty text.
  EXPECT_EQ(DateFormatText(1), "Mm/dd/yy");
  EXPECT_EQ(DateFormatText(20), "NNNNNNNNN Dd yyyy");
  EXPECT_EQ(DateFormatText(0), "");
  EXPECT_EQ(DateFormatText(21), "");
  EXPECT_EQ(TimeFormatText(6), "Hh:mm:ssPP");
  // Time numbers run from 1 to 8, so 9 gives empty text.
  EXPECT_EQ(TimeFormatText(9), "");
  // The host entries come from the international settings.
  const IntlSettings& settings = CurrentIntlSettings();
  // Date numbers 17 and 18 and time numbers 7 and 8 must be exactly the host settings' formats.
  EXPECT_EQ(DateFormatText(17), settings.short_date_format);
  EXPECT_EQ(DateFormatText(18), settings.long_date_format);
  EXPECT_EQ(TimeFormatText(7), settings.short_time_format);
  EXPECT_EQ(TimeFormatText(8), settings.long_time_format);
  // Each format letter becomes one element, so the display width equals the length of the host
  // long date format.
  EXPECT_EQ(Compiled("@d18").display_width, settings.long_date_format.size());
  EXPECT_EQ(Compiled("@t8").family, PictureFamily::kTime);
}

// Deformatting keeps exactly these positions and the entry editor types into exactly these.
TEST(PictureElementKindTest, CharacterPositionsAreTheDigitAndKeyInCharacterKinds) {
  const std::vector<K> character_kinds = {K::kDigit, K::kLetterOrBlank, K::kUpperLetter,
                                          K::kLowerLetter, K::kAnyChar};
  // The loop walks every enum code from 0 through kEnd, which assumes the enum's values are
  // contiguous.
  for (int code = 0; code <= static_cast<int>(K::kEnd); ++code) {
    const K kind = static_cast<K>(code);
    const bool expected =
        std::find(character_kinds.begin(), character_kinds.end(), kind) != character_kinds.end();
    EXPECT_EQ(IsCharacterPosition(kind), expected) << "kind " << code;
  }
}

}  // namespace
}  // namespace ordilan
