#pragma once
// Draws laid-out report pages with a QPainter. The painter's coordinates must be report units
// (thousandths of an inch): a device at 1000 dots per inch, or a painter scaled to it. Fonts are
// resolved to installed families (Arial to Liberation Sans, Courier New to Liberation Mono) by the
// Qt windowing runtime's resolver; texts are Windows-1252 and converted at this boundary.
//
// Relative image names are looked up in the image directory given, then as they are; an image that
// cannot be read is left out (the page still prints).
#include <QString>

#include "report/page_device.h"

class QPainter;

namespace ordilan::qt {

void PaintPage(QPainter& painter, const Page& page, const QString& image_directory = {});

}  // namespace ordilan::qt
