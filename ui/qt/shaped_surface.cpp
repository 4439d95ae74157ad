/*
 * Cuts a top-level window to a polygon and lets its bare surface report clicks and drag the
 * window. ApplyWindowOutline makes the window frameless and sets its mask. SurfaceMouseHook
 * filters the surface widget's mouse events, passes left and right presses and releases to its
 * listener, and keeps the global point of the last left press. BeginMove, which only works between
 * a left press and its release, hands that point to WindowMouseMove. WindowMouseMove either asks
 * the window system to move the window or moves it on each mouse-move event until the release.
 */
#include "ui/qt/shaped_surface.h"

#include <QMouseEvent>
#include <QRegion>
#include <QWindow>

namespace ordilan::qt {

void ApplyWindowOutline(QWidget* window, const QPolygon& outline, Qt::FillRule fill_rule) {
  // The outline and frame flag go on the top-level window even when a child widget is passed in.
  QWidget* top = window->window();
  if (!(top->windowFlags() & Qt::FramelessWindowHint)) {
    bool was_visible = top->isVisible();
    top->setWindowFlag(Qt::FramelessWindowHint, true);
    // The window is only reshown if it was visible, so a hidden window stays hidden.
    if (was_visible) top->show();  // changing the flags hides a shown window
  }
  // The mask is in the top-level window's pixels; the fill rule decides which areas of a
  // self-crossing outline stay.
  top->setMask(QRegion(outline, fill_rule));
  top->update();
}

SurfaceMouseHook::SurfaceMouseHook(QWidget* surface, Listener listener)
    : QObject(surface), surface_(surface), listener_(std::move(listener)) {
  surface->installEventFilter(this);
}

SurfaceMouseHook::~SurfaceMouseHook() {
  // The null check covers a surface that was destroyed before the hook.
  if (surface_) surface_->removeEventFilter(this);
}

bool WindowMouseMove::Begin(QWidget* top, QPoint global) {
  // Reset first, so a system move never leaves an earlier manual follow running.
  following_ = false;
  if (QWindow* handle = top->windowHandle(); handle != nullptr && handle->startSystemMove()) {
    return true;  // the window system has the mouse now and sends no release to us
  }
  following_ = true;
  press_global_ = global;
  // Follow offsets from this press-time position rather than adding up steps, so lost move events
  // cause no drift.
  press_window_pos_ = top->pos();
  return true;
}

bool WindowMouseMove::Follow(QWidget* top, QPoint global, Qt::MouseButtons buttons) {
  if (!following_) return false;
  if (!(buttons & Qt::LeftButton)) {
    following_ = false;  // the release was lost (grabbed elsewhere)
    return false;
  }
  // Window at (100,100), pressed at global g, mouse now at g+(30,25): it moves to (130,125).
  top->move(press_window_pos_ + global - press_global_);
  return true;
}

bool SurfaceMouseHook::BeginMove() {
  // left_down_ is only true between a left press and release seen by the filter, so a call after
  // the release fails.
  if (!surface_ || !left_down_) return false;
  move_.Begin(surface_->window(), press_global_);
  // Moved by the window system, which sends no release to us.
  if (!move_.following()) left_down_ = false;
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
        } else {
          move_.End();
        }
        listener_(press ? SurfaceButton::kLeftDown : SurfaceButton::kLeftUp);
      } else if (mouse->button() == Qt::RightButton) {
        listener_(press ? SurfaceButton::kRightDown : SurfaceButton::kRightUp);
      }
      // Returning false lets the surface widget still receive every press and release.
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Move events are consumed only while the window follows the mouse itself.
      return move_.Follow(surface_->window(), mouse->globalPosition().toPoint(), mouse->buttons());
    }
    default:
      return false;
  }
}

}  // namespace ordilan::qt
