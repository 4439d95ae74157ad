#pragma once
// A window drawn as a picture and cut to an outline: the outline is a polygon region applied to
// a frameless top-level window, and the window's surface (the parts no control takes the mouse
// on) reports its button presses and releases and can be dragged.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPolygon>
#include <QWidget>
#include <functional>

namespace ordilan::qt {

// Makes `window` frameless and cuts it to `outline` (window pixels) with the given fill rule.
void ApplyWindowOutline(QWidget* window, const QPolygon& outline, Qt::FillRule fill_rule);

// Follows the mouse with a top-level window while the left button is held: the window system
// moves it where it can (QWindow::startSystemMove); where there is no window manager to ask
// (offscreen, a bare X server) the window follows the mouse-move events itself.
class WindowMouseMove {
 public:
  // Returns whether a move started; `global` is where the button went down.
  bool Begin(QWidget* top, QPoint global);
  // Moves the window for a mouse move with `buttons` held; false when no move is going on.
  bool Follow(QWidget* top, QPoint global, Qt::MouseButtons buttons);
  void End() { following_ = false; }
  bool following() const { return following_; }

 private:
  bool following_ = false;
  QPoint press_global_;
  QPoint press_window_pos_;
};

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
  bool moving() const { return move_.following(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> surface_;
  Listener listener_;
  bool left_down_ = false;
  QPoint press_global_;
  WindowMouseMove move_;
};

}  // namespace ordilan::qt
