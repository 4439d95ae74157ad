/*
 * Turns a menu text into a tree of MenuItem by recursive descent: ParseList reads items split by
 * "|" up to the end or a "}", ParseItem opens a submenu on "{" and recurses one level deeper, and
 * ParseEntry reads markers, an optional icon and the escaped text. All of them move one shared
 * cursor, pos_, and draw from one counter, next_number_, so items are numbered in the order they
 * appear. Only the first failure is kept, with its offset. Find and FindNumber search the finished
 * tree.
 */
#include "ui/menu_text.h"

namespace ordilan {
namespace {

constexpr int kMaxDepth = 16;
constexpr std::string_view kSpecial = "|{}~+-[]\\";

class MenuTextParser {
 public:
  MenuTextParser(std::string_view text, MenuText& menu) : text_(text), menu_(menu) {}

  MenuTextError Parse() {
    menu_.items.clear();
    menu_.item_count = 0;
    if (text_.empty()) return {};
    // ParseList stops before a "}" without consuming it, so at the top level a success that leaves
    // text unread means a stray brace: "a}" stops at offset 1.
    if (ParseList(menu_.items, 0) && pos_ < text_.size()) Fail("'}' without '{'");
    // Set even after a failure, from the numbers handed out so far;
    // "A|{Recent|One|{Older|Two|Three}}|B" leaves next_number_ at 6, so item_count is 5.
    menu_.item_count = next_number_ - 1;
    return error_;
  }

 private:
  // Items separated by "|" up to the end or a "}" (not consumed).
  bool ParseList(std::vector<MenuItem>& items, int depth) {
    for (;;) {
      MenuItem item;
      if (!ParseItem(item, depth)) return false;
      items.push_back(std::move(item));
      if (pos_ >= text_.size() || text_[pos_] == '}') return true;
      ++pos_;  // the "|"
    }
  }

  bool ParseItem(MenuItem& item, int depth) {
    if (pos_ < text_.size() && text_[pos_] == '{') {
      // The top list is depth 0, so sixteen nested submenus pass and the seventeenth "{" fails.
      if (depth + 1 > kMaxDepth) return Fail("submenus nested too deeply");
      ++pos_;
      if (!ParseEntry(item, /*title=*/true)) return false;
      if (pos_ >= text_.size() || text_[pos_] != '|') return Fail("submenu without items");
      ++pos_;
      if (!ParseList(item.submenu, depth + 1)) return false;
      if (pos_ >= text_.size()) return Fail("'{' without '}'");
      ++pos_;  // the "}"
      return true;
    }
    return ParseEntry(item, /*title=*/false);
  }

  // One item or title: markers, icon, text; stops before "|", "}" or the end.
  bool ParseEntry(MenuItem& item, bool title) {
    const std::size_t start = pos_;
    // Only a "-" standing alone between delimiters is a separator; "-Private" goes on to the
    // marker loop and becomes a check box.
    if (AtItemEnd(pos_ + 1) && pos_ < text_.size() && text_[pos_] == '-') {
      ++pos_;
      if (title) return Fail("a separator cannot be a submenu title");
      item.separator = true;
      return true;
    }
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (c == '~') {
        item.greyed = true;
      } else if (c == '+') {
        item.check_box = item.checked = true;
      } else if (c == '-') {
        item.check_box = true;
      } else {
        break;
      }
    }
    // The icon is the raw text up to the first "]": no escapes apply inside it.
    if (pos_ < text_.size() && text_[pos_] == '[') {
      const std::size_t close = text_.find(']', pos_);
      if (close == std::string_view::npos) return Fail("icon without ']'");
      item.icon = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
    }
    while (pos_ < text_.size() && !AtItemEnd(pos_)) {
      char c = text_[pos_];
      if (c == '{') return Fail("'{' inside an item");
      if (c == '\\') {
        if (++pos_ >= text_.size()) return Fail("'\\' at the end");
        c = text_[pos_];
      }
      item.text += c;
      ++pos_;
    }
    // Rewinding makes the error point at the item's start; markers without text, as in "~", also
    // end here.
    if (item.text.empty()) {
      pos_ = start;
      return Fail("empty item");
    }
    if (!title) item.number = next_number_++;
    return true;
  }

  bool AtItemEnd(std::size_t at) const {
    return at >= text_.size() || text_[at] == '|' || text_[at] == '}';
  }

  bool Fail(std::string message) {
    if (error_.message.empty()) error_ = {pos_, std::move(message)};
    return false;
  }

  std::string_view text_;
  MenuText& menu_;
  std::size_t pos_ = 0;
  int next_number_ = 1;
  MenuTextError error_;
};

const MenuItem* FindIn(const std::vector<MenuItem>& items, int number) {
  for (const MenuItem& item : items) {
    if (item.number == number) return &item;
    if (const MenuItem* found = FindIn(item.submenu, number)) return found;
  }
  return nullptr;
}

std::string WithoutAmpersands(std::string_view text) {
  std::string plain;
  for (char c : text) {
    if (c != '&') plain += c;
  }
  return plain;
}

}  // namespace

const MenuItem* MenuText::Find(int number) const {
  // Separators and titles carry number 0, so refusing numbers up to 0 keeps them from ever being
  // found.
  if (number <= 0) return nullptr;
  return FindIn(items, number);
}

int MenuText::FindNumber(std::string_view text) const {
  const std::string wanted = WithoutAmpersands(text);
  // Looks numbers up in order, so the lowest-numbered match wins; titles, numbered 0, never match.
  for (int number = 1; number <= item_count; ++number) {
    const MenuItem* item = Find(number);
    if (item && WithoutAmpersands(item->text) == wanted) return number;
  }
  return 0;
}

MenuTextError ParseMenuText(std::string_view text, MenuText& menu) {
  return MenuTextParser(text, menu).Parse();
}

std::string MenuTextEscape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    // Escapes every special character wherever it stands, so an escaped "-" alone parses as text,
    // not as a separator.
    if (kSpecial.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace ordilan
