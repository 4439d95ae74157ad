/*
 * Builds a QMenu from a parsed menu text and runs it modally at a point. Each action carries its
 * item number as data, so the chosen action maps straight back to a number. PopupMenuPlace picks
 * that point from the mouse, a highlighted row, the focused control or the window. A static
 * observer, like the message box's, sees each menu before it runs.
 */
#include "ui/qt/popup_menu.h"

#include <QAction>
#include <QMenu>

#include "ui/qt/ansi_text.h"
#include "ui/qt/image_loader.h"

namespace ordilan::qt {
namespace {

std::function<void(QMenu&)>& Observer() {
  static std::function<void(QMenu&)> observer;
  return observer;
}

// Submenus recurse into their own QMenu and carry no number. Only plain items become actions with
// data.
void AddItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QString text = AnsiToQString(item.text);
    if (item.IsSubmenu()) {
      QMenu* submenu = menu.addMenu(text);
      submenu->setEnabled(!item.greyed);
      AddItems(*submenu, item.submenu);
      continue;
    }
    QAction* action = menu.addAction(text);
    action->setData(item.number);
    action->setEnabled(!item.greyed);
    // A checked item becomes checkable even without the check-box flag, so the check shows.
    if (item.check_box || item.checked) {
      action->setCheckable(true);
      action->setChecked(item.checked);
    }
    // A missing or unreadable image leaves the item without an icon rather than failing.
    if (!item.icon.empty()) {
      QImage icon = LoadImage(item.icon);
      if (!icon.isNull()) action->setIcon(QIcon(QPixmap::fromImage(icon)));
    }
  }
}

}  // namespace

int ShowPopupMenu(const MenuText& menu_text, const QPoint& global_position) {
  QMenu menu;
  AddItems(menu, menu_text.items);
  if (Observer()) Observer()(menu);
  QAction* chosen = menu.exec(global_position);
  // A dismissed menu returns no action, and the answer is 0.
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

QPoint PopupMenuPlace(const QRect& frame, const QPoint& cursor, const QRect& highlighted_row,
                      const QRect& focused) {
  // The cursor is used only when it lies within the window's frame, which is taken as a right
  // click.
  if (frame.contains(cursor)) return cursor;
  if (!highlighted_row.isEmpty()) {
    // Offsetting x by the row's height keeps the menu just inside the row's left end. For example,
    // a row at (100, 200), 20 high, gives (120, 210).
    return {highlighted_row.x() + highlighted_row.height(),
            highlighted_row.y() + highlighted_row.height() / 2};
  }
  if (!focused.isEmpty()) return focused.center();
  return frame.center();
}

void SetPopupMenuObserver(std::function<void(QMenu&)> observer) {
  Observer() = std::move(observer);
}

}  // namespace ordilan::qt
