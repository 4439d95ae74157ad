#pragma once
// RFC 4180 CSV records for the fwf tool and the program's import and export. The fields are
// bytes as the file holds them (UTF-8 by convention); runtime/utf8_text.h converts them.
//
// CsvReader reads one record at a time from a stream: fields separated by commas, optionally in
// double quotes (a doubled quote inside stands for one; quoted fields may span lines), records
// ended by CRLF or LF, or by a CR at the very end of the input. A UTF-8 byte-order mark at the
// start is skipped. Damage (a quote inside an unquoted field, text after a closing quote, a quote
// left open at the end, a field or record beyond the limits) is reported with the line the
// record starts on. Memory stays within the limits whatever the input: the text is read in
// blocks and a record is refused as soon as it outgrows them.
#include <cstddef>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan::fwf {

struct CsvLimits {
  std::size_t max_field = std::size_t{1} << 16;   // bytes of one field
  std::size_t max_record = std::size_t{1} << 20;  // bytes of one record, a byte per separator
};

class CsvReader {
 public:
  // Keeps its own copy of the text, so a temporary may be passed.
  explicit CsvReader(std::string text, CsvLimits limits = {});
  // Reads `in`, which must outlive the reader.
  explicit CsvReader(std::istream& in, CsvLimits limits = {});

  // Next record into *fields. False at the end of the text or on damage (then error() says
  // what, and the record's line is line()).
  bool Next(std::vector<std::string>* fields);
  const std::string& error() const { return error_; }
  int line() const { return record_line_; }

 private:
  int Get();   // the next byte, or -1 at the end
  int Peek();  // the next byte without taking it, or -1
  bool Fill();
  bool Fail(std::string why);

  std::unique_ptr<std::istringstream> owned_;
  std::istream* in_;
  CsvLimits limits_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool started_ = false;  // the byte-order mark has been looked for
  bool failed_ = false;
  int next_line_ = 1;
  int record_line_ = 0;
  std::string error_;
};

// One CSV record, quoting fields that need it; ends with CRLF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace ordilan::fwf
