// Feeds arbitrary text to the popup menu text parser and checks the numbering it gives: items are
// numbered 1..item_count without gaps, and escaping any text yields one item with that text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/menu_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ordilan::MenuText menu;
  const ordilan::MenuTextError error = ordilan::ParseMenuText(text, menu);
  if (error.offset > size) std::abort();
  if (error.ok()) {
    for (int number = 1; number <= menu.item_count; ++number) {
      if (menu.Find(number) == nullptr) std::abort();
    }
  }
  if (!text.empty()) {
    ordilan::MenuText single;
    if (!ordilan::ParseMenuText(ordilan::MenuTextEscape(text), single).ok()) std::abort();
    if (single.item_count != 1 || single.items[0].text != text) std::abort();
  }
  return 0;
}
