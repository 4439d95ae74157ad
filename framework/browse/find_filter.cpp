#include "framework/browse/find_filter.h"

#include "framework/browse/query_by_example.h"
#include "runtime/bind_table.h"
#include "runtime/code_pages.h"

namespace ordilan {

std::string CleanFindText(std::string_view text) {
  std::string clean;
  for (char c : text) {
    if (clean.size() == kFindTextLimit) break;
    if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f') clean += c;
  }
  clean.erase(clean.find_last_not_of(' ') + 1);
  return clean;
}

std::string FindFilterText(std::string_view text, const std::vector<std::string>& fields) {
  const std::string clean = CleanFindText(text);
  if (clean.empty()) return {};
  const std::string literal = QueryByExample::Quote(Windows1252Upper(clean));
  std::string filter;
  for (const std::string& field : fields) {
    if (!filter.empty()) filter += " OR ";
    filter += "INSTRING(" + literal + "," + kFindUpperFunction + "(" + field + "),1,1) <> 0";
  }
  return filter;
}

// The code page's own function object, which a VIEW's compiled filter recognises (and then folds
// in place instead of calling it per record).
bool BindFindUpper() { return BindFunction(kFindUpperFunction, Windows1252UpperFunction()); }

void UnbindFindUpper() { (void)UNBIND(kFindUpperFunction); }

}  // namespace ordilan
