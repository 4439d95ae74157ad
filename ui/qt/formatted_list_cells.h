#pragma once
// The cells a list control shows for the rows it is bound to (ListRows: a queue or any other
// source): each cell is its field formatted through the column's picture (or the field's own)
// and converted to Unicode. Nothing is kept beyond the row read last: the rows are read again on
// every redisplay.
#include <string>
#include <vector>

#include "ui/bound_values.h"
#include "ui/qt/font_resolver.h"
#include "ui/qt/list_control.h"

namespace ordilan::qt {

class FormattedListCells : public ListCellSource {
 public:
  FormattedListCells(const ListRows* rows, const ListFormat& format);

  int RowCount() const override;
  QString CellText(int row, int column) const override;
  void Refresh() override { cached_row_ = -1; }

 private:
  const ListRows* rows_;
  ListColumns columns_;
  mutable int cached_row_ = -1;
  mutable std::vector<std::string> cached_cells_;
};

// The list control's columns for a parsed format, widths converted with the window's units.
std::vector<ListColumnLayout> ColumnLayouts(const ListFormat& format, const DialogUnits& units);

}  // namespace ordilan::qt
