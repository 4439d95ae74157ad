#pragma once
// The caption of a shaped frame window. A window cut to an outline cannot keep the window
// system's frame (the outline would cut the client, not the frame), so the window becomes
// frameless and draws its own caption: a strip above the client with the window's title, in
// colours taken from the window's skin picture. The outline is applied over both, in the frame's
// coordinates, as it would be to a native frame window. Pressing the strip and moving drags the
// window, as a native caption does; the strip posts no events of its own.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "ui/qt/shaped_surface.h"

namespace ordilan::qt {

// Colours of a caption drawn over a skin: the fill is the skin's top band on average, the text
// whichever of black and white stands out on it. A null skin gives the palette's title colours.
struct CaptionColours {
  QColor fill;
  QColor edge;
  QColor text;
};
CaptionColours CaptionColoursOf(const QImage& skin, const QPalette& fallback);

class CaptionStrip : public QWidget {
  Q_OBJECT

 public:
  CaptionStrip(QWidget* frame, const CaptionColours& colours);

  // Where the title may go: the strip's part that the frame's outline leaves visible.
  QRect TitleRoom() const;
  // The title as painted (the window's title, elided to the room); empty when nothing fits.
  QString ShownTitle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CaptionColours colours_;
  WindowMouseMove move_;
};

}  // namespace ordilan::qt
