/*
 * Implements PopupManager: items live in a vector in insertion order and are looked up by name
 * with a linear scan. Ask makes a copy of each item as it shows now (Shown) and joins the copies
 * into one menu string with MenuTextOf. It has the runtime show that string, maps the returned
 * number back to an item with ItemForNumber and posts that item's event. Without POPUPITEMS, every
 * add and change routine does nothing.
 */
#include "framework/window/popup_manager.h"

#include <algorithm>

#include "runtime/error_state.h"
#include "ui/event_codes.h"
#include "ui/menu_text.h"

namespace ordilan {
namespace {

std::string Cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Keeps only ASCII letters, digits and "_". Example: "Browse-Actions!" gives "BrowseActions",
// while "&" keeps nothing and becomes "Item".
std::string BaseName(std::string_view text) {
  if (text == "-") return "Separator";
  std::string name;
  for (char c : text) {
    if (IsNameCharacter(c)) name += c;
  }
  return name.empty() ? "Item" : name;  // a text of signs alone still needs a usable name
}

bool IsSeparator(const PopupItem& item) { return item.TEXT == "-"; }

// An item is a submenu title when the next item is deeper; a separator never is, and neither is
// the last item.
bool IsTitle(const std::vector<PopupItem>& items, std::size_t index) {
  return !IsSeparator(items[index]) && index + 1 < items.size() &&
         items[index + 1].DEPTH > items[index].DEPTH;
}

}  // namespace

void PopupManager::Init(WindowRuntime& runtime, WindowId window) {
  runtime_ = &runtime;
  PARENTWINDOW = window;
  POPUPITEMS = std::make_unique<std::vector<PopupItem>>();
  // While this is nonzero, Ask zeroes the runtime's key code before it posts an event.
  CLEARKEYCODE = 1;
  MYTHREAD = CurrentThreadNumber();
  LASTSELECTION.clear();
}

void PopupManager::Kill() { POPUPITEMS.reset(); }

std::size_t PopupManager::Find(std::string_view name) const {
  if (!POPUPITEMS) return 0;
  for (std::size_t i = 0; i < POPUPITEMS->size(); ++i) {
    if ((*POPUPITEMS)[i].NAME == name) return i + 1;
  }
  return 0;
}

PopupItem* PopupManager::FindItem(std::string_view name) {
  const std::size_t position = Find(name);
  return position == 0 ? nullptr : &(*POPUPITEMS)[position - 1];
}

const PopupItem* PopupManager::Item(std::string_view name) const {
  const std::size_t position = Find(name);
  return position == 0 ? nullptr : &(*POPUPITEMS)[position - 1];
}

// Tries the base, then base1, base2 and so on. Example: a third "-" finds Separator and Separator1
// taken and gets Separator2.
std::string PopupManager::FreeName(std::string_view text) const {
  const std::string base = BaseName(text);
  std::string name = base;
  for (int suffix = 1; Find(name) != 0; ++suffix) name = base + std::to_string(suffix);
  return name;
}

std::string PopupManager::AddItem(std::string_view text) {
  if (!POPUPITEMS) return {};
  PopupItem item;
  // The stored name may be cut to kTextLimit; the name returned is the stored one.
  item.NAME = Cut(FreeName(text), kTextLimit);
  item.TEXT = Cut(text, kTextLimit);
  // A new item has DEPTH 0, so it sits at the top level even when it follows a submenu's items.
  POPUPITEMS->push_back(item);
  return item.NAME;
}

std::string PopupManager::AddEventItem(std::string_view name, int event, int control) {
  PopupItem* item = FindItem(name);
  // The added item's name comes from FreeName and can differ from `name`, for example "Print Now"
  // becomes "PrintNow", so the lookup uses the name actually given.
  if (item == nullptr) {
    const std::string added = AddItem(name);
    item = FindItem(added);
    // This can be null only when POPUPITEMS is missing.
    if (item == nullptr) return {};
  }
  // Any earlier mimic mode is switched off; event and control are stored narrowed to 16 bits.
  item->MIMICMODE = 0;
  item->CONTROLID = static_cast<std::int16_t>(control);
  item->EVENT = static_cast<std::uint16_t>(event);
  item->ONTOOLBOX = 1;
  return item->NAME;
}

void PopupManager::AddMimicItem(std::string_view text, std::string_view name, int control) {
  // The item is first created or updated as an item posting an accepted event; text and mimic mode
  // are then set on top of that.
  PopupItem* item = FindItem(AddEventItem(name, kEventAccepted, control));
  if (item == nullptr) return;
  // A text that is empty or starts with "!" takes the control's text when the menu is shown.
  item->TEXT = Cut(text, kTextLimit);
  item->MIMICMODE = 1;
  item->ONTOOLBOX = 1;
}

std::string PopupManager::AddSubMenu(std::string_view title,
                                     const std::vector<std::string>& texts) {
  const std::string title_name = AddItem(title);
  PopupItem* title_item = FindItem(title_name);
  if (title_item == nullptr) return {};
  // Children go one level below the title, which was added at depth 0.
  const std::uint16_t depth = title_item->DEPTH;
  for (const std::string& text : texts) {
    // AddItem cannot return an empty name here, because POPUPITEMS existed for the title.
    PopupItem* item = FindItem(AddItem(text));
    item->DEPTH = static_cast<std::uint16_t>(depth + 1);
  }
  return title_name;
}

void PopupManager::MarkForToolbox(std::string_view name, bool flag) {
  if (PopupItem* item = FindItem(name)) item->ONTOOLBOX = flag ? 1 : 0;
}

void PopupManager::SetText(std::string_view name, std::string_view text) {
  if (PopupItem* item = FindItem(name)) item->TEXT = Cut(text, kTextLimit);
}

void PopupManager::SetItemEnabled(std::string_view name, bool enabled) {
  // 2 forces enabled and 1 disabled. Shown consults the control only while DISABLED is 0, so after
  // this call a mimicking item stops following its control's enabled state.
  if (PopupItem* item = FindItem(name)) item->DISABLED = enabled ? 2 : 1;
}

void PopupManager::SetItemCheck(std::string_view name, bool checked) {
  // false stores 2, which MenuTextOf shows as an unchecked box ("-").
  if (PopupItem* item = FindItem(name)) item->CHECK = checked ? 1 : 2;
}

void PopupManager::SetIcon(std::string_view name, std::string_view icon) {
  if (PopupItem* item = FindItem(name)) item->ICON = Cut(icon, kIconLimit);
}

void PopupManager::DeleteItem(std::string_view name) {
  const std::size_t position = Find(name);
  // Only the first item of that name is removed; the items after it move up one position.
  if (position != 0) POPUPITEMS->erase(POPUPITEMS->begin() + (position - 1));
}

PopupItem PopupManager::Shown(const PopupItem& item) const {
  PopupItem shown = item;
  if (item.MIMICMODE != 0 && runtime_ != nullptr) {
    const std::string control_text = runtime_->Text(PARENTWINDOW, item.CONTROLID);
    // The control's text replaces only an empty text or one starting with "!"; an empty control
    // text leaves the item's own text.
    if (!control_text.empty() && (shown.TEXT.empty() || shown.TEXT.front() == '!')) {
      shown.TEXT = control_text;
    }
    if (shown.DISABLED == 0) {
      shown.DISABLED = runtime_->IsEnabled(PARENTWINDOW, item.CONTROLID) ? 2 : 1;
    }
    if (shown.ICON.empty()) shown.ICON = runtime_->Icon(PARENTWINDOW, item.CONTROLID);
  }
  // A leading "!" is dropped in every case, also for items that do not mimic.
  if (!shown.TEXT.empty() && shown.TEXT.front() == '!') shown.TEXT.erase(0, 1);
  return shown;
}

// Entries are joined with "|". Each entry is built from "~" (disabled), "+" or "-" (check),
// "[icon]" and then the escaped text. Example: Insert with an icon, a separator, Sort with two
// children, and "A|b" give "[ins.ico]&Insert|-|{Sort|+By name|-By date}|A\|b".
std::string PopupManager::MenuTextOf(const std::vector<PopupItem>& shown, std::size_t begin,
                                     std::size_t end) const {
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    if (!text.empty()) text += '|';
    const PopupItem& item = shown[i];
    if (IsSeparator(item)) {
      text += '-';
      continue;
    }
    std::string entry;
    if (item.DISABLED == 1) entry += '~';
    if (item.CHECK == 1) {
      entry += '+';
    } else if (item.CHECK != 0) {
      entry += '-';
    }
    if (!item.ICON.empty()) {
      std::string icon = item.ICON;
      // Every "]" is removed, so the icon cannot close the bracket early.
      std::erase(icon, ']');
      entry += "[" + icon + "]";
    }
    // An item the menu would refuse as empty shows its name instead.
    entry += MenuTextEscape(item.TEXT.empty() ? item.NAME : item.TEXT);
    // A title gathers all following deeper items, up to `end`, into one {title|...} group built by
    // a recursive call; i then jumps to the last of them.
    if (IsTitle(shown, i)) {
      std::size_t last = i + 1;
      while (last < end && shown[last].DEPTH > item.DEPTH) ++last;
      text += "{" + entry + "|" + MenuTextOf(shown, i + 1, last) + "}";
      i = last - 1;
    } else {
      text += entry;
    }
  }
  return text;
}

