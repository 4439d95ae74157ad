/*
 * Shows the runtime's message box as a QMessageBox and answers the runtime flag of the button
 * pressed. ShowQtMessageBox adds one button per flag, in the order ButtonsInOrder gives, and
 * remembers which QPushButton stands for which flag. It then runs the box modally and maps
 * clickedButton back to its flag. PlacedMessageBox repositions itself at show time through
 * MessageBoxPlace, so a highlighted row stays uncovered. A process-wide observer, set through
 * SetMessageBoxObserver, sees every box before it runs.
 */
#include "ui/qt/message_box.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "ui/qt/ansi_text.h"

namespace ordilan::qt {
namespace {

// The function-local static exists from first use. It is shared by ShowQtMessageBox, which reads
// it, and SetMessageBoxObserver, which replaces it.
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

// Abort and Cancel share RejectRole. Any other flag, such as Ok, Retry or Ignore, gets AcceptRole.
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

// Between the box and the row it leaves in sight.
constexpr int kGapPixels = 4;
// The window system's frame around the box (caption bar, borders) is known only once the box has
// been shown; until then this much is allowed for it.
constexpr int kFrameAllowancePixels = 40;

// A box that places itself once its size is final (QMessageBox fixes it as it is shown) and
// before the window system shows it, so it never appears elsewhere first.
class PlacedMessageBox : public QMessageBox {
 public:
  PlacedMessageBox(QWidget* parent, const QRect& keep_in_sight)
      : QMessageBox(parent), keep_in_sight_(keep_in_sight) {}

 protected:
  void showEvent(QShowEvent* event) override {
    // The base class runs first so that the box's size is final before it is measured.
    QMessageBox::showEvent(event);
    if (keep_in_sight_.isEmpty()) return;
    QSize frame = frameGeometry().size();
    // While the frame geometry still equals the client size, the window system has not yet
    // reported its decoration. Only the height gets the allowance, for a caption bar.
    if (frame == size()) frame += QSize(0, kFrameAllowancePixels);
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // With no parent, the row rectangle itself is the rectangle the box is centred over.
    const QRect owner_frame = owner != nullptr ? owner->frameGeometry() : keep_in_sight_;
    // The screen is picked by the row's centre, falling back to the box's own screen. With
    // neither, the window system's placement stands.
    const QScreen* shown_on = QGuiApplication::screenAt(keep_in_sight_.center());
    if (shown_on == nullptr) shown_on = screen();
    if (shown_on == nullptr) return;
    if (const auto place =
            MessageBoxPlace(frame, keep_in_sight_, owner_frame, shown_on->availableGeometry())) {
      move(*place);
    }
  }

 private:
  QRect keep_in_sight_;
};

}  // namespace

std::optional<QPoint> MessageBoxPlace(const QSize& box, const QRect& keep_in_sight,
                                      const QRect& owner, const QRect& screen) {
  const int screen_right = screen.x() + screen.width();
  const int screen_bottom = screen.y() + screen.height();
  // The box is centred across the owner and clamped into the screen. The std::max keeps the upper
  // bound at screen.x() when the box is wider than the screen. Example: owner x 100, width 400,
  // box width 200 gives 100 + 100 = 200. An owner at x 700 gives 800, clamped to 800 - 200 = 600.
  const int x = std::clamp(owner.x() + (owner.width() - box.width()) / 2, screen.x(),
                           std::max(screen.x(), screen_right - box.width()));
  const int below = keep_in_sight.y() + keep_in_sight.height() + kGapPixels;
  // Below wins whenever it fits. For a row at y 150, height 16, below is 170; 170 + 100 ≤ 600, so
  // the answer is (200, 170).
  if (below + box.height() <= screen_bottom) return QPoint(x, std::max(below, screen.y()));
  const int above = keep_in_sight.y() - kGapPixels - box.height();
  // For a row at y 490, below would end at 610 on a 600-high screen. Above is 490 - 4 - 100 = 386,
  // which is at or below the screen top, so the answer is (200, 386).
  if (above >= screen.y()) return QPoint(x, std::min(above, screen_bottom - box.height()));
  return std::nullopt;
}

int ShowQtMessageBox(QWidget* parent, const MessageBoxRequest& request,
                     const std::vector<std::string>& caption_overrides,
                     const QRect& keep_in_sight) {
  PlacedMessageBox box(parent, keep_in_sight);
  box.setWindowTitle(AnsiToQString(request.caption));
  box.setText(AnsiToQString(request.text));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(ToQtIcon(request.icon));

  // The default and escape flags are computed before the loop so each can be matched against every
  // added button.
  const std::vector<int> flags = ButtonsInOrder(request.buttons);
  const int default_flag = EffectiveDefaultButton(request);
  const int escape_flag = EscapeButton(request);
  std::vector<std::pair<QAbstractButton*, int>> shown;
  for (int flag : flags) {
    QPushButton* button =
        box.addButton(AnsiToQString(ButtonCaption(flag, caption_overrides)), RoleOf(flag));
    // The name "button" plus the flag lets code that holds the box find a button by its flag
    // rather than its caption.
    button->setObjectName(QStringLiteral("button%1").arg(flag));
    shown.emplace_back(button, flag);
    if (flag == default_flag) box.setDefaultButton(button);
    if (flag == escape_flag) box.setEscapeButton(button);
  }

  // The observer runs before exec, so anything it schedules on the event loop runs inside the
  // modal loop.
  if (Observer()) Observer()(box);
  box.exec();

  // When no shown button was clicked, such as when the box was closed from its frame, the loop
  // finds no match and the escape flag is the answer.
  for (auto& [button, flag] : shown) {
    if (button == box.clickedButton()) return flag;
  }
  return escape_flag;
}

void SetMessageBoxObserver(std::function<void(QMessageBox&)> observer) {
  Observer() = std::move(observer);
}

}  // namespace ordilan::qt
