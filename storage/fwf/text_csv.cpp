/*
 * Splits CSV text into records of byte fields and writes records back as CSV lines. CsvReader
 * pulls the input through a 64 KiB block buffer: Fill refills it, Peek and Get hand out single
 * bytes, and Next runs a small state machine (inside quotes, field began with a quote, closing
 * quote just seen) over those bytes for one record. Once Fail records a message, every later Next
 * returns false. CsvLine quotes only the fields that need it, so Next reads its output back
 * unchanged.
 */
#include "storage/fwf/text_csv.h"

namespace ordilan::fwf {

CsvReader::CsvReader(std::string text, CsvLimits limits)
    : owned_(std::make_unique<std::istringstream>(std::move(text))),
      in_(owned_.get()),
      limits_(limits) {}

CsvReader::CsvReader(std::istream& in, CsvLimits limits) : in_(&in), limits_(limits) {}

bool CsvReader::Fill() {
  constexpr std::size_t kBlock = 64 * 1024;
  buffer_.resize(kBlock);
  // A short read still reports the bytes it got through gcount; a return of false means the input
  // is used up.
  in_->read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  pos_ = 0;
  end_ = static_cast<std::size_t>(in_->gcount());
  return end_ > 0;
}

int CsvReader::Peek() {
  if (pos_ == end_ && !Fill()) return -1;
  // The byte goes out as unsigned so that a 0xFF byte is not taken for the -1 end marker.
  return static_cast<unsigned char>(buffer_[pos_]);
}

int CsvReader::Get() {
  const int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

bool CsvReader::Fail(std::string why) {
  error_ = std::move(why);
  failed_ = true;
  return false;
}

bool CsvReader::Next(std::vector<std::string>* fields) {
  fields->clear();
  if (failed_) return false;
  if (!started_) {
    started_ = true;
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    // The mark is only looked for in the buffer Fill has just loaded, and only before the first
    // record.
    if (Peek() == kMark[0] && pos_ + 3 <= end_ &&
        static_cast<unsigned char>(buffer_[pos_ + 1]) == kMark[1] &&
        static_cast<unsigned char>(buffer_[pos_ + 2]) == kMark[2]) {
      pos_ += 3;
    }
  }
  // Input ending right after a line end gives no extra empty record, and empty input gives none at
  // all.
  if (Peek() < 0) return false;
  // The record's line is fixed at its start, so an error in a quoted field that spans several
  // lines still names the line where the record began.
  record_line_ = next_line_;
  std::string field;
  std::size_t record_bytes = 0;
  bool quoted = false;       // inside quotes now
  bool was_quoted = false;   // this field started with a quote
  bool after_quote = false;  // a closing quote was just seen
  auto take = [&](char c) {
    field.push_back(c);
    if (field.size() > limits_.max_field) {
      return Fail("a field is longer than " + std::to_string(limits_.max_field) + " bytes");
    }
    if (++record_bytes > limits_.max_record) {
      return Fail("a record is longer than " + std::to_string(limits_.max_record) + " bytes");
    }
    return true;
  };
  for (int next = Get(); next >= 0; next = Get()) {
    const char c = static_cast<char>(next);
    if (quoted) {
      if (c == '"') {
        if (Peek() == '"') {
          Get();
          if (!take('"')) return false;
        } else {
          quoted = false;
          after_quote = true;
        }
      } else {
        // Line ends inside quotes still count, so later records report their true lines.
        if (c == '\n') ++next_line_;
        if (!take(c)) return false;
      }
      continue;
    }
    if (c == ',') {
      if (++record_bytes > limits_.max_record) {
        return Fail("a record is longer than " + std::to_string(limits_.max_record) + " bytes");
      }
      fields->push_back(std::move(field));
      field.clear();
      was_quoted = after_quote = false;
      continue;
    }
    if (c == '\r') {
      const int following = Peek();
      // A CR before an LF is dropped, and the LF then ends the record. Any other CR falls through
      // and is kept as data, so "a\rb\n" gives the field "a\rb".
      if (following == '\n') continue;
      if (following < 0) break;  // a CR ending the input ends the record
    }
    if (c == '\n') {
      ++next_line_;
      fields->push_back(std::move(field));
      return true;
    }
    // After a closing quote, only a comma or a line end may follow.
    if (after_quote) return Fail("text after a closing quote");
    if (c == '"') {
      if (!field.empty() || was_quoted) return Fail("a quote inside an unquoted field");
      quoted = was_quoted = true;
      continue;
    }
    if (!take(c)) return false;
  }
  if (quoted) return Fail("a quoted field is not closed");
  // The last record may have no line end: "last,line" still gives two fields.
  fields->push_back(std::move(field));
  return true;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(',');
    const std::string& field = fields[i];
    // A first field starting like a byte-order mark is quoted, or a reader would skip the mark.
    const bool looks_like_mark = i == 0 && field.rfind("\xEF\xBB\xBF", 0) == 0;
    // An empty field goes out bare, so {"a", ""} becomes "a,\r\n".
    if (!looks_like_mark && field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line.push_back('"');
    for (char c : field) {
      if (c == '"') line.push_back('"');
      line.push_back(c);
    }
    line.push_back('"');
  }
  return line + "\r\n";
}

}  // namespace ordilan::fwf
