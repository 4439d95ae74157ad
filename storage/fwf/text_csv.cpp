#include "storage/fwf/text_csv.h"

#include <array>
#include <cstdint>

namespace ordilan::fwf {
namespace {

// Unicode code points of bytes 0x80..0x9F in Windows-1252; 0 where the code page has none.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint32_t CodePointOf(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

void AppendUtf8(std::string* out, std::uint32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

CsvReader::CsvReader(std::string text, CsvLimits limits)
    : owned_(std::make_unique<std::istringstream>(std::move(text))),
      in_(owned_.get()),
      limits_(limits) {}

CsvReader::CsvReader(std::istream& in, CsvLimits limits) : in_(&in), limits_(limits) {}

bool CsvReader::Fill() {
  constexpr std::size_t kBlock = 64 * 1024;
  buffer_.resize(kBlock);
  in_->read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  pos_ = 0;
  end_ = static_cast<std::size_t>(in_->gcount());
  return end_ > 0;
}

int CsvReader::Peek() {
  if (pos_ == end_ && !Fill()) return -1;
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
    if (Peek() == kMark[0] && pos_ + 3 <= end_ &&
        static_cast<unsigned char>(buffer_[pos_ + 1]) == kMark[1] &&
        static_cast<unsigned char>(buffer_[pos_ + 2]) == kMark[2]) {
      pos_ += 3;
    }
  }
  if (Peek() < 0) return false;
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
      if (following == '\n') continue;
      if (following < 0) break;  // a CR ending the input ends the record
    }
    if (c == '\n') {
      ++next_line_;
      fields->push_back(std::move(field));
      return true;
    }
    if (after_quote) return Fail("text after a closing quote");
    if (c == '"') {
      if (!field.empty() || was_quoted) return Fail("a quote inside an unquoted field");
      quoted = was_quoted = true;
      continue;
    }
    if (!take(c)) return false;
  }
  if (quoted) return Fail("a quoted field is not closed");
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

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    std::uint32_t code = 0;
    std::size_t length = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      length = 4;
    } else {
      return std::nullopt;
    }
    if (i + length > utf8.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    i += length;
    const std::uint32_t shortest = length == 1   ? 0
                                   : length == 2 ? 0x80
                                   : length == 3 ? 0x800
                                                 : 0x10000;
    if (code < shortest) return std::nullopt;  // an overlong form
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    bool mapped = false;
    for (std::size_t k = 0; k < kHighControls.size() && !mapped; ++k) {
      if (kHighControls[k] != 0 && kHighControls[k] == code) {
        out.push_back(static_cast<char>(0x80 + k));
        mapped = true;
      }
    }
    if (!mapped) return std::nullopt;
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const std::uint32_t code = CodePointOf(static_cast<std::uint8_t>(c));
    AppendUtf8(&out, code == 0 && c != '\0' ? 0xFFFD : code);
  }
  return out;
}

}  // namespace ordilan::fwf
