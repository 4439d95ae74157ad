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

bool CsvReader::Next(std::vector<std::string>* fields) {
  fields->clear();
  if (pos_ >= text_.size()) return false;
  record_line_ = next_line_;
  std::string field;
  bool quoted = false;       // inside quotes now
  bool was_quoted = false;   // this field started with a quote
  bool after_quote = false;  // a closing quote was just seen
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (quoted) {
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          field.push_back('"');
          ++pos_;
        } else {
          quoted = false;
          after_quote = true;
        }
      } else {
        if (c == '\n') ++next_line_;
        field.push_back(c);
      }
      continue;
    }
    if (c == ',') {
      fields->push_back(std::move(field));
      field.clear();
      was_quoted = after_quote = false;
      continue;
    }
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') continue;
    if (c == '\n') {
      ++next_line_;
      fields->push_back(std::move(field));
      return true;
    }
    if (after_quote) {
      error_ = "text after a closing quote";
      return false;
    }
    if (c == '"') {
      if (!field.empty() || was_quoted) {
        error_ = "a quote inside an unquoted field";
        return false;
      }
      quoted = was_quoted = true;
      continue;
    }
    field.push_back(c);
  }
  if (quoted) {
    error_ = "a quoted field is not closed";
    return false;
  }
  fields->push_back(std::move(field));
  return true;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(',');
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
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
