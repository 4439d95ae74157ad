#pragma once
// The runtime's message box on Qt: caption, text, icon, a set of buttons given as flags and a
// default button (ui/message_box.h); the result is the flag of the button pressed. Captions are
// the runtime's own ("&Yes", "&No", "Cancel", ...). Escape and the box's close button answer
// Cancel when the box has it, otherwise the default button.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/message_box.h"

class QWidget;
class QMessageBox;

namespace ordilan::qt {

// Shows the box modal over `parent` (may be null) and returns the flag of the button pressed.
// `caption_overrides` replaces standard captions (see ButtonCaption). A `keep_in_sight` rectangle
// (global pixels: the highlighted row the box asks about) is left uncovered (MessageBoxPlace).
int ShowQtMessageBox(QWidget* parent, const MessageBoxRequest& request,
                     const std::vector<std::string>& caption_overrides = {},
                     const QRect& keep_in_sight = {});

// Where a box whose frame is `box` big goes so that it leaves `keep_in_sight` uncovered: across,
// centred over `owner` (the window it belongs to); up and down, just below the rectangle, else just
// above it, whichever fits on `screen` (below when both do). Both sides clamped into `screen`.
// Null when the box fits on neither side: it then goes where the window system puts it.
std::optional<QPoint> MessageBoxPlace(const QSize& box, const QRect& keep_in_sight,
                                      const QRect& owner, const QRect& screen);

// Called with every box just before it is shown; tests use it to answer boxes.
void SetMessageBoxObserver(std::function<void(QMessageBox&)> observer);

}  // namespace ordilan::qt
