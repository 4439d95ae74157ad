#pragma once
// Text helpers of the fwf tool: RFC 4180 CSV records and the Windows-1252 code page the record
// buffers hold.
//
// CsvReader reads one record at a time: fields separated by commas, optionally in double quotes
// (a doubled quote inside stands for one; quoted fields may span lines), records ended by CRLF or
// LF. Damage (a quote inside an unquoted field, text after a closing quote, a quote left open at
// the end) is reported with the line the record starts on.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan::fwf {

class CsvReader {
 public:
  // Keeps its own copy of the text, so a temporary may be passed.
  explicit CsvReader(std::string text) : text_(std::move(text)) {}

  // Next record into *fields. False at the end of the text or on damage (then error() says
  // what, and the record's line is line()).
  bool Next(std::vector<std::string>* fields);
  const std::string& error() const { return error_; }
  int line() const { return record_line_; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  int next_line_ = 1;
  int record_line_ = 0;
  std::string error_;
};

// One CSV record, quoting fields that need it; ends with CRLF.
std::string CsvLine(const std::vector<std::string>& fields);

// UTF-8 to Windows-1252; nullopt when the text is not UTF-8 or holds a character the code page
// has no form for.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace ordilan::fwf
