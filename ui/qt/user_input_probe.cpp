/*
 * Drives Qt widgets the way a user's clicks and keystrokes would, for code that knows only window
 * ids and control numbers. Each control is found among the top-level widget's descendants by the
 * object name "control<number>". Key input goes to the end of the widget's focus-proxy chain.
 * Clicks and keys are synthesized Qt events delivered synchronously with QApplication::sendEvent.
 * Each probe reports false or returns an empty result when the window or control is missing. The
 * readers return list cells, names and tooltips converted to Windows-1252.
 */
#include "ui/qt/user_input_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "ui/key_codes.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/list_control.h"

namespace ordilan::qt {
namespace {

// Returns null when the runtime has no widget for the window; findChild searches all descendants,
// not just direct children.
QWidget* ControlWidget(const QtRuntime& runtime, WindowId window, int control) {
  QWidget* top = runtime.WindowWidget(window);
  return top != nullptr ? top->findChild<QWidget*>(QStringLiteral("control%1").arg(control))
                        : nullptr;
}

// Where keys for the control go: the widget that takes its focus.
QWidget* KeyTarget(QWidget* widget) {
  while (widget != nullptr && widget->focusProxy() != nullptr) widget = widget->focusProxy();
  return widget;
}

// Returns 0 for a code with no Qt key, which PressKey treats as failure. Letters, digits and
// F-keys map by offset, so kAKey + 2 gives Qt::Key_C and kF1Key + 11 gives Qt::Key_F12.
int QtKeyOf(int key) {
  struct Pair {
    int code;
    int qt;
  };
  static constexpr Pair kKeys[] = {
      {kEnterKey, Qt::Key_Return},  {kEscKey, Qt::Key_Escape},
      {kTabKey, Qt::Key_Tab},       {kBackspaceKey, Qt::Key_Backspace},
      {kLeftKey, Qt::Key_Left},     {kRightKey, Qt::Key_Right},
      {kUpKey, Qt::Key_Up},         {kDownKey, Qt::Key_Down},
      {kDeleteKey, Qt::Key_Delete},
  };
  for (const Pair& pair : kKeys) {
    if (pair.code == key) return pair.qt;
  }
  if (key >= kAKey && key <= kAKey + 25) return Qt::Key_A + (key - kAKey);
  if (key >= k0Key && key <= k0Key + 9) return Qt::Key_0 + (key - k0Key);
  if (key >= kF1Key && key <= kF1Key + 11) return Qt::Key_F1 + (key - kF1Key);
  return 0;
}

// sendEvent delivers at once, so the widget has handled both events before this returns.
void SendKey(QWidget* target, int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qt_key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

// A left button pressed and released at `point` of `target`.
void SendLeftClick(QWidget* target, const QPointF& point) {
  const QPointF global = target->mapToGlobal(point);
  // On press the held buttons are the left one. On release they are none, as after a real release.
  QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

}  // namespace

bool ClickListHeading(QtRuntime& runtime, WindowId window, int list, int column) {
  auto* control = qobject_cast<ListControl*>(ControlWidget(runtime, window, list));
  if (control == nullptr) return false;
  QHeaderView* header = control->view()->header();
  // Heading columns are 1-based here and 0-based in the header. A hidden header has nothing to
  // click on.
  if (header->isHidden() || column < 1 || column > header->count()) return false;
  // The x comes in the header viewport's coordinates. For column 2 whose section starts at 80 and
  // is 60 wide, the click lands at x = 80 + 30 = 110, half the header's height down.
  const QPointF middle(
      header->sectionViewportPosition(column - 1) + header->sectionSize(column - 1) / 2,
      header->height() / 2);
  // The click goes to the viewport, not the header itself, because the viewport receives the
  // header's mouse events.
  SendLeftClick(header->viewport(), middle);
  return true;
}

bool Click(QtRuntime& runtime, WindowId window, int control) {
  QWidget* target = ControlWidget(runtime, window, control);
  if (target == nullptr) return false;
  // The window system's press gives the focus as the widget's policy says; a sent event does not.
  if (target->focusPolicy() & Qt::ClickFocus) target->setFocus(Qt::MouseFocusReason);
  SendLeftClick(target, QRectF(target->rect()).center());
  return true;
}

bool ShowsCharacters(QtRuntime& runtime, WindowId window, int entry) {
  // The entry widget may delegate its focus to an inner QLineEdit, so the echo mode is read from
  // the key target.
  const auto* edit = qobject_cast<QLineEdit*>(KeyTarget(ControlWidget(runtime, window, entry)));
  return edit != nullptr && edit->echoMode() == QLineEdit::Normal;
}

bool PressKey(QtRuntime& runtime, WindowId window, int control, int key_code) {
  QWidget* target = KeyTarget(ControlWidget(runtime, window, control));
  // Modifier bits are removed before the lookup and then translated into Qt modifiers one by one.
  const int qt_key = QtKeyOf(key_code & ~kKeyModifierMask);
  if (target == nullptr || qt_key == 0) return false;
  Qt::KeyboardModifiers modifiers;
  if (key_code & kShiftKey) modifiers |= Qt::ShiftModifier;
  if (key_code & kCtrlKey) modifiers |= Qt::ControlModifier;
  if (key_code & kAltKey) modifiers |= Qt::AltModifier;
  // Focus is set first so the widget's focus handling runs before the key arrives, as with real
  // typing.
  target->setFocus(Qt::OtherFocusReason);
  QString text;
  // These keys carry a character in real key events. Widgets that read the event's text see the
  // same one here.
  if (qt_key == Qt::Key_Return) text = QStringLiteral("\r");
  if (qt_key == Qt::Key_Escape) text = QStringLiteral("\x1b");
  if (qt_key == Qt::Key_Backspace) text = QStringLiteral("\b");
  SendKey(target, qt_key, modifiers, text);
  return true;
}

bool TypeText(QtRuntime& runtime, WindowId window, int control, std::string_view text) {
  QWidget* target = KeyTarget(ControlWidget(runtime, window, control));
  if (target == nullptr) return false;
  target->setFocus(Qt::OtherFocusReason);
  // Each Windows-1252 character is sent as a key event with key 0 and only the text, so widgets
  // insert it as typed input.
  for (const QChar c : AnsiToQString(text)) SendKey(target, 0, Qt::NoModifier, QString(c));
  return true;
}

std::vector<std::vector<std::string>> ListCells(QtRuntime& runtime, WindowId window, int list) {
  std::vector<std::vector<std::string>> rows;
  auto* control = qobject_cast<ListControl*>(ControlWidget(runtime, window, list));
  if (control == nullptr) return rows;
  const int columns = static_cast<int>(control->columns().size());
  // Rows and columns are 1-based for the list control. A cell with a character that has no
  // Windows-1252 form is reported as "<not ANSI>".
  for (int row = 1; row <= control->RowCount(); ++row) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (int column = 1; column <= columns; ++column) {
      cells.push_back(QStringToAnsi(control->CellText(row, column)).value_or("<not ANSI>"));
    }
  }
  return rows;
}

std::string AccessibleName(QtRuntime& runtime, WindowId window, int control) {
  const QWidget* widget = ControlWidget(runtime, window, control);
  // A name that cannot be converted to Windows-1252 comes back empty, the same as a missing
  // control.
  return widget != nullptr ? QStringToAnsi(widget->accessibleName()).value_or("") : std::string();
}

std::string ToolTip(QtRuntime& runtime, WindowId window, int control) {
  const QWidget* widget = ControlWidget(runtime, window, control);
  return widget != nullptr ? QStringToAnsi(widget->toolTip()).value_or("") : std::string();
}

bool ShowsIcon(QtRuntime& runtime, WindowId window, int button) {
  const auto* widget = qobject_cast<QAbstractButton*>(ControlWidget(runtime, window, button));
  // A non-null icon can still give a null pixmap at the button's icon size, so both are checked.
  return widget != nullptr && !widget->icon().isNull() &&
         !widget->icon().pixmap(widget->iconSize()).isNull();
}

}  // namespace ordilan::qt
