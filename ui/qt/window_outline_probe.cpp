/*
 * Reads a top-level Qt window's rectangle and mask so tests can check a shaped window's outline.
 * Each query looks the widget up through the runtime. It answers with empty places or false when
 * the window has no widget.
 */
#include "ui/qt/window_outline_probe.h"

#include <QRegion>
#include <QWidget>

namespace ordilan::qt {
namespace {

Place PlaceOf(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

}  // namespace

WindowOutline OutlineOf(const QtRuntime& runtime, WindowId window) {
  const QWidget* top = runtime.WindowWidget(window);
  if (top == nullptr) return {};
  // A window without a mask has an empty region, so its bounds come out all zero.
  return {PlaceOf(top->rect()), PlaceOf(top->mask().boundingRect())};
}

bool OutlineContains(const QtRuntime& runtime, WindowId window, int x, int y) {
  const QWidget* top = runtime.WindowWidget(window);
  return top != nullptr && top->mask().contains(QPoint(x, y));
}

bool OutlineContainsControlCentre(const QtRuntime& runtime, WindowId window, int control) {
  const QWidget* top = runtime.WindowWidget(window);
  if (top == nullptr) return false;
  const auto* widget = top->findChild<const QWidget*>(QStringLiteral("control%1").arg(control));
  // The control's centre is mapped into the top-level widget's coordinates before it is tested
  // against the mask.
  return widget != nullptr && top->mask().contains(widget->mapTo(top, widget->rect().center()));
}

}  // namespace ordilan::qt
