#include "ui/qt/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "ui/qt/ansi_text.h"

namespace ordilan::qt {
namespace {

std::function<void(QMessageBox&)>& Observer() {
  static std::function<void(QMessageBox&)> observer;
  return observer;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kExclamation:
      return QMessageBox::Warning;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole RoleOf(int flag) {
  switch (flag) {
    case kButtonYes:
      return QMessageBox::YesRole;
    case kButtonNo:
      return QMessageBox::NoRole;
    case kButtonAbort:
    case kButtonCancel:
      return QMessageBox::RejectRole;
    case kButtonHelp:
      return QMessageBox::HelpRole;
    default:
      return QMessageBox::AcceptRole;
  }
}

}  // namespace

int ShowQtMessageBox(QWidget* parent, const MessageBoxRequest& request,
                     const std::vector<std::string>& caption_overrides) {
  QMessageBox box(parent);
  box.setWindowTitle(AnsiToQString(request.caption));
  box.setText(AnsiToQString(request.text));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(ToQtIcon(request.icon));

  const std::vector<int> flags = ButtonsInOrder(request.buttons);
  const int default_flag = EffectiveDefaultButton(request);
  const int escape_flag = EscapeButton(request);
  std::vector<std::pair<QAbstractButton*, int>> shown;
  for (int flag : flags) {
    QPushButton* button =
        box.addButton(AnsiToQString(ButtonCaption(flag, caption_overrides)), RoleOf(flag));
    button->setObjectName(QStringLiteral("button%1").arg(flag));
    shown.emplace_back(button, flag);
    if (flag == default_flag) box.setDefaultButton(button);
    if (flag == escape_flag) box.setEscapeButton(button);
  }

  if (Observer()) Observer()(box);
  box.exec();

  for (auto& [button, flag] : shown) {
    if (button == box.clickedButton()) return flag;
  }
  return escape_flag;
}

void SetMessageBoxObserver(std::function<void(QMessageBox&)> observer) {
  Observer() = std::move(observer);
}

}  // namespace ordilan::qt
