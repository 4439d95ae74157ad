/*
 * Turns bound values into display text through compiled pictures, and builds the trimmed text
 * cells of list rows. ListColumns compiles one picture per column once, when it is constructed,
 * taking the column's own picture or else the field picture that the rows report. Cells and
 * AllCells then read each field by row and column, format it through that column's picture and
 * strip its surrounding blanks.
 */
#include "ui/bound_values.h"

#include "runtime/value_ref.h"
#include "ui/list_rows.h"

namespace ordilan {

std::string FormatValue(const ValueRef& value, const CompiledPicture& picture) {
  if (!picture.Valid()) return value.GetText();
  // Integers and reals are formatted from their numeric value; decimals and strings fall through
  // to formatting their text.
  switch (value.Family()) {
    case ValueFamily::kInteger:
      return Format(value.GetLong(), picture);
    case ValueFamily::kReal:
      return Format(value.GetReal(), picture);
    case ValueFamily::kDecimal:
    case ValueFamily::kString:
      break;
  }
  return Format(std::string_view(value.GetText()), picture);
}

std::string TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text yields an empty string, so the length below never works with npos.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  // For "  ab ", first is 2 and last is 3, giving substr(2, 2) = "ab".
  return std::string(text.substr(first, last - first + 1));
}

ListColumns::ListColumns(ListFormat format, const ListRows* rows) : format_(std::move(format)) {
  // There is one picture per column, in column order, so Cells can index pictures_ by column
  // position; a column with no picture keeps a default-constructed one.
  pictures_.resize(format_.columns.size());
  for (std::size_t i = 0; i < format_.columns.size(); ++i) {
    const ListColumn& column = format_.columns[i];
    std::string picture = column.picture;
    // The rows are asked only when the column has no picture of its own.
    if (picture.empty() && rows != nullptr) picture = rows->FieldPicture(column.field);
    if (!picture.empty()) CompilePicture(picture, pictures_[i]);
  }
}

std::vector<std::string> ListColumns::Cells(const ListRows& rows, int row) const {
  std::vector<std::string> cells;
  // Rows run from 1 to RowCount.
  if (row < 1 || row > rows.RowCount()) return cells;
  cells.reserve(format_.columns.size());
  for (std::size_t i = 0; i < format_.columns.size(); ++i) {
    const std::unique_ptr<ValueRef> field = rows.Field(row, format_.columns[i].field);
    // A field the rows cannot supply gives an empty cell, so each row keeps one cell per column.
    cells.push_back(field ? TrimBlanks(FormatValue(*field, pictures_[i])) : std::string());
  }
  return cells;
}

std::vector<std::vector<std::string>> ListColumns::AllCells(const ListRows& rows) const {
  std::vector<std::vector<std::string>> all;
  const int count = rows.RowCount();
  // A negative count reserves nothing and the loop runs zero times.
  all.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int row = 1; row <= count; ++row) all.push_back(Cells(rows, row));
  return all;
}

}  // namespace ordilan
