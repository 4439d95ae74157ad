#pragma once
// The runtime's message box on Qt: caption, text, icon, a set of buttons given as flags and a
// default button (ui/message_box.h); the result is the flag of the button pressed. Captions are
// the runtime's own ("&Yes", "&No", "Cancel", ...). Escape and the box's close button answer
// Cancel when the box has it, otherwise the default button.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "ui/message_box.h"

class QWidget;
class QMessageBox;

namespace ordilan::qt {

// Shows the box modal over `parent` (may be null) and returns the flag of the button pressed.
// `caption_overrides` replaces standard captions (see ButtonCaption).
int ShowQtMessageBox(QWidget* parent, const MessageBoxRequest& request,
                     const std::vector<std::string>& caption_overrides = {});

// Called with every box just before it is shown; tests use it to answer boxes.
void SetMessageBoxObserver(std::function<void(QMessageBox&)> observer);

}  // namespace ordilan::qt
