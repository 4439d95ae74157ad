#include "ui/qt/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <array>
#include <utility>
#include <vector>

namespace ordilan::qt {
namespace {

struct ButtonInfo {
  int flag;
  const char* caption;
  QMessageBox::ButtonRole role;
};

// In the order the buttons stand in the box.
constexpr std::array<ButtonInfo, 8> kButtons = {{
    {kButtonOk, "OK", QMessageBox::AcceptRole},
    {kButtonYes, "&Yes", QMessageBox::YesRole},
    {kButtonNo, "&No", QMessageBox::NoRole},
    {kButtonAbort, "&Abort", QMessageBox::RejectRole},
    {kButtonRetry, "&Retry", QMessageBox::AcceptRole},
    {kButtonIgnore, "&Ignore", QMessageBox::AcceptRole},
    {kButtonCancel, "Cancel", QMessageBox::RejectRole},
    {kButtonHelp, "&Help", QMessageBox::HelpRole},
}};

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

// The answer Escape gives, 0 when no button stands for it.
int EscapeAnswer(int buttons) {
  if (buttons & kButtonCancel) return kButtonCancel;
  if ((buttons & (buttons - 1)) == 0) return buttons;
  if (buttons & kButtonNo) return kButtonNo;
  if (buttons & kButtonAbort) return kButtonAbort;
  return 0;
}

}  // namespace

QString MessageButtonCaption(int flag) {
  for (const ButtonInfo& info : kButtons) {
    if (info.flag == flag) return QString::fromLatin1(info.caption);
  }
  return {};
}

int ShowMessageBox(QWidget* parent, const MessageBoxRequest& request) {
  int buttons = request.buttons & 0xFF;
  if (buttons == 0) buttons = kButtonOk;

  QMessageBox box(parent);
  box.setWindowTitle(request.caption);
  box.setText(request.text);
  box.setIcon(ToQtIcon(request.icon));
  box.setTextFormat(Qt::PlainText);

  std::vector<std::pair<QAbstractButton*, int>> shown;
  QPushButton* default_button = nullptr;
  QPushButton* first_button = nullptr;
  for (const ButtonInfo& info : kButtons) {
    if (!(buttons & info.flag)) continue;
    QPushButton* button = box.addButton(QString::fromLatin1(info.caption), info.role);
    button->setObjectName(QStringLiteral("button%1").arg(info.flag));
    shown.emplace_back(button, info.flag);
    if (first_button == nullptr) first_button = button;
    if (info.flag == request.default_button) default_button = button;
  }
  box.setDefaultButton(default_button != nullptr ? default_button : first_button);

  int default_flag = shown.front().second;
  for (auto& [button, flag] : shown) {
    if (button == box.defaultButton()) default_flag = flag;
  }
  int escape_answer = EscapeAnswer(buttons);
  if (escape_answer == 0) escape_answer = default_flag;
  for (auto& [button, flag] : shown) {
    if (flag == escape_answer) box.setEscapeButton(button);
  }

  if (Observer()) Observer()(box);
  box.exec();

  QAbstractButton* clicked = box.clickedButton();
  for (auto& [button, flag] : shown) {
    if (button == clicked) return flag;
  }
  return escape_answer;
}

void SetMessageBoxObserver(std::function<void(QMessageBox&)> observer) {
  Observer() = std::move(observer);
}

}  // namespace ordilan::qt
