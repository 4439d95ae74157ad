#include "ui/qt/caption_strip.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace ordilan::qt {
namespace {

// The average of the opaque pixels of a part of the picture; invalid when it has none.
QColor AverageColour(const QImage& image, const QRect& area) {
  const QRect clipped = area.intersected(image.rect());
  double red = 0;
  double green = 0;
  double blue = 0;
  double weight = 0;
  // Every pixel of a big skin is not needed for an average: a grid of about 64 x 64 will do.
  const int step_x = std::max(1, clipped.width() / 64);
  const int step_y = std::max(1, clipped.height() / 64);
  for (int y = clipped.top(); y <= clipped.bottom(); y += step_y) {
    for (int x = clipped.left(); x <= clipped.right(); x += step_x) {
      const QColor pixel = image.pixelColor(x, y);
      const double alpha = pixel.alphaF();
      red += pixel.redF() * alpha;
      green += pixel.greenF() * alpha;
      blue += pixel.blueF() * alpha;
      weight += alpha;
    }
  }
  if (weight <= 0) return {};
  return QColor::fromRgbF(static_cast<float>(red / weight), static_cast<float>(green / weight),
                          static_cast<float>(blue / weight));
}

QColor ReadableOn(const QColor& fill) {
  // Rec. 601 luma: what the eye takes for lightness.
  const double luma = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
  return luma < 0.55 ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

CaptionColours CaptionColoursOf(const QImage& skin, const QPalette& fallback) {
  CaptionColours colours;
  if (!skin.isNull()) {
    // The top tenth is where the skin draws its own header; its outermost columns its edge.
    colours.fill = AverageColour(skin, QRect(0, 0, skin.width(), std::max(1, skin.height() / 10)));
    colours.edge = AverageColour(
        skin, QRect(0, skin.height() / 4, std::max(1, skin.width() / 100), skin.height() / 2));
  }
  if (!colours.fill.isValid()) colours.fill = fallback.color(QPalette::Highlight);
  if (!colours.edge.isValid()) colours.edge = colours.fill.darker(150);
  colours.text = ReadableOn(colours.fill);
  return colours;
}

CaptionStrip::CaptionStrip(QWidget* frame, const CaptionColours& colours)
    : QWidget(frame), colours_(colours) {
  setObjectName(QStringLiteral("caption"));
  QFont bold = frame->font();
  bold.setBold(true);
  setFont(bold);
  setCursor(Qt::SizeAllCursor);
}

QRect CaptionStrip::TitleRoom() const {
  const QWidget* frame = window();
  const QRect strip = geometry();
  QRect room = strip;
  if (!frame->mask().isEmpty()) {
    // The outline may narrow towards the top: the strip's first row bounds the room.
    const QRegion top_row = frame->mask().intersected(QRect(strip.left(), strip.top(),
                                                            strip.width(), 1));
    const QRect row = top_row.boundingRect();
    room.setLeft(row.left());
    room.setRight(row.right());
    if (top_row.isEmpty()) room = QRect();
  }
  // In the strip's own coordinates, with a margin on both sides.
  const int margin = std::max(2, height() / 5);
  return room.translated(-strip.topLeft()).adjusted(margin, 0, -margin, 0);
}

QString CaptionStrip::ShownTitle() const {
  const QRect room = TitleRoom();
  if (room.width() <= 0) return {};
  const QString elided =
      fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, room.width());
  // An ellipsis alone says nothing.
  return elided == QStringLiteral("\u2026") ? QString() : elided;
}

void CaptionStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, colours_.fill.lighter(125));
  gradient.setColorAt(1, colours_.fill);
  painter.fillRect(rect(), gradient);
  painter.setPen(colours_.edge);
  painter.drawRect(rect().adjusted(0, 0, -1, 0));  // the bottom edge is the client's
  painter.setPen(colours_.text);
  painter.drawText(TitleRoom(), Qt::AlignLeft | Qt::AlignVCenter, ShownTitle());
}

void CaptionStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    move_.Begin(window(), event->globalPosition().toPoint());
  }
  event->accept();
}

void CaptionStrip::mouseMoveEvent(QMouseEvent* event) {
  move_.Follow(window(), event->globalPosition().toPoint(), event->buttons());
  event->accept();
}

void CaptionStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) move_.End();
  event->accept();
}

}  // namespace ordilan::qt
