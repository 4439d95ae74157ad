/*
 * Sorts the main list by one column, rising or falling, or in record order, and remembers the
 * choice in the "List" section of the settings. AddOrderings adds one browse ordering per column
 * and restores the saved column by its key's label. Install adds a "Sort &by" submenu and the
 * Ctrl+0..Ctrl+n keys, and TakeEvent turns heading clicks, those keys and the submenu items into
 * Toggle. SortBy chooses the ordering, reverses its order text for falling, updates the heading
 * mark and checks, then reloads and saves. Column numbers are 1-based into columns_, and 0 means
 * record order.
 */
#include "app/list_sort.h"

#include <algorithm>

#include "app/globals.h"
#include "runtime/strings.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

constexpr const char* kSection = "List";
constexpr const char* kKeyLabel = "SortKey";
constexpr const char* kDescendingKey = "SortDescending";

// Popup events: the record order, then one per column.
constexpr int kRecordOrderEvent = kEventUser + 200;
// Window-wide alert-key slots: Ctrl+0, then Ctrl+1 .. Ctrl+n.
constexpr int kFirstKeySlot = 200;
constexpr const char* kMenuTitle = "Sort &by";

// Ctrl+0 gives record order, Ctrl+1 the first column, and so on.
int SortKeyCode(int column) { return kCtrlKey | (k0Key + column); }

}  // namespace

// Splits at commas outside parentheses and flips each part's sign; a part with no sign counts as
// rising and gets '-'. For example, "+A, B,UPPER(C,D)" becomes "-A,-B,-UPPER(C,D)".
std::string ReversedOrderText(const std::string& order) {
  std::string reversed;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i <= order.size(); ++i) {
    // The end of the text acts as a comma, so the last part is also flushed.
    const char c = i < order.size() ? order[i] : ',';
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c != ',' || depth > 0) continue;
    std::string part = order.substr(start, i - start);
    const std::size_t lead = part.find_first_not_of(' ');
    // Empty or all-space parts are dropped, so "A,,B" gives "-A,-B".
    if (lead != std::string::npos) {
      const char sign = part[lead];
      part = sign == '-' ? "+" + part.substr(lead + 1)
             : sign == '+' ? "-" + part.substr(lead + 1)
                           : "-" + part.substr(lead);
      if (!reversed.empty()) reversed += ',';
      reversed += part;
    }
    start = i + 1;
  }
  return reversed;
}

void ListSort::AddOrderings() {
  first_order_ = 0;
  for (const Column& column : columns_) {
    // Orderings are added in column order, so column i uses ordering first_order_ + i - 1.
    const std::size_t order = browse_.AddOrdering(nullptr, column.key);
    if (first_order_ == 0) first_order_ = order;
  }
  const std::string label = Clip(AppSettings.ReadValue(kSection, kKeyLabel));
  sort_column_ = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // Labels are clipped and compared without regard to case, and the last match wins. A saved
    // label that matches no column leaves record order.
    if (columns_[i].key != nullptr && Upper(label) == Upper(columns_[i].key->label)) {
      sort_column_ = static_cast<int>(i) + 1;
    }
  }
  // Falling is restored only when a saved column matched.
  descending_ = sort_column_ != 0 && Clip(AppSettings.ReadValue(kSection, kDescendingKey)) == "1";
  ChooseOrder();
}

void ListSort::Install(WindowId window) {
  window_ = window;
  column_items_.clear();
  record_order_item_.clear();
  // The submenu is added only when there is a popup that has an item list.
  if (PopupManager* popup = browse_.POPUP.get(); popup != nullptr && popup->POPUPITEMS) {
    std::vector<std::string> texts = {"&0 Record order"};
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      texts.push_back("&" + std::to_string(i + 1) + " " + columns_[i].title);
    }
    const std::string title = popup->AddSubMenu(kMenuTitle, texts);
    std::vector<PopupItem>& items = *popup->POPUPITEMS;
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const PopupItem& item) { return item.NAME == title; });
    // The submenu's items follow its title entry in the order of texts. Each gets its event code,
    // and the first one is record order.
    for (std::size_t i = 0; at != items.end() && i < texts.size(); ++i) {
      PopupItem& item = *(at + static_cast<std::ptrdiff_t>(i) + 1);
      item.EVENT = static_cast<std::uint16_t>(kRecordOrderEvent + static_cast<int>(i));
      (i == 0 ? record_order_item_ : column_items_.emplace_back()) = item.NAME;
    }
  }
  // Slots 200 to 200+n, one for each key.
  for (int column = 0; column <= static_cast<int>(columns_.size()); ++column) {
    runtime_.SetAlertKey(window, 0, kFirstKeySlot + column, SortKeyCode(column));
  }
  ShowChoice();
}

