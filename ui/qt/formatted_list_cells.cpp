/*
 * Supplies a list control's cell text from ListRows through ListColumns, and turns a ListFormat's
 * columns into pixel layouts. Cells are fetched a whole row at a time and kept only for the last
 * row asked for, so drawing one row column by column formats it once. Refresh forgets that row.
 */
#include "ui/qt/formatted_list_cells.h"

#include "ui/list_rows.h"
#include "ui/qt/ansi_text.h"

namespace ordilan::qt {
namespace {

Qt::Alignment AlignmentOf(Justification justification) {
  switch (justification) {
    case Justification::kRight:
    // Decimal-justified columns are shown right-aligned.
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

FormattedListCells::FormattedListCells(const ListRows* rows, const ListFormat& format)
    : rows_(rows), columns_(format, rows) {}

int FormattedListCells::RowCount() const { return rows_ != nullptr ? rows_->RowCount() : 0; }

QString FormattedListCells::CellText(int row, int column) const {
  if (rows_ == nullptr) return {};
  if (row != cached_row_) {
    // Rows are 0-based here, but Cells takes a 1-based row number, so row 0 reads row 1.
    cached_cells_ = columns_.Cells(*rows_, row + 1);
    cached_row_ = row;
  }
  // A column past the row's cells shows as empty.
  if (column < 0 || static_cast<std::size_t>(column) >= cached_cells_.size()) return {};
  return AnsiToQString(cached_cells_[static_cast<std::size_t>(column)]);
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
