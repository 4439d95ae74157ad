#pragma once
// The runtime's message box on Qt: caption, text, icon, a set of buttons given as flags and a
// default button; the result is the flag of the button pressed. Captions are the runtime's own
// ("&Yes", "&No", "Cancel", ...). Escape and the window's close button answer with Cancel when
// the box has it, otherwise with the only button, No or Abort; failing all, with the default.
#include <QString>
#include <functional>

class QWidget;
class QMessageBox;

namespace ordilan::qt {

enum MessageButton : int {
  kButtonOk = 1,
  kButtonYes = 2,
  kButtonNo = 4,
  kButtonAbort = 8,
  kButtonRetry = 16,
  kButtonIgnore = 32,
  kButtonCancel = 64,
  kButtonHelp = 128,
};

enum class MessageIcon { kNone, kInformation, kExclamation, kQuestion, kError };

struct MessageBoxRequest {
  QString caption;
  QString text;
  MessageIcon icon = MessageIcon::kNone;
  int buttons = kButtonOk;  // a set of MessageButton flags; 0 counts as OK
  int default_button = 0;   // a flag of `buttons`; 0 or an absent flag: the first button
};

// The caption a button flag shows, empty for a value that is not a single flag.
QString MessageButtonCaption(int flag);

// Shows the box modal over `parent` (may be null) and returns the flag of the button pressed.
int ShowMessageBox(QWidget* parent, const MessageBoxRequest& request);

// Called with every box just before it is shown; tests use it to answer boxes.
void SetMessageBoxObserver(std::function<void(QMessageBox&)> observer);

}  // namespace ordilan::qt
