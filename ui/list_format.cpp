/*
 * Parses a list format string into columns by walking the text once with a position index. Parse
 * loops over the columns. ParseColumn reads the width and justification, then the modifiers until
 * a digit starts the next column, and each helper moves pos_ past its own syntax. A failing helper
 * records pos_ and a message in error_ through Fail and returns false, which unwinds to Parse. A
 * column is appended only once it is complete, so a fault leaves the earlier columns in the
 * format.
 */
#include "ui/list_format.h"

#include <cctype>

namespace ordilan {
namespace {

constexpr int kMaxDialogUnits = 32767;
constexpr std::size_t kMaxColumns = 1000;

class ListFormatParser {
 public:
  ListFormatParser(std::string_view text, ListFormat& format) : text_(text), format_(format) {}

  ListFormatError Parse() {
    format_.columns.clear();
    int next_field = 1;
    while (pos_ < text_.size()) {
      // Checked before each column is read, so 1001 columns leave exactly 1000 in the format along
      // with the error.
      if (format_.columns.size() == kMaxColumns) {
        Fail("too many columns");
        return error_;
      }
      ListColumn column;
      if (!ParseColumn(column)) return error_;
      // Field numbers run on from the previous column's: "#3#" on one column makes the next one
      // default to 4.
      if (column.field == 0) column.field = next_field;
      next_field = column.field + 1;
      format_.columns.push_back(std::move(column));
    }
    return {};
  }

 private:
  bool ParseColumn(ListColumn& column) {
    // ParseNumber fails both on no digits and on a value past 32767.
    if (!ParseNumber(column.width)) return Fail("column width (0 to 32767) expected");
    if (!ParseJustification(column.justification, column.indent)) {
      // ParseJustification sets its own message for a bad indent; only a missing or unknown letter
      // gets this one.
      if (error_.message.empty()) Fail("justification L, R, C or D expected");
      return false;
    }
    // The heading takes the cell justification unless a "~heading~" later gives its own.
    column.heading_justification = column.justification;
    column.heading_indent = column.indent;
    // A digit ends the modifiers because it starts the next column's width.
    while (pos_ < text_.size() && !std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      const char c = text_[pos_];
      if (c == '|') {
        column.right_border = true;
        ++pos_;
      } else if (c == 'M' || c == 'm') {
        column.resizable = true;
        ++pos_;
      } else if (c == '_') {
        column.underline = true;
        ++pos_;
      } else if (c == 'F' || c == 'f') {
        column.fixed = true;
        ++pos_;
      } else if (c == '~') {
        if (!ParseHeading(column)) return false;
      } else if (c == '@') {
        if (!ParsePicture(column.picture)) return false;
      } else if (c == '#') {
        if (!ParseFieldNumber(column.field)) return false;
      } else {
        return Fail(std::string("unknown column modifier '") + c + "'");
      }
    }
    return true;
  }

  // Stops at the first digit that would take the value past 32767, without consuming it and
  // without writing value. So "99999L" fails at offset 4.
  bool ParseNumber(int& value) {
    const std::size_t start = pos_;
    long long number = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      number = number * 10 + (text_[pos_] - '0');
      if (number > kMaxDialogUnits) return false;
      ++pos_;
    }
    value = static_cast<int>(number);
    // Reading no digits is a failure, so "()" is an error rather than indent 0.
    return pos_ > start;
  }

  // A justification letter with an optional "(indent)". Absent letter: false, nothing consumed.
  bool ParseJustification(Justification& justification, int& indent) {
    if (pos_ >= text_.size()) return false;
    switch (std::toupper(static_cast<unsigned char>(text_[pos_]))) {
      case 'L':
        justification = Justification::kLeft;
        break;
      case 'R':
        justification = Justification::kRight;
        break;
      case 'C':
        justification = Justification::kCenter;
        break;
      case 'D':
        justification = Justification::kDecimal;
        break;
      default:
        return false;
    }
    ++pos_;
    indent = 0;
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      // The offset is where the digits or the ")" were expected: 5 for "52L(3" and 4 for "52L()".
      if (!ParseNumber(indent) || pos_ >= text_.size() || text_[pos_] != ')') {
        error_ = {pos_, "indent \"(n)\" expected"};
        return false;
      }
      ++pos_;
    }
    return true;
  }

  bool ParseHeading(ListColumn& column) {
    // pos_ is on the opening '~' and the heading is the text up to the next '~'. "~~" gives an
    // empty heading, which HasHeadings does not count.
    const std::size_t close = text_.find('~', pos_ + 1);
    if (close == std::string_view::npos) return Fail("heading without closing '~'");
    column.heading = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    const std::size_t before = pos_;
    // A missing letter is allowed here and consumes nothing. A letter with a broken indent has
    // already set error_, and then the column fails.
    if (!ParseJustification(column.heading_justification, column.heading_indent)) {
      if (!error_.message.empty()) return false;
      pos_ = before;
    }
    return true;
  }

  // pos_ is on the opening '@'. For a picture starting with p, P, k or K, the search for the
  // closing '@' starts at the next occurrence of that same letter, case as written. So "@k@@-##k@"
  // yields "@k@@-##k".
  bool ParsePicture(std::string& picture) {
    std::size_t body = pos_ + 1;
    if (body < text_.size()) {
      const char family = text_[body];
      if (family == 'p' || family == 'P' || family == 'k' || family == 'K') {
        const std::size_t closing_letter = text_.find(family, body + 1);
        if (closing_letter == std::string_view::npos) {
          return Fail("picture without its closing letter");
        }
        body = closing_letter;
      }
    }
    const std::size_t close = text_.find('@', body);
    if (close == std::string_view::npos) return Fail("picture without closing '@'");
    picture = "@" + std::string(text_.substr(pos_ + 1, close - pos_ - 1));
    // A picture of only the leading '@' means nothing stood between the signs, as in "@@". The
    // offset is still the opening '@': 3 for "52L@@".
    if (picture.size() == 1) return Fail("empty picture");
    pos_ = close + 1;
    return true;
  }

  // Field 0 is refused because fields are 1-based. The offset points after the number: 5 for
  // "52L#0#".
  bool ParseFieldNumber(int& field) {
    ++pos_;
    if (!ParseNumber(field) || field == 0 || pos_ >= text_.size() || text_[pos_] != '#') {
      return Fail("field number \"#n#\" expected");
    }
    ++pos_;
    return true;
  }

  // Returns false in every case, so callers can write return Fail(...).
  bool Fail(std::string message) {
    error_ = {pos_, std::move(message)};
    return false;
  }

  std::string_view text_;
  ListFormat& format_;
  std::size_t pos_ = 0;
  ListFormatError error_;
};

}  // namespace

// A column whose heading is empty does not count, including one written "~~".
bool ListFormat::HasHeadings() const {
  for (const ListColumn& column : columns) {
    if (!column.heading.empty()) return true;
  }
  return false;
}

ListFormatError ParseListFormat(std::string_view text, ListFormat& format) {
  return ListFormatParser(text, format).Parse();
}

}  // namespace ordilan
