/*
 * Paints an open window at once by grabbing its widget into a pixmap that is then discarded.
 */
#include "ui/qt/paint_probe.h"

#include <QPixmap>
#include <QWidget>

namespace ordilan::qt {

void PaintWindowNow(const QtRuntime& runtime, WindowId window) {
  if (QWidget* widget = runtime.WindowWidget(window)) (void)widget->grab();
}

}  // namespace ordilan::qt
