#pragma once
// The menu text of a popup menu: the items in order, joined by "|".
//
//   item     := markers [ "[" icon "]" ] text
//   markers  := any of "~" (greyed: shown but cannot be chosen), "+" (checked),
//               "-" followed by text (a check box, unchecked)
//   "-"      alone is a separator
//   "{" item "|" items "}"  a submenu: its first item is the title, the rest its items
//
// A backslash makes the next character part of the text ("\|", "\{", "\}", "\~", "\+", "\-",
// "\[", "\\"); MenuTextEscape adds them. Items are numbered 1, 2, ... in the order they appear,
// submenus included, skipping separators and submenu titles; choosing an item answers its number,
// dismissing the menu 0.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

struct MenuItem {
  std::string text;  // as shown, "&" marking the mnemonic letter
  std::string icon;
  int number = 0;  // 0 for separators and submenu titles
  bool separator = false;
  bool greyed = false;
  bool check_box = false;  // shows a check box ("+" or "-" marker)
  bool checked = false;
  std::vector<MenuItem> submenu;  // non-empty for a submenu title
  bool IsSubmenu() const { return !submenu.empty(); }
};

struct MenuText {
  std::vector<MenuItem> items;
  int item_count = 0;  // the highest item number
  // The item with `number`, searching submenus too; nullptr when there is none.
  const MenuItem* Find(int number) const;
  // The first item (in number order) whose text equals `text`, "&" signs ignored; 0 if none.
  int FindNumber(std::string_view text) const;
};

struct MenuTextError {
  std::size_t offset = 0;
  std::string message;  // empty when the text was valid
  bool ok() const { return message.empty(); }
};

// Parses `text` into `menu`. Refused: an empty item, an unclosed or stray brace, a submenu
// without items, an unclosed icon, a backslash at the very end and nesting deeper than 16.
[[nodiscard]] MenuTextError ParseMenuText(std::string_view text, MenuText& menu);

// `text` with every character that has a meaning in a menu text escaped.
std::string MenuTextEscape(std::string_view text);

}  // namespace ordilan
