#pragma once
// A popup menu built from a parsed menu text (ui/menu_text.h): separators, greyed and checked
// items, submenus. Shows it at a screen position and answers the chosen item's number, 0 when the
// menu was dismissed.
#include <QPoint>
#include <QRect>
#include <functional>

#include "ui/menu_text.h"

class QMenu;

namespace ordilan::qt {

int ShowPopupMenu(const MenuText& menu, const QPoint& global_position);

// Where a window's popup menu shows: at the mouse when it is over the window's `frame` (a right
// click); else (a key such as Shift+F10, with the mouse elsewhere) at the left end of the
// `highlighted_row` the menu is about, below its top, or at the middle of the `focused` control,
// or of the window. All in global pixels; empty rectangles stand for none.
QPoint PopupMenuPlace(const QRect& frame, const QPoint& cursor, const QRect& highlighted_row,
                      const QRect& focused);

// Called with every menu just before it is shown; tests use it to choose an item.
void SetPopupMenuObserver(std::function<void(QMenu&)> observer);

}  // namespace ordilan::qt
