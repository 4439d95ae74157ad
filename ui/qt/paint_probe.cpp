#include "ui/qt/paint_probe.h"

#include <QPixmap>
#include <QWidget>

#include "ui/qt/list_control.h"

namespace ordilan::qt {

int PaintWindowNow(const QtRuntime& runtime, WindowId window) {
  QWidget* widget = runtime.WindowWidget(window);
  if (widget == nullptr) return 0;
  (void)widget->grab();
  int rows = 0;
  for (const ListControl* list : widget->findChildren<ListControl*>()) rows += list->RowCount();
  return rows;
}

}  // namespace ordilan::qt
