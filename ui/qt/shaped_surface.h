#pragma once
// A window drawn as a picture and cut to an outline: the outline is a polygon region applied to
// a frameless top-level window, and the window's surface (the parts no control takes the mouse
// on) reports its button presses and releases and can be dragged.
//
// Dragging asks the window system first (QWindow::startSystemMove); where there is no window
// manager to do it (offscreen, a bare X server) the window follows the mouse-move events while
// the left button stays down.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPolygon>
#include <QWidget>
#include <functional>

namespace ordilan::qt {

// Makes `window` frameless and cuts it to `outline` (window pixels) with the given fill rule.
void ApplyWindowOutline(QWidget* window, const QPolygon& outline, Qt::FillRule fill_rule);

enum class SurfaceButton { kLeftDown, kLeftUp, kRightDown, kRightUp };

class SurfaceMouseHook : public QObject {
 public:
  using Listener = std::function<void(SurfaceButton)>;

  // Watches the mouse on `surface` (the window's own widget; children that should let clicks
  // through carry Qt::WA_TransparentForMouseEvents).
  SurfaceMouseHook(QWidget* surface, Listener listener);
  ~SurfaceMouseHook() override;

  // Moves the window with the mouse while the left button that is down now stays down; does
  // nothing when the button has been released already. Returns whether a move started.
  bool BeginMove();
  bool moving() const { return moving_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> surface_;
  Listener listener_;
  bool left_down_ = false;
  bool moving_ = false;
  QPoint press_global_;
  QPoint press_window_pos_;
};

}  // namespace ordilan::qt
