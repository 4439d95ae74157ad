/*
 * Renders a window and its children into an ARGB image, transparent outside the mask. Pending
 * events are processed first so layouts are current. SaveWindowSnapshot writes that image as PNG
 * and fails on a null window.
 */
#include "ui/qt/window_snapshot.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace ordilan::qt {

QImage SnapshotWindow(QWidget* window) {
  if (window == nullptr) return {};
  window->ensurePolished();
  QApplication::processEvents();  // pending layouts and pictures
  QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // A window with no mask is drawn whole; otherwise only the masked region is painted.
  QRegion outline = window->mask().isEmpty() ? QRegion(window->rect()) : window->mask();
  window->render(&image, QPoint(), outline, QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

bool SaveWindowSnapshot(QWidget* window, const QString& png_path) {
  QImage image = SnapshotWindow(window);
  return !image.isNull() && image.save(png_path, "PNG");
}

}  // namespace ordilan::qt
