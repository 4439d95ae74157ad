#pragma once
// The list format string of a list control: one column after the other, each
//
//   width  justification [ "(" indent ")" ]  modifiers...
//
// width        decimal dialog units
// justification L left, R right, C centred, D decimal (numbers lined up on their point)
// modifiers    "|" a border line on the column's right edge
//              "M" the user may resize the column
//              "_" underlined cells
//              "F" the column stays in place when the list scrolls sideways
//              "~heading~" the column heading, optionally followed by its own justification
//                  letter and "(" indent ")"; without one the heading is justified as the cells
//              "@picture@" the picture that formats the cells (a pattern or key-in picture may
//                  hold "@" signs: it runs to its closing letter first)
//              "#n#" the queue field the column shows (1-based); without it, the field after the
//                  previous column's
//
// Example: "52L|~Company~C@s20@31L|~Rates~C@s20@". A column without a picture shows its field
// through the field's own picture, or as plain text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

enum class Justification { kLeft, kRight, kCenter, kDecimal };

struct ListColumn {
  int width = 0;  // dialog units
  Justification justification = Justification::kLeft;
  int indent = 0;  // dialog units from the justified edge
  std::string heading;
  Justification heading_justification = Justification::kLeft;
  int heading_indent = 0;
  std::string picture;  // as written between the "@" signs, with its leading "@"; may be empty
  int field = 0;        // 1-based queue field number
  bool right_border = false;
  bool resizable = false;
  bool underline = false;
  bool fixed = false;
};

struct ListFormat {
  std::vector<ListColumn> columns;
  bool HasHeadings() const;
};

struct ListFormatError {
  std::size_t offset = 0;  // where in the text the parser stopped
  std::string message;     // empty when the text was valid
  bool ok() const { return message.empty(); }
};

// Parses `text` into `format` (replacing its contents). On error `format` holds the columns read
// before the fault and the result says where and why. Widths and indents above 32767 and more
// than 1000 columns are refused.
[[nodiscard]] ListFormatError ParseListFormat(std::string_view text, ListFormat& format);

}  // namespace ordilan
