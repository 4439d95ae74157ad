/*
 * Checks the parser on a six-column record list, on every modifier with indents and explicit
 * fields, on pictures that hold '@' signs, on empty text, on the offset each fault reports and on
 * the column limit.
 */
#include "ui/list_format.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(ListFormat, TheMainWindowsRecordList) {
  ListFormat format;
  // The six columns have no "#n#", so they get fields 1 to 6. Each heading's "C" sets only the
  // heading justification and leaves the cells left-justified.
  ASSERT_TRUE(ParseListFormat("52L|~Company~C@s20@31L|~Rates~C@s20@37L|~Userid~C@s20@45L|~Password~"
                              "C@s20@58L|~Check Received~C@s20@200L|~Ref URL~C@s50@",
                              format)
                  .ok());
  ASSERT_EQ(format.columns.size(), 6u);
  const int widths[] = {52, 31, 37, 45, 58, 200};
  const char* headings[] = {"Company", "Rates", "Userid", "Password", "Check Received", "Ref URL"};
  for (int i = 0; i < 6; ++i) {
    const ListColumn& column = format.columns[i];
    EXPECT_EQ(column.width, widths[i]);
    EXPECT_EQ(column.justification, Justification::kLeft);
    EXPECT_EQ(column.heading, headings[i]);
    EXPECT_EQ(column.heading_justification, Justification::kCenter);
    EXPECT_TRUE(column.right_border);
    EXPECT_EQ(column.field, i + 1);
    EXPECT_EQ(column.picture, i == 5 ? "@s50" : "@s20");
  }
  EXPECT_TRUE(format.HasHeadings());
}

TEST(ListFormat, ModifiersIndentsAndFieldNumbers) {
  ListFormat format;
  // The columns are "40R(2)M_F~Amount~L(1)@n-9.2@#3#", "20D", "30C@p###-##p@" and "10L", with
  // fields 3, 4, 5 and 6. The '#' signs inside the p picture are picture text, not a field number.
  ASSERT_TRUE(ParseListFormat("40R(2)M_F~Amount~L(1)@n-9.2@#3#20D30C@p###-##p@10L", format).ok());
  ASSERT_EQ(format.columns.size(), 4u);
  const ListColumn& amount = format.columns[0];
  EXPECT_EQ(amount.justification, Justification::kRight);
  EXPECT_EQ(amount.indent, 2);
  EXPECT_TRUE(amount.resizable && amount.underline && amount.fixed);
  EXPECT_FALSE(amount.right_border);
  EXPECT_EQ(amount.heading_justification, Justification::kLeft);
  EXPECT_EQ(amount.heading_indent, 1);
  EXPECT_EQ(amount.picture, "@n-9.2");
  EXPECT_EQ(amount.field, 3);
  EXPECT_EQ(format.columns[1].justification, Justification::kDecimal);
  EXPECT_EQ(format.columns[1].field, 4);  // counting on after the explicit field
  EXPECT_EQ(format.columns[1].heading_justification, Justification::kDecimal);
  EXPECT_EQ(format.columns[2].picture, "@p###-##p");
  EXPECT_EQ(format.columns[3].field, 6);
  EXPECT_TRUE(format.columns[3].heading.empty());
  EXPECT_TRUE(format.HasHeadings());
}

TEST(ListFormat, PatternAndKeyInPicturesMayHoldAtSigns) {
  ListFormat format;
  // The first '@' after the 'k' would end the picture early; searching from the closing 'k' gives
  // "@k@@-##k".
  ASSERT_TRUE(ParseListFormat("30L@k@@-##k@20L", format).ok());
  ASSERT_EQ(format.columns.size(), 2u);
  EXPECT_EQ(format.columns[0].picture, "@k@@-##k");
}

TEST(ListFormat, EmptyTextHasNoColumns) {
  ListFormat format;
  // Columns left in the format beforehand must be cleared even when the text has none.
  format.columns.resize(3);
  EXPECT_TRUE(ParseListFormat("", format).ok());
  EXPECT_TRUE(format.columns.empty());
}

TEST(ListFormat, FaultsSayWhere) {
  struct Case {
    const char* text;
    std::size_t offset;
  };
  // The last case reads a complete first column and then the width 30 of a second one. It fails at
  // offset 14, where that column's justification should be.
  static const Case kCases[] = {
      {"L", 0},            // no width
      {"52", 2},           // no justification
      {"52Q", 2},          // unknown justification
      {"52L(3", 5},        // unclosed indent
      {"52L()", 4},        // empty indent
      {"52L~Company", 3},  // unclosed heading
      {"52L@s20", 3},      // unclosed picture
      {"52L@@", 3},        // empty picture
      {"52L@k##", 3},      // key-in without its closing letter
      {"52L#0#", 5},       // field 0
      {"52L#2", 5},        // unclosed field number
      {"52L|x", 4},        // unknown modifier
      {"99999L", 4},       // too wide
      {"20L|~A~C@s5@30", 14},
  };
  for (const Case& c : kCases) {
    ListFormat format;
    const ListFormatError error = ParseListFormat(c.text, format);
    EXPECT_FALSE(error.ok()) << c.text;
    EXPECT_EQ(error.offset, c.offset) << c.text << ": " << error.message;
  }
}

TEST(ListFormat, RefusesTooManyColumns) {
  std::string text;
  // "1L" repeated 1001 times: the check before the 1001st column stops the parse and keeps the
  // first 1000.
  for (int i = 0; i < 1001; ++i) text += "1L";
  ListFormat format;
  EXPECT_FALSE(ParseListFormat(text, format).ok());
  EXPECT_EQ(format.columns.size(), 1000u);
}

}  // namespace
}  // namespace ordilan