std::string PopupManager::MenuTextNow() const {
  if (!POPUPITEMS) return {};
  std::vector<PopupItem> shown;
  shown.reserve(POPUPITEMS->size());
  // Shown works on copies, so mimicking items read their controls' state now without changing the
  // stored items.
  for (const PopupItem& item : *POPUPITEMS) shown.push_back(Shown(item));
  return MenuTextOf(shown, 0, shown.size());
}

// Menu numbers count only items that can be picked, skipping separators and submenu titles in
// stored order. Example: Insert, -, Sort{By name, By date}, A|b numbers Insert 1, By name 2, By
// date 3 and A|b 4. Zero or a negative number gives nullptr.
const PopupItem* PopupManager::ItemForNumber(int number) const {
  if (number <= 0 || !POPUPITEMS) return nullptr;
  int counted = 0;
  for (std::size_t i = 0; i < POPUPITEMS->size(); ++i) {
    if (IsSeparator((*POPUPITEMS)[i]) || IsTitle(*POPUPITEMS, i)) continue;
    if (++counted == number) return &(*POPUPITEMS)[i];
  }
  return nullptr;
}

std::string PopupManager::Ask() {
  LASTSELECTION.clear();
  // An empty or uninitialised manager shows no menu and returns empty.
  if (!POPUPITEMS || runtime_ == nullptr || POPUPITEMS->empty()) return LASTSELECTION;
  const int number = runtime_->PopupMenu(PARENTWINDOW, MenuTextNow());
  const PopupItem* item = ItemForNumber(number);
  if (item == nullptr) return LASTSELECTION;
  LASTSELECTION = item->NAME;
  // An item with neither an event nor mimic mode only reports its name.
  if (item->EVENT != 0 || item->MIMICMODE != 0) {
    if (CLEARKEYCODE != 0) runtime_->SetKeyCode(0);
    // A mimicking item always posts kEventAccepted, whatever EVENT holds.
    runtime_->Post(PARENTWINDOW, item->MIMICMODE != 0 ? kEventAccepted : item->EVENT,
                   item->CONTROLID);
  }
  return LASTSELECTION;
}

}  // namespace ordilan
