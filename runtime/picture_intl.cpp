// The international texts and host formats that pictures print. Until the international
// settings are loadable these are their documented defaults.
#include "runtime/picture_internal.h"

namespace ordilan::picture_detail {

std::vector<std::string> MonthNames() {
  return {"January", "February", "March",     "April",   "May",      "June",
          "July",    "August",   "September", "October", "November", "December"};
}

std::vector<std::string> MonthAbbreviations() {
  return {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

std::vector<std::string> AmPmTexts() { return {"AM", "PM"}; }

HostFormats CurrentHostFormats() {
  return HostFormats{"MM/dd/yy", "ddd', 'MMMM' 'dd', 'yyyy", ':', false, true};
}

}  // namespace ordilan::picture_detail
