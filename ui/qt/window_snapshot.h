#pragma once
// A window drawn into an image, as it shows on screen: the widgets painted with their fonts and
// pictures, and everything outside the window's outline (its mask) left transparent. Works on
// the offscreen platform and under Xvfb alike.
#include <QImage>
#include <QString>

class QWidget;

namespace ordilan::qt {

QImage SnapshotWindow(QWidget* window);
// Writes the snapshot as PNG; false when the file can not be written.
bool SaveWindowSnapshot(QWidget* window, const QString& png_path);

}  // namespace ordilan::qt
