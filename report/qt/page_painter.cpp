/*
 * Paints a laid-out Page with a QPainter whose units are report units. PaintPage sets a black pen
 * one hundredth of an inch wide and no fill. For each placed drawing it saves the painter state,
 * moves the origin to the drawing's position, clips to the drawing's size when it has one, and
 * passes each command to DrawCommandOn. DrawCommandOn draws by kind: text in a font resolved from
 * the command's FontSpec, a line, an unfilled box, or an image from LoadImage. Restoring the state
 * after each drawing keeps its translation and clip out of the next one.
 */
#include "report/qt/page_painter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "ui/qt/ansi_text.h"
#include "ui/qt/font_resolver.h"

namespace ordilan::qt {
namespace {

// Lines and frames: a hundredth of an inch.
constexpr int kPenWidth = 10;
// Images without a size are drawn at the resolution of the screens they were made for.
constexpr double kImageDotsPerInch = 96.0;

// Each style bit maps onto the request: bold becomes weight 700 and anything else 400. ResolveFont
// then picks the installed family.
QFont ReportFont(const FontSpec& font) {
  FontRequest request;
  request.face = font.name;
  request.point_size = font.points;
  request.weight = (font.style & kFontBold) != 0 ? 700 : 400;
  request.italic = (font.style & kFontItalic) != 0;
  request.underline = (font.style & kFontUnderline) != 0;
  return ResolveFont(request);
}

// A relative name is tried inside image_directory first and, when that gives no image, as given,
// which is relative to the working directory. An absolute name, or an empty directory, goes
// straight to the second try.
QImage LoadImage(const std::string& name, const QString& image_directory) {
  const QString file = AnsiToQString(name);
  if (!image_directory.isEmpty() && QFileInfo(file).isRelative()) {
    QImage image(QDir(image_directory).filePath(file));
    if (!image.isNull()) return image;
  }
  return QImage(file);
}

void DrawCommandOn(QPainter& painter, const DrawCommand& command, const QString& image_directory) {
  const Place& p = command.place;
  switch (command.kind) {
    case DrawKind::kText: {
      painter.setFont(ReportFont(command.font));
      const QString text = AnsiToQString(command.text);
      // With either side automatic there is no box to lay out in, so the text is drawn at a point.
      // That point is the baseline, so the ascent, measured on the painter's device in report
      // units, is added to put the top of the text at p.y.
      if (p.width == kAutoSize || p.height == kAutoSize) {
        const QFontMetrics metrics(painter.font(), painter.device());
        painter.drawText(QPoint(p.x, p.y + metrics.ascent()), text);
      } else {
        // TextDontClip lets text longer than its box run past it; only the drawing's clip
        // rectangle still cuts it.
        painter.drawText(QRect(p.x, p.y, p.width, p.height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
      }
      break;
    }
    case DrawKind::kLine:
      // A negative width or height counts as zero, so a line runs only right and down from its
      // start.
      painter.drawLine(p.x, p.y, p.x + std::max(p.width, 0), p.y + std::max(p.height, 0));
      break;
    case DrawKind::kBox:
      painter.drawRect(p.x, p.y, std::max(p.width, 0), std::max(p.height, 0));
      break;
    case DrawKind::kImage: {
      const QImage image = LoadImage(command.text, image_directory);
      // An unreadable image is skipped silently, so the rest of the page still draws.
      if (image.isNull()) break;
      // An automatic side is taken from the pixel count at 96 per inch. For example, 192 pixels
      // times 1000 divided by 96 gives 2000 units, two inches.
      const int width = p.width != kAutoSize
                            ? p.width
                            : static_cast<int>(image.width() * 1000 / kImageDotsPerInch);
      const int height = p.height != kAutoSize
                             ? p.height
                             : static_cast<int>(image.height() * 1000 / kImageDotsPerInch);
      painter.drawImage(QRect(p.x, p.y, width, height), image);
      break;
    }
  }
}

}  // namespace

void PaintPage(QPainter& painter, const Page& page, const QString& image_directory) {
  painter.setPen(QPen(Qt::black, kPenWidth));
  painter.setBrush(Qt::NoBrush);
  for (const PlacedDrawing& placed : page.drawings) {
    painter.save();
    painter.translate(placed.x, placed.y);
    // A drawing without a positive width and height is not clipped.
    if (placed.drawing.width() > 0 && placed.drawing.height() > 0) {
      painter.setClipRect(0, 0, placed.drawing.width(), placed.drawing.height());
    }
    for (const DrawCommand& command : placed.drawing.commands()) {
      DrawCommandOn(painter, command, image_directory);
    }
    painter.restore();
  }
}

}  // namespace ordilan::qt
