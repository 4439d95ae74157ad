#pragma once
// The rows of a bound queue (ListRows) as the list control shows them: every cell is its queue
// field formatted through the column's picture, or the field's own picture when the column has
// none, and converted to Unicode. Nothing is copied: the queue is read on every redisplay.
#include <vector>

#include "runtime/picture.h"
#include "ui/list_format.h"
#include "ui/qt/font_resolver.h"
#include "ui/qt/list_control.h"

namespace ordilan {
class ListRows;
}

namespace ordilan::qt {

class ListRowsSource : public ListRowSource {
 public:
  ListRowsSource(const ListRows* rows, const ListFormat& format);

  int RowCount() const override;
  QString CellText(int row, int column) const override;

 private:
  const ListRows* rows_;
  std::vector<int> fields_;  // per column, 1-based
  std::vector<CompiledPicture> pictures_;
};

// The list control's columns for a parsed format, widths converted with the window's units.
std::vector<ListColumnLayout> ColumnLayouts(const ListFormat& format, const DialogUnits& units);

}  // namespace ordilan::qt
