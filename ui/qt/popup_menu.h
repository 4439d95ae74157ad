#pragma once
// A popup menu built from a parsed menu text (ui/menu_text.h): separators, greyed and checked
// items, submenus. Shows it at a screen position and answers the chosen item's number, 0 when the
// menu was dismissed.
#include <QPoint>
#include <functional>

#include "ui/menu_text.h"

class QMenu;

namespace ordilan::qt {

int ShowPopupMenu(const MenuText& menu, const QPoint& global_position);

// Called with every menu just before it is shown; tests use it to choose an item.
void SetPopupMenuObserver(std::function<void(QMenu&)> observer);

}  // namespace ordilan::qt
