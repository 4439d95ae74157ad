/*
 * Tests CsvReader on quoting, both line ends, a byte-order mark, a final CR, damage reports with
 * their lines, its limits, and input larger than one read block. They also check that CsvLine's
 * output reads back to the same fields.
 */
#include "storage/fwf/text_csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ordilan::fwf {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads every record until Next returns false, then passes back the reader's error and line. An
// empty error means the text ended cleanly.
Rows ReadAll(std::string_view text, std::string* error = nullptr, int* line = nullptr) {
  CsvReader reader{std::string(text)};
  Rows rows;
  std::vector<std::string> fields;
  while (reader.Next(&fields)) rows.push_back(fields);
  if (error) *error = reader.error();
  if (line) *line = reader.line();
  return rows;
}

TEST(CsvReaderTest, ReadsQuotedFieldsAcrossLinesAndBothLineEnds) {
  // The last record ends with a comma and then the LF, so it carries an empty second field.
  EXPECT_EQ(ReadAll("a,b\r\n\"x,1\",\"say \"\"hi\"\"\"\n\"two\nlines\",\n"),
            (Rows{{"a", "b"}, {"x,1", "say \"hi\""}, {"two\nlines", ""}}));
  EXPECT_EQ(ReadAll("last,line"), (Rows{{"last", "line"}}));
  EXPECT_EQ(ReadAll(""), Rows{});
}

TEST(CsvReaderTest, DamageIsReportedWithTheRecordsLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"a\nb\"c\n", 2},         // quote inside an unquoted field
      {"a\n\"b\"c\n", 2},       // text after the closing quote
      {"a\nb\n\"open\n\n", 3},  // never closed
  };
  for (const auto& c : cases) {
    std::string error;
    int line = 0;
    ReadAll(c.text, &error, &line);
    EXPECT_FALSE(error.empty()) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(CsvReaderTest, SkipsAByteOrderMarkAndTakesAFinalCrAsTheLineEnd) {
  const struct {
    const char* text;
    Rows rows;
  } cases[] = {
      {"\xEF\xBB\xBFname,rate\r\nx,1\r\n", {{"name", "rate"}, {"x", "1"}}},
      {"a,b\r", {{"a", "b"}}},
      {"a\r\nb\r", {{"a"}, {"b"}}},
      {"a\rb\n", {{"a\rb"}}},                         // a CR inside a line stays data
      {"x,\xEF\xBB\xBF\n", {{"x", "\xEF\xBB\xBF"}}},  // a mark later on is data
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text), c.rows) << c.text;
  // The field starts with the mark, so CsvLine quotes it. The reader then sees a quote first and
  // keeps the mark as data.
  const Rows marked = {{"\xEF\xBB\xBFx", "y"}};
  EXPECT_EQ(ReadAll(CsvLine(marked[0])), marked);
}

TEST(CsvReaderTest, RefusesFieldsAndRecordsBeyondItsLimitsAsItReadsThem) {
  const CsvLimits limits{8, 64};
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"ok\n123456789\n", "a field is longer than 8 bytes"},
      {"ok\n\"12345\"\"6789\"\n", "a field is longer than 8 bytes"},
      {"ok\n" + std::string(100000, ','), "a record is longer than 64 bytes"},
      {"ok\n" + std::string(40, 'a') + "\n", "a field is longer than 8 bytes"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    CsvReader reader(in, limits);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.Next(&fields));
    EXPECT_FALSE(reader.Next(&fields));
    EXPECT_EQ(reader.error(), c.error);
    EXPECT_EQ(reader.line(), 2);
    // The failed Next has refused the record after at most 64 fields, not after all 100000 commas.
    EXPECT_LE(fields.size(), 64u);  // refused while reading, not after
  }
}

TEST(CsvReaderTest, ReadsAStreamLongerThanItsBlocks) {
  std::string text;
  // About 14 bytes a row over 20000 rows is far more than one 64 KiB block, so records cross
  // refills.
  for (int i = 0; i < 20000; ++i) text += "\"row " + std::to_string(i) + "\",x\r\n";
  std::istringstream in(text);
  CsvReader reader(in);
  std::vector<std::string> fields;
  int rows = 0;
  while (reader.Next(&fields)) {
    ASSERT_EQ(fields, (std::vector<std::string>{"row " + std::to_string(rows), "x"}));
    ++rows;
  }
  EXPECT_EQ(rows, 20000);
  EXPECT_TRUE(reader.error().empty());
}

TEST(CsvLineTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CsvLine({"plain", "a,b", "q\"", ""}), "plain,\"a,b\",\"q\"\"\",\r\n");
  EXPECT_EQ(ReadAll(CsvLine({"x\ny", "z"})), (Rows{{"x\ny", "z"}}));
}

}  // namespace
}  // namespace ordilan::fwf
