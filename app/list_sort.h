#pragma once
// The main list's order. Besides the file's record order, the list can be sorted by any of its
// columns through the key of `data` on that column, rising or falling:
//
//   a click on a column heading    sorts by that column; a click on the same heading again
//                                  reverses the direction
//   Ctrl+1 .. Ctrl+6               the same for columns 1 to 6, without a mouse
//   Ctrl+0                         back to the file's record order
//   popup "Sort by" submenu        the same, the current order checked
//
// The heading of the sort column carries the direction mark. The order is remembered in
// "ordilan.INI" and chosen again at the next start:
//
//   [List] SortKey=DAT:KEYCOMPANY     the key's label; absent, empty or unknown: record order
//   [List] SortDescending=0|1         falling instead of rising (0)
//
// The browse gets one sort order per key after its first (the record order); filters meant for
// every order must be defined in each (the browse's QUERYSHARED, ListFind). The printed report
// has its own view and keeps its company order.
#include <string>
#include <vector>

#include "framework/browse/browse_manager.h"

namespace ordilan {

class ListSort {
 public:
  // A list column (1-based) and the key of `data` that sorts it.
  struct Column {
    int list_column = 0;
    KeyDesc* key = nullptr;
    const char* title = "";  // the popup item's text
  };

  ListSort(WindowRuntime& runtime, BrowseManager& browse, std::vector<Column> columns)
      : runtime_(runtime), browse_(browse), columns_(std::move(columns)) {}

  // Adds a sort order per column after the browse's record order and makes the remembered one
  // current; before the list is first loaded.
  void AddOrderings();
  // Adds the popup submenu and the keys and marks the heading; after the browse built its popup.
  void Install(WindowId window);
  // Carries out `event` when it is a heading click, a sort key or a sort item (true).
  bool TakeEvent(const Event& event);

  // 0 for the record order, else the 1-based index into the columns.
  int SortColumn() const { return sort_column_; }
  bool Descending() const { return descending_; }

 private:
  // Sorts by `column` (0: record order) in the given direction, reloads the list around the
  // highlighted record and remembers the choice.
  void SortBy(int column, bool descending);
  // Like a heading click on `column`: a new column rises, the current one turns round.
  void Toggle(int column);
  // Chooses the browse's sort order and its direction without touching the list.
  void ChooseOrder();
  void ShowChoice();
  void Remember() const;
  int ColumnOfListColumn(int list_column) const;

  WindowRuntime& runtime_;
  BrowseManager& browse_;
  std::vector<Column> columns_;
  WindowId window_ = 0;
  std::size_t first_order_ = 0;  // the browse's sort order of columns_[0]
  int sort_column_ = 0;
  bool descending_ = false;
  std::string record_order_item_;
  std::vector<std::string> column_items_;
};

// The text of `order` with every component's direction turned round ("A,-B" -> "-A,B").
std::string ReversedOrderText(const std::string& order);

}  // namespace ordilan
