/*
 * Presents a bound queue to the list control one cell at a time. The constructor resolves each
 * column to a 1-based queue field and compiles that column's picture once. CellText then reads the
 * field from the queue on every call and formats it through the stored picture. ColumnLayouts
 * separately turns the same format's columns into headings, pixel widths and alignments for the
 * control, so column index i in both refers to format.columns[i].
 */
#include "ui/qt/list_rows_source.h"

#include "runtime/value_ref.h"
#include "ui/list_rows.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/value_text.h"

namespace ordilan::qt {
namespace {

// Decimal columns share right alignment with kRight. kLeft falls through to the final return, as
// would any value not listed in the switch.
Qt::Alignment AlignmentOf(Justification justification) {
  switch (justification) {
    case Justification::kRight:
    case Justification::kDecimal:
      return Qt::AlignRight;
    case Justification::kCenter:
      return Qt::AlignHCenter;
    case Justification::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

ListRowsSource::ListRowsSource(const ListRows* rows, const ListFormat& format) : rows_(rows) {
  int previous_field = 0;
  for (const ListColumn& column : format.columns) {
    // A column with no field number (0 or negative) takes the one after the previous column's
    // field. For example, fields 3, 0, 0 resolve to 3, 4, 5, and a first column with 0 resolves to
    // 1.
    int field = column.field > 0 ? column.field : previous_field + 1;
    previous_field = field;
    fields_.push_back(field);
    std::string picture = column.picture;
    // The column's own picture wins. Otherwise the field's picture is asked for; with no queue,
    // the picture stays empty.
    if (picture.empty() && rows_ != nullptr) picture = rows_->FieldPicture(field);
    CompiledPicture compiled;
    // An empty picture leaves `compiled` default-constructed. CellText tests Valid() to fall back
    // to the value's plain text.
    if (!picture.empty()) CompilePicture(picture, compiled);
    pictures_.push_back(std::move(compiled));
  }
}

int ListRowsSource::RowCount() const { return rows_ != nullptr ? rows_->RowCount() : 0; }

QString ListRowsSource::CellText(int row, int column) const {
  // Without a queue, or for a column outside the format, the cell is empty rather than an error.
  if (rows_ == nullptr || column < 0 || static_cast<std::size_t>(column) >= fields_.size()) {
    return {};
  }
  auto index = static_cast<std::size_t>(column);
  // The control counts rows from 0 and the queue from 1, so control row 0 reads queue row 1. A
  // null value (for example a row past the end) gives an empty cell.
  std::unique_ptr<ValueRef> value = rows_->Field(row + 1, fields_[index]);
  if (value == nullptr) return {};
  std::string text = pictures_[index].Valid() ? FormatValue(*value, pictures_[index])
                                              : value->GetText();
  // Trailing blanks from fixed-width pictures are dropped before the ANSI-to-Unicode conversion.
  return AnsiToQString(TrimRight(text));
}

std::vector<ListColumnLayout> ColumnLayouts(const ListFormat& format, const DialogUnits& units) {
  std::vector<ListColumnLayout> layouts;
  for (const ListColumn& column : format.columns) {
    layouts.push_back({.heading = AnsiToQString(column.heading),
                       .width = units.ToPixelsX(column.width),
                       .alignment = AlignmentOf(column.justification),
                       .heading_alignment = AlignmentOf(column.heading_justification),
                       .right_border = column.right_border});
  }
  return layouts;
}

}  // namespace ordilan::qt
