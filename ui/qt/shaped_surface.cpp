#include "ui/qt/shaped_surface.h"

#include <QMouseEvent>
#include <QRegion>
#include <QWindow>

namespace ordilan::qt {

void ApplyWindowOutline(QWidget* window, const QPolygon& outline, Qt::FillRule fill_rule) {
  QWidget* top = window->window();
  if (!(top->windowFlags() & Qt::FramelessWindowHint)) {
    bool was_visible = top->isVisible();
    top->setWindowFlag(Qt::FramelessWindowHint, true);
    if (was_visible) top->show();  // changing the flags hides a shown window
  }
  top->setMask(QRegion(outline, fill_rule));
  top->update();
}

SurfaceMouseHook::SurfaceMouseHook(QWidget* surface, Listener listener)
    : QObject(surface), surface_(surface), listener_(std::move(listener)) {
  surface->installEventFilter(this);
}

SurfaceMouseHook::~SurfaceMouseHook() {
  if (surface_) surface_->removeEventFilter(this);
}

bool SurfaceMouseHook::BeginMove() {
  if (!surface_ || !left_down_) return false;
  QWidget* top = surface_->window();
  if (QWindow* handle = top->windowHandle(); handle != nullptr && handle->startSystemMove()) {
    left_down_ = false;  // the window system has the mouse now and sends no release to us
    return true;
  }
  moving_ = true;
  return true;
}

bool SurfaceMouseHook::eventFilter(QObject* watched, QEvent* event) {
  if (watched != surface_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      bool press = event->type() == QEvent::MouseButtonPress;
      if (mouse->button() == Qt::LeftButton) {
        left_down_ = press;
        if (press) {
          press_global_ = mouse->globalPosition().toPoint();
          press_window_pos_ = surface_->window()->pos();
        } else {
          moving_ = false;
        }
        listener_(press ? SurfaceButton::kLeftDown : SurfaceButton::kLeftUp);
      } else if (mouse->button() == Qt::RightButton) {
        listener_(press ? SurfaceButton::kRightDown : SurfaceButton::kRightUp);
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (moving_ && (mouse->buttons() & Qt::LeftButton)) {
        surface_->window()->move(press_window_pos_ + mouse->globalPosition().toPoint() -
                                 press_global_);
        return true;
      }
      if (moving_) moving_ = false;  // the release was lost (grabbed elsewhere)
      return false;
    }
    default:
      return false;
  }
}

}  // namespace ordilan::qt