bool ListSort::TakeEvent(const Event& event) {
  const int columns = static_cast<int>(columns_.size());
  if (event.code == kEventHeadingPressed && event.control == browse_.LISTCONTROL) {
    const int column =
        ColumnOfListColumn(runtime_.ListHeadingColumn(window_, browse_.LISTCONTROL));
    // A click on a heading with no sort column is still consumed, and it changes nothing.
    if (column != 0) Toggle(column);
    return true;
  }
  if (event.code == kEventAlertKey) {
    const int key = runtime_.KeyCode();
    for (int column = 0; column <= columns; ++column) {
      if (key != SortKeyCode(column)) continue;
      Toggle(column);
      return true;
    }
    return false;
  }
  if (event.control == 0 && event.code >= kRecordOrderEvent &&
      event.code <= kRecordOrderEvent + columns) {
    Toggle(event.code - kRecordOrderEvent);
    return true;
  }
  return false;
}

void ListSort::Toggle(int column) {
  // Another column, or record order, sorts rising. The same column goes from rising to falling,
  // and from falling back to rising.
  SortBy(column, column != 0 && column == sort_column_ && !descending_);
}

void ListSort::SortBy(int column, bool descending) {
  sort_column_ = column;
  // Record order is never falling.
  descending_ = column != 0 && descending;
  ChooseOrder();
  ShowChoice();  // before the reload shows the rows
  browse_.ResetOrdering(true);
  Remember();
}

void ListSort::ChooseOrder() {
  // For example, with first_order_ 2, column 3 uses ordering 4; column 0 always uses ordering 1.
  const std::size_t order =
      sort_column_ == 0 ? 1 : first_order_ + static_cast<std::size_t>(sort_column_) - 1;
  browse_.ChooseOrdering(order);
  if (sort_column_ == 0) return;
  KeyDesc* key = columns_[static_cast<std::size_t>(sort_column_) - 1].key;
  if (key == nullptr) return;
  // The key gives the rising order text, which is reversed for falling. A column without a key
  // keeps its ordering's own order.
  const std::string rising = browse_.OrderTextOf(*key);
  browse_.DefineOrder(descending_ ? ReversedOrderText(rising) : rising);
}

void ListSort::ShowChoice() {
  if (window_ == 0) return;
  ListSortMark mark;
  // A default mark, which names no column, is set for record order.
  if (sort_column_ != 0) {
    mark.column = columns_[static_cast<std::size_t>(sort_column_) - 1].list_column;
    mark.descending = descending_;
  }
  runtime_.SetListSortMark(window_, browse_.LISTCONTROL, mark);
  if (PopupManager* popup = browse_.POPUP.get()) {
    popup->SetItemCheck(record_order_item_, sort_column_ == 0);
    for (std::size_t i = 0; i < column_items_.size(); ++i) {
      popup->SetItemCheck(column_items_[i], static_cast<int>(i) + 1 == sort_column_);
    }
  }
}

void ListSort::Remember() const {
  const KeyDesc* key =
      sort_column_ == 0 ? nullptr : columns_[static_cast<std::size_t>(sort_column_) - 1].key;
  (void)AppSettings.WriteValue(kSection, kKeyLabel, key != nullptr ? key->label : "");
  (void)AppSettings.WriteValue(kSection, kDescendingKey, descending_ ? "1" : "0");
}

// Maps a list column to its 1-based index in columns_, or to 0 when no sort column is shown there.
int ListSort::ColumnOfListColumn(int list_column) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].list_column == list_column) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace ordilan
